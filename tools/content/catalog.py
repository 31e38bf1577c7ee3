"""The stage pieces, as a designer tunes them.

A piece is laid out from the near end (z = 0, where the sweeper enters the stage) to the far end,
in groups of balls with gaps between them. Each family below is one readable idea; the plan
functions at the bottom decide, per piece path, which families, shapes, special kinds and hazards
it gets, and how many balls (so the gate's goal, computed from the count, stays fair).
"""
import math
import random

import objects as o
import patterns as p

NORMAL_LENGTH = 44.0   # z extent of a normal stage piece
WIDE_LENGTH = 60.0
CHALLENGE_LENGTH = 110.0
BONUS_LENGTH = 60.0
BURST = 10             # pieces a bursting ball breaks into
ROAD_HALF = 2.5        # road half-width of normal, Curly, bonus and challenge levels
LANE_SPAN = 2 * p.LANE_STEP  # a group laid in a lane of its own spans this much across (ball centres):
#                        three balls abreast, so that from the edge of the scoop's reach it stays clear
#                        of a scoop driven straight down the middle
LANE_REACH = ROAD_HALF - 0.8  # the outermost ball centre of a lane group: within reach of the scoop of
#                        the first two stages' sizes, whose sides stop short of the kerbs
LANE_START = 8.0       # where the first group in a lane lies: the sweeper, starting on the centre line, reaches it
LANE_GAP = 3.4         # the gap before a group in the other lane: room to steer across with a load
WIDE_HALF = 8.0


class Piece:
    def __init__(self, path, length=NORMAL_LENGTH, half_width=ROAD_HALF, seed=0):
        self.path = path
        self.length = length
        self.half = half_width
        self.rng = random.Random("%s/%d" % (path, seed))
        self.children = []
        self.z = 5.0           # where the next group starts
        self.walkers = 0
        self.lanes = None      # with `swing`: the side of each group in turn
        self.reach = LANE_REACH  # with `swing`: the outermost ball centre of a lane group
        self.group = 0

    # --- placing -------------------------------------------------------------------------------
    def room(self, depth):
        return self.z + depth <= self.length - 3.0

    def swing(self, side, reach=LANE_REACH):
        """Lays each following group in a lane of its own, from one side of the road to the other in
        turn (the first on `side`, -1 left or 1 right), its outer balls `reach` from the middle, at
        the edge of the scoop's reach: the player steers from group to group, and a scoop that keeps
        to the middle of the road passes between them (a group too wide for a lane stays in the
        middle)."""
        self.lanes = [side, -side]
        self.reach = reach
        self.z = max(self.z, LANE_START)

    def lane_shift(self, spots):
        if not self.lanes:
            return 0.0
        side = self.lanes[self.group % len(self.lanes)]
        self.group += 1
        edge = self.reach
        lo = -edge - min(s["x"] for s in spots)
        hi = edge - max(s["x"] for s in spots)
        return (lo + hi) / 2 if lo > hi else hi if side > 0 else lo

    def balls(self, spots, dz=None, **flags):
        """Adds balls at spots whose z is relative to the current cursor; advances the cursor."""
        if not spots:
            return 0
        zmin = min(s["z"] for s in spots)
        zmax = max(s["z"] for s in spots)
        base = self.z - zmin
        shift = self.lane_shift(spots)
        for s in spots:
            q = dict(s)
            q["z"] = s["z"] + base
            q["x"] = s["x"] + shift
            self.children.append(o.ball(q, **flags))
        self.z += (zmax - zmin) + (dz if dz is not None else LANE_GAP if self.lanes else 2.6)
        return len(spots)

    def ball_at(self, spots, **flags):
        """Balls at absolute spots (the cursor does not move)."""
        for s in spots:
            self.children.append(o.ball(s, **flags))

    def add(self, obj, advance=0.0):
        self.children.append(obj)
        self.z += advance

    def walker(self, spot):
        self.children.append(o.walker(spot, self.walkers))
        self.walkers += 1

    def count(self):
        """Balls the gate's goal is measured on: a bursting ball makes its ten pieces as it is made,
        beside it in the piece, and the level counts those (not the ball that bursts)."""
        n = 0
        for c in self.children:
            if c["name"] == "Ball":
                n += BURST if any(k.get("explode") for k in c["components"] if k["type"] == "Ball") else 1
        return n

    def tree(self):
        name = self.path.replace("/", "_")
        # Every ball gets a name of its own: a gate counts balls by name, and the Wide, challenge,
        # bonus and reward pieces are loaded as they are (only the normal stages are renamed when
        # their goal is measured). "Ball<n>" keeps clear of the "Ball_..." names the level and drones give.
        kids, n = [], 0
        for c in self.children:
            if c["name"] == "Ball":
                c = dict(c, name="Ball%d" % n)
                n += 1
            kids.append(c)
        return o.node(name, (0, 0, 0), children=[o.stage_road(self.length, self.half)] + kids)


# --- families: one idea each; `shape` and `flags` are the ball's ------------------------------

def fam_rows(pc, shape, n=4, per=6, **f):
    if pc.lanes:
        return pc.balls(p.rows(0, n + 1, 3, dz=0.6, width=1.5 * LANE_SPAN), shape=shape, **f)
    return pc.balls(p.rows(0, n, per, dz=0.75, width=2 * pc.half - 0.9), shape=shape, **f)


def fam_blocks(pc, shape, **f):
    """Blocks left and right in turn: the player crosses the road to reach each."""
    got = 0
    for i in range(3):
        side = -1 if (i + int(pc.rng.random() * 2)) % 2 else 1
        # Laid in lanes, each block takes the next lane (so the sides still alternate).
        spots = p.centred_grid(0, 3, 3) if pc.lanes else p.grid(side * 1.05 - p.STEP, 0, 3, 3)
        got += pc.balls(spots, dz=None if pc.lanes else 1.6, shape=shape, **f)
    return got


def fam_ring(pc, shape, filled=True, **f):
    if pc.lanes:  # an oval drawn out along the lane
        return pc.balls(p.ellipse(0, 0, LANE_SPAN / 2, 0.9, 8, centre=filled), shape=shape, **f)
    return pc.balls(p.ring(0, 0, 1.3, 16, filled=filled), shape=shape, **f)


def fam_letters(pc, shape, word=None, **f):
    word = word or pc.rng.choice(["GO", "WOW", "YES", "FUN", "HI", "TOP", "WIN", "JOY", "YAY", "OK", "ZIP"])
    if pc.lanes:  # narrow letters, the word along its lane
        return pc.balls(p.letters(word, 0, cell=p.LANE_STEP, font=p.NARROW_FONT), shape=shape, **f)
    return pc.balls(p.letters(word, 0), shape=shape, **f)


def fam_pyramid(pc, shape, base=3, **f):
    if pc.lanes:  # one in each lane, with room to steer from one to the other
        got = pc.balls(p.pyramid(0, 0, base), shape=shape, sleep=True, **f)
        return got + pc.balls(p.pyramid(0, 0, base), shape=shape, sleep=True, **f)
    got = pc.balls(p.pyramid(-1.1, 0, base) + p.pyramid(1.1, 0, base), shape=shape, sleep=True, **f)
    return got


def fam_zigzag(pc, shape, **f):
    if pc.lanes:  # a snake winding along its lane
        return pc.balls(p.snake(0, 9, 18, amplitude=LANE_SPAN / 2), shape=shape, **f)
    return pc.balls(p.zigzag(0, 9, 18, amplitude=pc.half - 0.6), shape=shape, **f)


def fam_spiral(pc, shape, **f):
    if pc.lanes:  # seen from above, a spiral drawn out along the lane is two snakes wound round each other
        return pc.balls(p.twist(0, 4.0, 6, amplitude=LANE_SPAN / 2), shape=shape, **f)
    return pc.balls(p.spiral(0, 0, 2.2, 22, radius=1.4), shape=shape, **f)


def fam_heart(pc, shape, **f):
    if pc.lanes:  # a small heart in each lane, with room to steer from one to the other
        got = pc.balls(p.small_heart(0), shape=shape, **f)
        return got + pc.balls(p.small_heart(0), shape=shape, **f)
    return pc.balls(p.heart(0, 0, 24) + p.ring(0, 0.2, 0.5, 5), shape=shape, **f)


def fam_diamond(pc, shape, **f):
    if pc.lanes:
        return pc.balls(p.hex_diamond([1, 2, 3, 2, 3, 2, 1]), shape=shape, **f)
    return pc.balls(p.diamond(0, 0, 3), shape=shape, **f)


def fam_checker(pc, shape, **f):
    if pc.lanes:
        return pc.balls(p.checker(0, 3, 7, step=p.LANE_STEP), shape=shape, **f)
    return pc.balls(p.checker(0, 7, 6), shape=shape, **f)


def fam_arrows(pc, shape, **f):
    if pc.lanes:  # a stack of small chevrons
        return pc.balls([dict(s, z=s["z"] + 0.75 * k) for k in range(4) for s in p.arrow(0, 1)], shape=shape, **f)
    return pc.balls(p.arrow(0, 3) + [dict(s, z=s["z"] + 2.2) for s in p.arrow(0, 3)], shape=shape, **f)


def fam_lanes(pc, shape, hazard="Saw", **f):
    """Two lanes split by a kerb: the left is rich but guarded, the right is safe but thin."""
    z0 = pc.z
    depth = 9.0
    # Both lanes' outer balls at the edge of the scoop's reach, the rich lane's three abreast, the thin
    # lane's two side by side (clear of a scoop kept to the middle of the road).
    rich = [{"x": x, "z": z0 + dz} for dz in p.frange(0.0, depth, 0.5)
            for x in (-pc.reach, -pc.reach + p.LANE_STEP, -pc.reach + 2 * p.LANE_STEP)]
    thin = [{"x": x, "z": z0 + dz} for dz in p.frange(0.0, depth, 1.3) for x in (pc.reach - p.STEP, pc.reach)]
    flip = pc.rng.random() < 0.5
    if flip:
        rich = [dict(s, x=-s["x"]) for s in rich]
        thin = [dict(s, x=-s["x"]) for s in thin]
    pc.ball_at(rich, shape=shape, **f)
    pc.ball_at(thin, shape=shape, **f)
    rx = (pc.reach - p.LANE_STEP) * (1 if flip else -1)  # the middle of the rich lane
    # The kerb stands nearer the thin lane, so the rich one is wide enough to keep clear of its guard
    # (and clear of the rich lane's inner balls).
    kerb = min(0.5, pc.reach - 1.1) * (-1 if flip else 1)
    pc.add(o.divider(z0 - 1, z0 + depth + 1, x=kerb))
    if hazard == "Saw":
        # The blade guards the rich lane's outer edge, sliding beside its outer column: a scoop that
        # swings wide for every ball meets it, one that keeps near the kerb passes it. It never
        # crosses the kerb into the thin lane. Beside the third stage's big scoop, which cannot keep as
        # far from it, it slides further out.
        near = pc.reach >= LANE_REACH
        edge = (pc.reach + 0.45 if near else 2.4) * (1 if flip else -1)
        pc.add(o.saw(edge, z0 + depth / 2, slide=0.15 if near else 0.2, speed=1.2, around=edge))
    else:
        pc.add(o.hole(rx, z0 + depth / 2, radius=0.6))
    pc.z = z0 + depth + 2.6
    return len(rich) + len(thin)


def fam_sleepers(pc, shape, **f):
    """Balls hanging in the air, asleep until the sweeper comes close; then they drop."""
    cols, step = (3, p.LANE_STEP) if pc.lanes else (5, 0.65)
    spots = [dict(s, y=2.2 + (i % 3) * 0.5) for i, s in enumerate(p.centred_grid(0, cols, 4, step=step))]
    return pc.balls(spots, shape=shape, sleep=True, **f)


def fam_attackers(pc, shape, **f):
    """A row of balls that roll at the scoop when it comes near."""
    per, width = (3, 1.5 * LANE_SPAN) if pc.lanes else (7, 2 * pc.half - 0.8)
    return pc.balls(p.rows(0, 2, per, dz=0.7, width=width), shape=shape, sleep=True, attack=True, **f)


def fam_growers(pc, shape, **f):
    """Balls that are invisible until woken, then grow to full size."""
    if pc.lanes:
        spots = p.ellipse(0, 0, LANE_SPAN / 2, 0.9, 8, centre=True)
    else:
        spots = p.ring(0, 0, 1.2, 14, filled=True)
    return pc.balls(spots, shape=shape, sleep=True, scale=True, **f)


def fam_bursters(pc, shape, **f):
    """Two balls that burst into ten on the road: worth little alone, a windfall once they land (the
    goal counts their pieces, so two keep the windfall a part of the piece, not most of it)."""
    spots = [dict(s, y=2.5) for s in p.rows(0, 1, 2, width=LANE_SPAN if pc.lanes else 2.4)]
    pc.balls(spots, shape=shape, sleep=True, explode=True, **f)
    return BURST * len(spots)


FAMILIES = {
    "rows": fam_rows, "blocks": fam_blocks, "ring": fam_ring, "letters": fam_letters, "pyramid": fam_pyramid,
    "zigzag": fam_zigzag, "spiral": fam_spiral, "heart": fam_heart, "diamond": fam_diamond,
    "checker": fam_checker, "arrows": fam_arrows, "lanes": fam_lanes, "sleepers": fam_sleepers,
    "attackers": fam_attackers, "growers": fam_growers, "bursters": fam_bursters,
}
# Depth in z each family needs (so a piece is never overfilled).
DEPTH = {"rows": 3.5, "blocks": 6.5, "ring": 4.0, "letters": 10.0, "pyramid": 5.0, "zigzag": 9.5,
         "spiral": 4.4, "heart": 4.4, "diamond": 4.2, "checker": 3.6, "arrows": 4.0, "lanes": 10.0,
         "sleepers": 3.2, "attackers": 1.4, "growers": 3.7, "bursters": 0.5}

# The plain shapes in turn, and where the special looks come in.
PLAIN = ["Sphere", "Cube", "Cylinder", "Pyramid", "Capsule", "IcoSpehere", "Cone"]
FANCY = {7: "Heart", 13: "Duck", 19: "Emoji", 23: "Color", 29: "Apple", 31: "Orange", 37: "Pineapple",
         41: "Truck", 44: "Gift", 53: "Heart", 59: "Duck", 64: "Color", 67: "Emoji", 83: "Random", 93: "Random"}

# Families that follow one another through the normal pieces; rotating the list changes every level.
ROTATION = ["rows", "ring", "blocks", "letters", "zigzag", "pyramid", "diamond", "heart", "checker",
            "spiral", "arrows", "lanes"]
SPECIALS = ["sleepers", "attackers", "growers", "bursters"]


def lane_reach(stage_id):
    """How far out a piece's lane groups reach, within reach of the scoop, which grows at each gate
    and whose sides stop short of the kerbs: a third stage (50-79) meets its last size, which slides
    only 0.7 either way, its walls' inner faces then 1.68 out, so a ball centred further out than 1.5
    meets a wall's end and is pushed out over it; the first two stages' scoops reach 1.7."""
    return 1.5 if 50 <= stage_id < 80 else LANE_REACH


def difficulty(stage_id):
    """0 (first levels) .. 1 (the hardest fallbacks). Third stages (50-71) are the level's finale."""
    if stage_id <= 48:
        return (stage_id - 1) / 47 * 0.6
    if 50 <= stage_id <= 71:
        return 0.35 + (stage_id - 50) / 21 * 0.45
    if stage_id >= 80:
        return 0.7 + (stage_id - 80) / 18 * 0.3
    return 0.5


def target_count(d):
    """Countable balls for difficulty d: enough that the goal (count - 10, in tens) needs ~45%..75%."""
    return int(22 + 44 * d)


def free_z(pc, z0, z1, reach):
    """A random z in [z0, z1] at least `reach` from every ball and other hazard, and inside no lane
    kerb's stretch (so a hazard stands in a gap between the groups, never on a group or where a kerb
    keeps the scoop in its lane); None when there is no such gap."""
    taken = [(c["position"][2] - reach, c["position"][2] + reach) for c in pc.children if c["name"] == "Ball"]
    # Past a kerb's end the scoop needs room to leave its lane, and hazards stand apart, so one is
    # passed before the next.
    taken += [(c["position"][2] - c["scale"][2] / 2 - reach, c["position"][2] + c["scale"][2] / 2 + reach + 3.0)
              for c in pc.children if c["name"] == "Divider"]
    taken += [(c["position"][2] - reach - 2.0, c["position"][2] + reach + 2.0)
              for c in pc.children if c["name"] in ("Saw", "Hole", "Bumper")]
    spots = [z for z in p.frange(z0, z1, 0.25) if not any(a <= z <= b for a, b in taken)]
    return pc.rng.choice(spots) if spots else None


def hazards(pc, d):
    """Obstacles that rise with difficulty, placed in the gaps between the groups."""
    rng = pc.rng
    if d >= 0.25:
        x = rng.choice([-1.2, 1.2])
        z = free_z(pc, 14, 30, 2.2)
        if z is not None:
            pc.add(o.saw(x, z))
    if d >= 0.45:
        z = free_z(pc, 10, 36, 1.0)
        if z is not None:
            pc.add(o.bumper(0, z))
    if d >= 0.6:
        # A hole stands off to one side: the third stage's big scoop slides only 0.7 either way, and its
        # load spans most of the road, so a hole near the middle would take half of it whatever the
        # player did; at 1.1 to 1.5 out it spares a scoop kept to the other side.
        u = rng.uniform(-1.4, 1.4)
        x = math.copysign(1.1 + 0.4 * abs(u) / 1.4, u)
        z = free_z(pc, 18, 38, 2.2)
        if z is not None:
            pc.add(o.hole(x, z, radius=0.7))
    if d >= 0.8:
        z = free_z(pc, 24, 40, 2.2)
        if z is not None:
            pc.add(o.saw(0, z, slide=1.6, speed=2.2))


def fill_to(pc, target, shape, families):
    """Adds groups of the given families in turn until the target count or the piece's end."""
    i = 0
    while pc.count() < target and i < 40:
        fam = families[i % len(families)]
        if not pc.room(DEPTH[fam]):
            if not pc.room(DEPTH["rows"]):
                break
            fam = "rows"
        FAMILIES[fam](pc, shape)
        i += 1


def trim_to(pc, target):
    """Drops the farthest plain road balls until the count is `target` (keeps stacks whole)."""
    while pc.count() > target:
        far = max((c for c in pc.children if c["name"] == "Ball" and c["position"][1] <= 0.31),
                  key=lambda c: c["position"][2], default=None)
        if far is None:
            break
        pc.children.remove(far)


def normal_piece(stage_id, path=None, shape=None, vip=False):
    path = path or "Stages/%d" % stage_id
    d = difficulty(stage_id)
    pc = Piece(path, seed=stage_id)
    shape = shape or FANCY.get(stage_id, PLAIN[(stage_id - 1) % len(PLAIN)])
    fams = [ROTATION[(stage_id + k * 5) % len(ROTATION)] for k in range(4)]
    if stage_id % 3 == 0 or stage_id >= 50:
        fams.insert(1, SPECIALS[stage_id % len(SPECIALS)])
    target = target_count(d)
    pc.swing(1 if stage_id % 2 else -1, lane_reach(stage_id))
    # Countable balls end in 9 early (the goal is count - 10 in tens, so 9 is the kindest) and in 6 late.
    target = target // 10 * 10 + (9 if d < 0.35 else 8 if d < 0.7 else 6)
    if stage_id in (1, 5, 12, 20, 33, 47) or (stage_id % 7 == 0 and stage_id < 50):
        pc.add(o.power_up(2.2))
    drones = 0
    if stage_id >= 50 and stage_id % 4 == 1:
        # A drone finale: few road balls, the drone rains the rest (goal from the level's base).
        drones = 1 + (stage_id >= 80)
        for k in range(drones):
            pc.add(o.drone(0, 16 + k * 12, fly="Random", shape="Random" if k else shape,
                           explode=stage_id % 8 == 1 and k == 1))
        pc.balls(p.arrow(0, 2), shape=shape)
        hazards(pc, d * 0.5)
        return pc
    if stage_id >= 50 and stage_id % 4 == 3:
        # A blender crosses the road; it counts as thirty balls, so the piece carries more.
        pc.add(o.blender(0, 22))
        target += 30
    fill_to(pc, target, shape, fams)
    trim_to(pc, target)
    hazards(pc, d)
    if stage_id % 5 == 0:
        for k, z in enumerate((12, 30)):
            pc.add(o.side_marker("Left%d" % (k + 1), -3.2, z))
            pc.add(o.side_marker("Right%d" % (k + 1), 3.2, z + 6))
    return pc
