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

    The balls lie in a dense stream three abreast that swings across the road: a player who follows
    it fills the scoop (in a Wide level the gathered balls pass through one another, so it holds a
    crowd), one who drives straight meets it only where it crosses. Saws guard the road's edges."""
    pc = c.Piece("Wide/%d" % n, length=c.WIDE_LENGTH, half_width=c.WIDE_HALF, seed=n)
    goal = {1: 100, 2: 200, 3: 100, 4: 200}[n]
    shape = ["Sphere", "Cube", "Capsule", "IcoSpehere"][n - 1]
    z0, z1 = 4.0, c.WIDE_LENGTH - 4.0
    rows = int(goal * 1.4 / 3) + 1
    swing, period = 3.5, 40.0 if n % 2 else 32.0
    phase = 0.0 if n <= 2 else math.pi
    for r in range(rows):
        z = z0 + (z1 - z0) * r / (rows - 1)
        x = swing * math.sin(2 * math.pi * (z - z0) / period + phase)
        pc.ball_at([{"x": x + dx, "z": z} for dx in (-p.STEP, 0.0, p.STEP)], shape=shape)
    for k in range(2 + n % 2):
        side = -1 if k % 2 else 1
        pc.add(o.saw(side * 6.8, 14 + 14 * k, slide=0.6, speed=1.5))
    return pc


def challenge_piece(n):
    pc = c.Piece("Challenges/%d" % n, length=c.CHALLENGE_LENGTH, seed=n)
    CHALLENGES[n](pc)
    return pc


def _long_rows(pc, shape, upto, **f):
    fams = ["rows", "blocks", "ring", "diamond", "checker", "zigzag"]
    i = 0
    while pc.count() < upto and pc.room(4) and i < 80:
        c.FAMILIES[fams[i % len(fams)]](pc, shape, **f)
        i += 1


def ch_dark_road(pc):
    """Dark Road: rows of glowing colour balls and a few saws in the dark."""
    _long_rows(pc, "Color", 135)
    for z in (25, 55, 85):
        pc.add(o.saw(0, z, slide=1.5, speed=1.5))


def ch_running_people(pc):
    """Running People: crowds that walk towards the scoop."""
    z = 8.0
    while pc.walkers < 80:
        for s in p.centred_grid(0, 5, 2, step=0.8):
            pc.walker({"x": s["x"], "z": z + s["z"]})
        z += 4.0
    pc.z = z
    pc.balls(p.rows(0, 2, 6), shape="Sphere")


def ch_rainy_road(pc):
    """Rainy Road: balls high above the road, woken from far away, fall like rain."""
    z = 8.0
    while pc.count() < 115:
        spots = [dict(s, y=6 + ((i * 7) % 5) * 0.8) for i, s in enumerate(p.scatter(pc.rng, 0, 6, 12))]
        pc.z = z
        pc.balls(spots, shape=pc.rng.choice(c.PLAIN), sleep=True)
        z += 7.5


def ch_castle_road(pc):
    """Castle Road: walls and towers of stacked balls that tumble when the scoop is near."""
    while pc.count() < 270 and pc.room(8):
        pc.balls(p.wall(0, 0, 8, 4), dz=1.2, shape="Cube", sleep=True)
        pc.balls(p.pyramid(-1.5, 0, 3) + p.pyramid(1.5, 0, 3), dz=2.0, shape="Cylinder", sleep=True)
        pc.balls(p.rows(0, 2, 7), shape="Sphere")


def ch_hidden_objects(pc):
    """Hidden Objects: invisible balls that appear and grow only when the scoop comes close."""
    _long_rows(pc, "IcoSpehere", 115, sleep=True, scale=True)


def ch_truck_road(pc):
    """Truck Road: trucks drive ahead with loads of balls on their beds."""
    z = 12.0
    while z < 90:
        x = -1.2 if int(z) % 2 else 1.2
        t, _ = o.truck(x, z, 0)
        pc.add(t)
        pc.ball_at([{"x": x + s["x"], "z": z + s["z"], "y": 0.9 + s.get("y", 0.25)}
                    for s in p.pyramid(0, 0, 3, step=0.5)], shape="Sphere")
        pc.ball_at(p.rows(z + 4, 2, 6), shape="Cube")
        z += 14
    pc.z = z
    _long_rows(pc, "Capsule", 140)


def ch_black_holes(pc):
    """Black Holes: the road is pocked with holes, some sliding; balls that fall in are lost."""
    _long_rows(pc, "Sphere", 130)
    for k, z in enumerate(range(14, 100, 9)):
        pc.add(o.hole((-1.2, 1.2, 0)[k % 3], z, radius=0.7, slide=1.2 if k % 2 else 0))


def ch_saws(pc):
    """Saws: spinning blades sweep the road."""
    _long_rows(pc, "Cube", 90)
    for k, z in enumerate(range(12, 104, 8)):
        pc.add(o.saw((-1, 1)[k % 2] * 1.0, z, slide=1.3, speed=1.5 + 0.1 * k))


def ch_holes_and_saws(pc):
    """Holes & Saws: both at once."""
    _long_rows(pc, "Pyramid", 115)
    for k, z in enumerate(range(12, 104, 10)):
        pc.add(o.saw(1.2 if k % 2 else -1.2, z, slide=0.8))
        pc.add(o.hole(-1.2 if k % 2 else 1.2, z + 4, radius=0.6))


def ch_mixed(n):
    def build(pc):
        goal = c.CHALLENGE_GOALS[n - 1]
        shape = c.PLAIN[n % len(c.PLAIN)]
        if n % 3 == 0:
            pc.add(o.drone(0, 40, shape=shape))
        if n % 4 == 0:
            pc.balls(p.letters("GO", 0), shape="Heart")
        _long_rows(pc, shape, int(goal * 1.35) + 5, **({"sleep": True} if n % 5 == 0 else {}))
        for k in range(n % 4 + 1):
            pc.add(o.saw(0, 20 + 20 * k, slide=1.6))
    return build


c.CHALLENGE_GOALS = [100, 60, 80, 200, 80, 100, 90, 60, 80, 100, 120, 120, 250, 50, 250, 100, 80, 140, 200, 300, 50, 60]
CHALLENGES = {1: ch_dark_road, 2: ch_running_people, 3: ch_rainy_road, 4: ch_castle_road, 5: ch_hidden_objects,
              6: ch_truck_road, 7: ch_black_holes, 8: ch_saws, 9: ch_holes_and_saws}
for _n in range(10, 23):
    CHALLENGES[_n] = ch_mixed(_n)


BONUS_WORDS = ["BONUS", "YAY", "WOW", "FUN", "JOY", "WIN", "TOP", "YES", "HI", "GO"]


def bonus_piece(n, rewarded=False):
    """Bonus levels: no goal, a doubled scoop, a road full of balls in big friendly shapes."""
    path = ("Reward/%d" if rewarded else "Bonus/%d") % n
    pc = c.Piece(path, length=c.BONUS_LENGTH, seed=n)
    shape = ["Gift", "Heart", "Emoji", "Color", "Duck", "Apple", "Orange", "Pineapple", "Sphere", "Truck"][
        (n + (5 if rewarded else 0)) % 10]
    emoji = {"emoji": 1 + n % 8} if shape == "Emoji" else {}
    pc.balls(p.letters(BONUS_WORDS[(n - 1) % 10][:3], 0), shape=shape, **emoji)
    for fam in ("heart", "diamond", "ring", "rows", "spiral", "checker", "rows"):
        if pc.room(c.DEPTH[fam]):
            c.FAMILIES[fam](pc, shape, **emoji)
    if rewarded:
        pc.balls(p.pyramid(0, 0, 4), shape="Color", sleep=True)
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
