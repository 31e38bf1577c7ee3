"""The pieces of the special levels: VIP sets, Wide, the challenges (the nine daily ones play their
names), bonus and rewarded bonus levels, and the emoji stage."""
import math

import catalog as c
import objects as o
import patterns as p


def vip_piece(n):
    """VIP stages 1-10, 11-20 and 21-30 are the first, second and third stage of a VIP level;
    their gates ask for stage x 10 + 20, so each holds well over that."""
    slot = (n - 1) // 10
    pc = c.Piece("Vip/%d" % n, seed=n)
    fams = [c.ROTATION[(n * 7 + k * 3) % len(c.ROTATION)] for k in range(4)]
    c.fill_to(pc, 48 + 12 * slot, "VipRandom", fams)
    c.trim_to(pc, 48 + 12 * slot)
    if n % 10 == 1:
        pc.add(o.power_up(2.2))
    c.hazards(pc, 0.2 + 0.2 * slot)
    return pc




def wide_piece(n):
    """Wide levels: a road 16 wide and a single gate that asks 100 or 200 (by the level's id).

    The balls lie in a dense stream two abreast that swings across the road: a player who follows
    it fills the scoop (in a Wide level the gathered balls pass through one another, so it holds a
    crowd), one who drives straight meets it only where it crosses. The stream passes between the
    wall tips of the narrowest scoop (1.0 inside) with room to spare; a wider one would meet the
    tips, which fling its outer balls across the road. Saws guard the road's edges."""
    pc = c.Piece("Wide/%d" % n, length=c.WIDE_LENGTH, half_width=c.WIDE_HALF, seed=n)
    goal = {1: 100, 2: 200, 3: 100, 4: 200}[n]
    shape = ["Sphere", "Cube", "Capsule", "IcoSpehere"][n - 1]
    z0, z1 = 4.0, c.WIDE_LENGTH - 4.0
    rows = int(goal * 1.4 / 2) + 1
    swing, period = 3.5, 40.0 if n % 2 else 32.0
    phase = 0.0 if n <= 2 else math.pi
    for r in range(rows):
        z = z0 + (z1 - z0) * r / (rows - 1)
        x = swing * math.sin(2 * math.pi * (z - z0) / period + phase)
        pc.ball_at([{"x": x + dx, "z": z} for dx in (-p.STEP / 2, p.STEP / 2)], shape=shape)
    for k in range(2 + n % 2):
        side = -1 if k % 2 else 1
        pc.add(o.saw(side * 6.8, 14 + 14 * k, slide=0.6, speed=1.5, around=side * 6.8))
    return pc


def challenge_piece(n):
    pc = c.Piece("Challenges/%d" % n, length=c.CHALLENGE_LENGTH, seed=n)
    CHALLENGES[n](pc)
    return pc


# Groups strung along a challenge's trail, each about as wide as the scoop's mouth: spots around
# x = 0 from z = 0 on.
TRAIL_GROUPS = {
    "block": lambda: p.centred_grid(0, 3, 4),
    "ring": lambda: p.ring(0, 0.7, 0.7, 10, filled=True),
    "diamond": lambda: p.diamond(0, 0.9, 2),
    "column": lambda: p.centred_grid(0, 2, 7),
    "arrows": lambda: p.arrow(0.7, 2) + [dict(s, z=s["z"] + 1.0) for s in p.arrow(0.7, 2)],
    "checker": lambda: p.checker(0, 3, 7),
}
TRAIL_SWING = 1.2      # how far the trail swings to either side of the road's centre
TRAIL_PERIOD = 34.0    # road length of one full swing


def trail_x(pc, z, half_width):
    """Where the trail runs across the road at z, kept so a group `half_width` wide stays on it."""
    x = TRAIL_SWING * math.sin(2 * math.pi * (z - 6.0) / TRAIL_PERIOD + pc.trail_phase)
    room = c.ROAD_HALF - 0.4 - half_width
    return max(-room, min(room, x))


def trail(pc, groups, z0=6.0, z1=None, place=None):
    """Lays groups evenly over the road from z0 to z1, each centred on a line that swings gently
    from side to side: a player who follows the line gathers nearly all of them, one who drives
    straight about half. `groups` is a list of (spots, flags); `place` adds one group itself."""
    z1 = z1 if z1 is not None else pc.length - 6.0
    if not hasattr(pc, "trail_phase"):
        pc.trail_phase = pc.rng.uniform(0, 2 * math.pi)
    depths = [max(s["z"] for s in spots) - min(s["z"] for s in spots) for spots, _ in groups]
    gap = max(0.8, (z1 - z0 - sum(depths)) / max(1, len(groups) - 1))
    pc.trail_gaps = []
    z = z0
    for k, ((spots, flags), depth) in enumerate(zip(groups, depths)):
        if k:
            mid = z - gap / 2
            pc.trail_gaps.append((mid, trail_x(pc, mid, 0.0)))
        zmin = min(s["z"] for s in spots)
        half = max(abs(s["x"]) for s in spots) + p.BALL / 2
        x = trail_x(pc, z + depth / 2, half)
        laid = [dict(s, x=s["x"] + x, z=s["z"] - zmin + z) for s in spots]
        if place:
            place(laid, flags)
        else:
            pc.ball_at(laid, **flags)
        z += depth + gap
    pc.z = max(pc.z, z)


def _trail_of(upto, kinds, **f):
    """Groups of the given kinds in turn until they hold `upto` balls."""
    groups, n, i = [], 0, 0
    while n < upto:
        spots = TRAIL_GROUPS[kinds[i % len(kinds)]]()
        groups.append((spots, f))
        n += len(spots)
        i += 1
    return groups


def _long_rows(pc, shape, upto, **f):
    """Fills the challenge up to `upto` balls: groups of every kind on its trail, from where the
    piece has got to on to its end."""
    kinds = ["block", "ring", "diamond", "column", "checker", "arrows"]
    z0 = max(6.0, pc.z) if pc.count() else 6.0
    if pc.count() < upto and z0 < pc.length - 16:
        trail(pc, _trail_of(upto - pc.count(), kinds, shape=shape, **f), z0=z0)


def _guard(pc, make, every=1, start=0):
    """Hazards in the gaps between the trail's groups (so none lies on a group), each on the side
    of the road away from the trail there: who keeps to the trail passes them, who strays meets
    them. `make(k, x, z)` makes the k-th, centred at x."""
    for k, (z, xt) in enumerate(pc.trail_gaps[start::every]):
        side = -1.0 if xt > 0 else 1.0
        pc.add(make(k, side, z))


def ch_dark_road(pc):
    """Dark Road: groups of glowing colour balls and a few saws in the dark."""
    _long_rows(pc, "Color", 135)
    _guard(pc, lambda k, side, z: o.saw(side * 1.3, z, slide=0.9, speed=1.5, around=side * 1.3), every=3, start=1)


def ch_running_people(pc):
    """Running People: crowds that walk towards the scoop, one after another along the trail, and
    a few balls among them."""
    crowd = p.centred_grid(0, 3, 3, step=0.6)
    groups = [(crowd, {"walkers": True}) for _ in range(9)]
    groups.insert(5, (p.centred_grid(0, 3, 4), {"shape": "Sphere"}))

    def place(spots, flags):
        if flags.get("walkers"):
            for s in spots:
                pc.walker(s)
        else:
            pc.ball_at(spots, **flags)
    trail(pc, groups, place=place)


def ch_rainy_road(pc):
    """Rainy Road: balls high above the trail, woken from far away, fall like rain. They hang no
    higher than the view reaches from where they wake (a ball out of sight never wakes)."""
    groups = []
    for spots, f in _trail_of(118, ["block", "ring", "checker", "diamond"]):
        rain = [dict(q, y=5 + ((i * 7) % 5) * 0.6) for i, q in enumerate(spots)]
        groups.append((rain, dict(f, shape=pc.rng.choice(c.PLAIN), sleep=True)))
    trail(pc, groups)


def ch_castle_road(pc):
    """Castle Road: towers and walls of stacked balls that tumble when the scoop is near, between
    heaps of loose balls, along the trail."""
    tower = p.pyramid(0, 0, 3)
    wall = p.wall(0, 0, 3, 4) + p.wall(0, 0.4, 3, 4)
    kinds = [(tower, {"shape": "Cylinder", "sleep": True}), (wall, {"shape": "Cube", "sleep": True}),
             (p.centred_grid(0, 3, 4), {"shape": "Sphere"})]
    groups, n = [], 0
    while n < 290:
        spots, f = kinds[len(groups) % len(kinds)]
        groups.append((spots, f))
        n += len(spots)
    trail(pc, groups)


def ch_hidden_objects(pc):
    """Hidden Objects: invisible balls along the trail that appear and grow only when the scoop
    comes close."""
    _long_rows(pc, "IcoSpehere", 125, sleep=True, scale=True)


def ch_truck_road(pc):
    """Truck Road: trucks drive ahead with loads of balls on their beds; a block of loose balls
    waits beside each truck's lane, across the road from the next."""
    z = 12.0
    while z < 90:
        x = -1.2 if int(z) % 2 else 1.2
        t, _ = o.truck(x, z, 0)
        pc.add(t)
        pc.ball_at([{"x": x + s["x"], "z": z + s["z"], "y": 0.9 + s.get("y", 0.25)}
                    for s in p.pyramid(0, 0, 3, step=0.5)], shape="Sphere")
        pc.ball_at([dict(s, z=s["z"] + z + 4) for s in p.centred_grid(0, 3, 4, x=-x)], shape="Cube")
        z += 14
    pc.z = z
    _long_rows(pc, "Capsule", 140)


def ch_black_holes(pc):
    """Black Holes: the road is pocked with holes beside the trail, some sliding; balls that fall in
    are lost."""
    _long_rows(pc, "Sphere", 130)
    _guard(pc, lambda k, side, z: o.hole(side * 1.5, z, radius=0.7, slide=0.5 if k % 2 else 0, around=side * 1.5))


def ch_saws(pc):
    """Saws: spinning blades sweep the road beside the trail, one in every gap."""
    _long_rows(pc, "Cube", 90)
    _guard(pc, lambda k, side, z: o.saw(side * 1.4, z, slide=0.7, speed=1.5 + 0.1 * k, around=side * 1.4))


def ch_holes_and_saws(pc):
    """Holes & Saws: both at once, in turn."""
    _long_rows(pc, "Pyramid", 115)
    _guard(pc, lambda k, side, z: o.saw(side * 1.4, z, slide=0.7, around=side * 1.4) if k % 2 else
           o.hole(side * 1.5, z, radius=0.6))


def ch_mixed(n):
    def build(pc):
        goal = c.CHALLENGE_GOALS[n - 1]
        shape = c.PLAIN[n % len(c.PLAIN)]
        if n % 3 == 0:
            pc.add(o.drone(0, 40, shape=shape))
        if n % 4 == 0:
            pc.balls(p.letters("GO", 0), shape="Heart")
        _long_rows(pc, shape, int(goal * 1.35) + 5, **({"sleep": True} if n % 5 == 0 else {}))
        _guard(pc, lambda k, side, z: o.saw(side * 1.3, z, slide=0.9, around=side * 1.3),
               every=max(1, len(pc.trail_gaps) // (n % 4 + 1)), start=1)
    return build


c.CHALLENGE_GOALS = [100, 60, 80, 200, 80, 100, 90, 60, 80, 100, 120, 120, 250, 50, 250, 100, 80, 140, 200, 300, 50, 60]
CHALLENGES = {1: ch_dark_road, 2: ch_running_people, 3: ch_rainy_road, 4: ch_castle_road, 5: ch_hidden_objects,
              6: ch_truck_road, 7: ch_black_holes, 8: ch_saws, 9: ch_holes_and_saws}
for _n in range(10, 23):
    CHALLENGES[_n] = ch_mixed(_n)


# The bonus road's groups, two balls abreast: from the edge of the scoop's reach they stay clear even
# of the doubled scoop kept to the middle of the road. Spots around x = 0 from z = 0 on.
BONUS_GROUPS = [
    lambda: p.centred_grid(0, 2, 6),                                        # ladder
    lambda: p.hex_diamond([1, 2, 1, 2, 1, 2, 1, 2, 1], step=p.STEP),        # chain of diamonds
    lambda: p.snake(0, 7, 14, amplitude=p.STEP / 2),                        # snake
    lambda: [dict(s, z=s["z"] + 0.85 * k) for k in range(4)                 # chevrons
             for s in ({"x": 0.0, "z": 0.39}, {"x": -p.STEP / 2, "z": 0.0}, {"x": p.STEP / 2, "z": 0.0})],
    lambda: p.twist(0, 8, 10, amplitude=p.STEP / 2),                        # braid
    lambda: p.centred_grid(0, 2, 5),                                        # block
]


def bonus_piece(n, rewarded=False):
    """Bonus levels: a doubled scoop and a road full of balls in friendly shapes, laid along the lanes
    to either side in turn: who steers from one to the next gathers nearly all of them, who keeps to
    the middle of the road hardly any (the gate asks for ten)."""
    path = ("Reward/%d" if rewarded else "Bonus/%d") % n
    pc = c.Piece(path, length=c.BONUS_LENGTH, seed=n)
    shape = ["Gift", "Heart", "Emoji", "Color", "Duck", "Apple", "Orange", "Pineapple", "Sphere", "Truck"][
        (n + (5 if rewarded else 0)) % 10]
    emoji = {"emoji": 1 + n % 8} if shape == "Emoji" else {}
    pc.swing(1 if n % 2 else -1)
    for k in range(n, n + 40):
        if rewarded and k % 3 == 0:  # the rewarded road has small pyramids of colour balls among them
            spots, look = p.pyramid(0, 0, 2), {"shape": "Color", "sleep": True}
        else:
            spots, look = BONUS_GROUPS[k % len(BONUS_GROUPS)](), dict(emoji, shape=shape)
        if not pc.room(max(s["z"] for s in spots) - min(s["z"] for s in spots)):
            break
        pc.balls(spots, **look)
    return pc


def emoji_piece():
    """The emoji stage: a big smiling face of emoji balls."""
    pc = c.Piece("Stages/emoji", seed=99)
    face = p.ring(0, 0, 2.1, 22)
    eyes = p.ring(-0.8, 0.7, 0.3, 5, filled=True) + p.ring(0.8, 0.7, 0.3, 5, filled=True)
    mouth = [{"x": x, "z": -0.9 + 0.25 * x * x} for x in p.frange(-1.2, 1.3, 0.4)]
    for k, group in enumerate((face, eyes, mouth)):
        pc.ball_at([dict(s, z=s["z"] + 12) for s in group], shape="Emoji", emoji=1 + k)
    pc.z = 16
    pc.balls(p.rows(0, 3, 6), shape="Emoji", emoji=4)
    pc.balls(p.heart(0, 0), shape="Emoji", emoji=5)
    return pc
