"""Level templates (road, gates, stage slots, markers, ending) and sceneries (ocean, city, props)."""
import math

import happy
import objects as o
import ramp
from objects import node, mesh, box

NORMAL_LENGTH = 200.0   # every normal template has this length, so any theme's ocean fits any ending
OCEAN_MARGIN = {"Challenge": 20.0, "Curly": 2.58}   # others 1.7
STAGE_STRIDE = 52.0     # stage slot + gate
GATE_OFFSET = 44.0      # gate's pit from its stage slot's start
TRAY_Y = -0.7           # the pit's floor at rest (the gate's tray animation starts here)
KERB_GUARD = 3.0        # height of a shoulder's collider, in shoulder heights (0.8 each)
BACK_Y = -0.35          # the pit's back wall: centre height (it shows 0.95 above the road)
BACK_HEIGHT = 2.6
BACK_GUARD = 3.0        # its collider's top above the road: a hard kick's top layer bounces back into the pit


def margin(kind):
    return OCEAN_MARGIN.get(kind, 1.7)


# --- road pieces -----------------------------------------------------------------------------

def road(z0, z1, half=2.5, x=0.0, name="Road", material="Road", yaw=0.0):
    return node(name, (x, -0.25, (z0 + z1) / 2), tag="Road", euler=(0, yaw, 0), scale=(2 * half, 0.5, z1 - z0),
                components=[box(), mesh("Cube", material)])


def shoulders(z0, z1, half=2.5, x=0.0, material="Shoulder", prefix="Shoulder", yaw=0.0):
    out = []
    for side, name in ((-1, prefix + "L"), (1, prefix + "R")):
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        off = side * (half + 0.3)
        # The kerb's collider stands well above the kerb itself: a ball the scoop flings sideways
        # bounces back onto the road instead of sailing over the low kerb into the sea.
        out.append(node(name, (x + off * c, 0.15, (z0 + z1) / 2 - off * s), euler=(0, yaw, 0),
                        scale=(0.6, 0.8, z1 - z0),
                        components=[box((1, KERB_GUARD, 1), center=(0, (KERB_GUARD - 1) / 2, 0)),
                                    mesh("RoundedBox", material)]))
    return out


def back_guard():
    """The back wall's collider in its own units: from its foot up to BACK_GUARD over the road."""
    top = BACK_Y + BACK_HEIGHT / 2
    return (1, 1 + (BACK_GUARD - top) / BACK_HEIGHT, 1)


# Hands what falls into the pit to the gate.
PIT = {"type": "DoorPit"}


def gate(name, z, stage, half=2.5, x=0.0, no_goal=False, challenge=False, pit=4.0, goal=10):
    """A stage gate: a pit across the road with its tray, barriers, side pieces and the counter."""
    w = 2 * half + 0.6
    door = node("Door", (0, 0, 0), components=[
        {"type": "Door", "stage": stage, "noGoal": no_goal, "isChallenge": challenge, "lblGoal": "@Label",
         "lblWarning": "@Warning", "lyrWarning": "@Warning", "prtCompleted": "@Completed", "lyrTray": "@Tray",
         "rndShoulders": ["@SideL", "@SideR"], "trnBarrier1": "@Barrier1", "trnBarrier2": "@Barrier2", "trnBack": "@Back",
         "anim": "@", "cllDoor": "@", "asSuccess": "@", "goal": goal},
        # The scoop stops where its walls' ends reach this trigger, 1.4 over the pit: a heaped load fills
        # the mouth up to those ends, past the kick's reach around the scoop's middle, and what the kick
        # misses then hangs over the pit and drops in.
        box((w, 3, 0.6), trigger=True, center=(0, 1.5, 1.7)),
        {"type": "Animator", "controller": "Gates/Door", "enabled": False},
        {"type": "AudioSource", "playOnAwake": False}],
        children=[
            # The tray rests above the sea's plane (-0.8), so the pit shows its dark floor, not water.
            node("Tray", (0, TRAY_Y, pit / 2), scale=(2 * half, 0.3, pit), components=[box(), PIT, mesh("Cube", "Tray")]),
            # Faces kept off the road's and shoulders' planes: coplanar faces flicker.
            node("SideL", (-half - 0.32, -0.6, pit / 2), scale=(0.62, 2.2, pit - 0.1), components=[box(), PIT, mesh("RoundedBox", "Shoulder")]),
            node("SideR", (half + 0.32, -0.6, pit / 2), scale=(0.62, 2.2, pit - 0.1), components=[box(), PIT, mesh("RoundedBox", "Shoulder")]),
            # The back wall stops the kicked load; the tray animation sinks it under the road.
            node("Back", (0, BACK_Y, pit + 0.3), scale=(w + 0.1, BACK_HEIGHT, 0.3),
                 components=[box(back_guard(), center=(0, (back_guard()[1] - 1) / 2, 0)), PIT,
                             mesh("RoundedBox", "Shoulder")]),
            node("Barrier1", (-half, 0.7, 0.2), euler=(90, -90, -90), scale=(0.18, half, 0.18),
                 components=[mesh("Cylinder", "Barrier")]),
            node("Barrier2", (half, 0.7, 0.2), euler=(90, -90, -90), scale=(0.18, half, 0.18),
                 components=[mesh("Cylinder", "Barrier")]),
            node("Label", (0, 2.6, pit), components=[{"type": "TextLabel3D", "text": "0 / 10", "size": 1.2,
                                                      "color": "#FFFFFF", "outline": 3, "outlineColor": "#20203A",
                                                      "billboard": False}]),
            node("Warning", (0, 3.8, pit), components=[{"type": "TextLabel3D", "text": "", "size": 0.7,
                                                        "color": "#FFE14D", "outline": 2, "outlineColor": "#20203A"}]),
            node("Completed", (0, 0.5, pit / 2), active=False,
                 components=[{"type": "ParticleSystem", "preset": "Confetti", "playOnAwake": True}]),
        ])
    return node(name, (x, 0, z), children=[door])


def confetti(z):
    return node("Confetti", (0, 3, z), active=False,
                components=[{"type": "ParticleSystem", "preset": "Confetti", "playOnAwake": True}])


# --- endings -----------------------------------------------------------------------------------

def tunnel_ending(z0, length, half=2.5, x=0.0):
    """Fast straight into a tunnel; the camera dives in and the next level is built behind it."""
    kids = [o.marker("FinishLevel", z0 + 2, x), o.marker("InTunnel", z0 + 18, x), o.marker("OutTunnel", z0 + 30, x)]
    kids.append(node("Tunnel", (x, 0, z0 + 24), children=[
        node("Arch", (0, 1.6, 0), euler=(90, 0, 0), scale=(8.5, 14, 8.5), components=[mesh("Torus", "Tunnel")]),
        node("Roof", (0, 3.2, 0), scale=(2 * half + 1.8, 0.5, 12), components=[mesh("RoundedBox", "Tunnel")])]))
    return kids


def ramp_ending(z0, length, half=2.5):
    """The launch ramp, its runway of prize markers and the run-out (tools/content/ramp.py)."""
    return ramp.ramp_ending(z0, length, half)


def next_road(z0, z1, half=2.5, x=0.0):
    """The last stretch, coloured as the next level's road, so the join is seamless."""
    return [road(z0, z1, half, x, name="NextRoad", material="NextRoad")] + \
        shoulders(z0, z1, half, x, material="NextShoulder", prefix="NextShoulder")


def level_component(kind, ending, doors, x_pos=0.0, spline=None, tunnel=True):
    comp = {"type": "Level", "levelType": kind, "ending": ending, "mtrRoad": "Road", "mtrShoulder": "Shoulder",
            "mtrCity": "City", "mtrShattered": "Shattered", "mtrOcean": "Ocean", "mtrNightOcean": "NightOcean",
            "rndNextRoad": ["NextRoad"], "rndNextShoulder": ["NextShoulderL", "NextShoulderR"],
            "trnBalls": ["Stage1", "Stage2", "Stage3"], "trnDoors": ["Gate%d/Door" % (i + 1) for i in range(doors)],
            "doors": ["Gate%d/Door" % (i + 1) for i in range(doors)], "goConfetti": "Confetti",
            "txtOcean": ["OceanWorld%d" % i for i in range(5)], "xPos": x_pos}
    if tunnel:
        comp["rndTunnel"] = "Tunnel/Roof"
    if ending == "Ramp":
        comp["rampEnding"] = "RampEnding"
    if spline:
        comp["splineComputer"] = {"points": spline}
    return comp


def straight_level(name, kind, ending, length, stage_lengths, half=2.5, challenge=False, goal=10):
    """A straight level: stages one after another, each ended by its gate, then the ending."""
    kids = [o.marker("Started", 1.5, size=(2 * half + 1, 3, 1))]
    z = 4.0
    gates = []
    for i, sl in enumerate(stage_lengths):
        kids.append(node("Stage%d" % (i + 1), (0, 0, z)))
        gz = z + sl
        kids.append(road(z - 4 if i == 0 else z - 4, gz, half))
        kids += shoulders(z - 4, gz, half, prefix="Shoulder%d" % (i + 1))
        gates.append(gate("Gate%d" % (i + 1), gz, i + 1, half, challenge=challenge, goal=goal))
        z = gz + 8.0
    # empty stage slots so every level has three
    for i in range(len(stage_lengths), 3):
        kids.append(node("Stage%d" % (i + 1), (0, 0, z)))
    kids += gates
    end0 = z - 4
    # The prize drive lengthens its level when it starts, so its road runs on past the normal end.
    road_end = length - 8 + (happy.EXTRA_LENGTH if ending == "Happy" else 0)
    kids.append(road(end0, road_end, half))
    kids += shoulders(end0, road_end, half, prefix="ShoulderEnd")
    if ending == "Tunel":
        kids += tunnel_ending(end0, length - end0, half)
    elif ending == "Ramp":
        kids += ramp_ending(end0, length - end0, half)
    else:
        kids += happy.ending(end0, road_end, half)
    kids += next_road(road_end, road_end + 8, half)
    kids.append(confetti(end0 + 2))
    comp = level_component(kind, ending, len(stage_lengths), tunnel=ending == "Tunel")
    if ending == "Happy":
        comp["happyEnding"] = "HappyEnding"
    return node(name, (0, 0, 0), components=[comp], children=kids)


def templates():
    three = [44.0, 44.0, 44.0]
    return {
        "Levels/Level": straight_level("Level", "Level", "Tunel", NORMAL_LENGTH, three),
        "Levels/LevelRamp": straight_level("LevelRamp", "Level", "Ramp", NORMAL_LENGTH, three),
        "Levels/LevelHappy": straight_level("LevelHappy", "Level", "Happy", NORMAL_LENGTH, three),
        # The bonus gate asks for 30 of the road's 81-94 balls: the doubled scoop kept to the middle of
        # the bonus road gathers 15-22, one steered from lane to lane 50-63.
        "Levels/Bonus": straight_level("Bonus", "Bonus", "Tunel", 100.0, [60.0], goal=30),
        "Levels/Challenge": straight_level("Challenge", "Challenge", "Tunel", 150.0, [110.0], challenge=True),
        "Levels/Wide": straight_level("Wide", "Wide", "Tunel", 100.0, [60.0], half=8.0),
        "Levels/Curly1": curly_level("Curly1", 1),
        "Levels/Curly2": curly_level("Curly2", -1),
    }


def curly_shift(z):
    """Sideways offset of a Curly road at z: two smooth bends of 8 after the first and second stage."""
    shift = 0.0
    for b0 in (52.0, 124.0):
        t = min(1.0, max(0.0, (z - b0) / 20.0))
        shift += 8.0 * (t * t * (3 - 2 * t))
    return shift


def curly_path(side):
    """Centre line of a Curly road: three straights joined by the bends."""
    return [[side * curly_shift(z), 0.0, float(z)] for z in range(0, 221, 5)]


CURLY_GATE = 196.0
CURLY_KERB_EDGE = 3.1  # the kerbs' outer edge from the centre line (the road's 2.5 and a kerb's 0.6)
PIT_DEPTH = 4.0
# A trail of balls three abreast runs through each bend 1.4 to one side of the centre line, then the
# other, its outer balls at the edge of the scoop's reach: what a Curly level's one gate asks for (the
# three stages' goals and 15 more, up to 60) leaves the stage pieces alone too thin a margin, and the
# trail rewards steering through the curve. It leaves out the rows where it would cross the middle
# (a gap to steer across), so a scoop kept on the centre line sweeps up next to nothing of it.
TRAIL_ROWS = 14
TRAIL_STEP = 1.4
TRAIL_ABREAST = (-0.4, 0.0, 0.4)
TRAIL_SWING = 1.4


def curly_trail(side, b0, first):
    """The balls of the trail through the bend that starts at z = b0, named from `first` on."""
    balls = []
    for r in range(TRAIL_ROWS):
        z = b0 + 2.0 + TRAIL_STEP * r
        x = side * curly_shift(z)
        heading = math.atan2(side * (curly_shift(z + 0.5) - curly_shift(z - 0.5)), 1.0)
        lean = 2.5 * math.sin(2 * math.pi * (r + 0.5) / TRAIL_ROWS)
        if abs(lean) < 1.0:
            continue  # where the trail changes sides
        swing = math.copysign(TRAIL_SWING, lean)
        for dx in TRAIL_ABREAST:
            across = swing + dx
            spot = {"x": round(x + across * math.cos(heading), 3), "z": round(z - across * math.sin(heading), 3)}
            b = o.ball(spot)
            b["name"] = "Ball_T_%d" % (first + len(balls))
            balls.append(b)
    return node("Trail", (0, 0, 0), children=balls)


def curly_spans(z0, z1):
    """The parts of the road between z0 and z1 that are not the gate's pit."""
    g0, g1 = CURLY_GATE, CURLY_GATE + PIT_DEPTH
    if z1 <= g0 or z0 >= g1:
        return [(z0, z1)]
    return [(a, b) for a, b in ((z0, g0), (g1, z1)) if b - a > 0.05]


def curly_level(name, side):
    pts = curly_path(side)
    kids = [o.marker("Started", 1.5, size=(6, 3, 1))]
    # road laid as short boxes along the centre line, open over the gate's pit
    headings = [math.atan2(x1 - x0, z1 - z0) for (x0, _, z0), (x1, _, z1) in zip(pts, pts[1:])]
    for i, ((x0, _, z0), (x1, _, z1)) in enumerate(zip(pts, pts[1:])):
        if z1 > 212:
            continue
        yaw = math.degrees(headings[i])
        for a, b in curly_spans(z0, z1):
            t0, t1 = (a - z0) / (z1 - z0), (b - z0) / (z1 - z0)
            xa, xb = x0 + (x1 - x0) * t0, x0 + (x1 - x0) * t1
            # Whole segments overlap a little, and where the road turns at a join far enough that the
            # outside of the bend would open in a wedge between them out to the kerbs' outer edge
            # (a ball left behind dropped through the road there), each reaches over it; cut ends
            # meet the pit exactly.
            ends = [0.0, 0.0]
            if (a, b) == (z0, z1):
                for k, j in ((0, i - 1), (1, i + 1)):
                    turn = abs(headings[j] - headings[i]) if 0 <= j < len(headings) else 0.0
                    ends[k] = max(0.15, CURLY_KERB_EDGE * math.tan(turn / 2))
            seg = math.hypot(xb - xa, b - a) + ends[0] + ends[1]
            shift = (ends[1] - ends[0]) / 2
            mid = ((xa + xb) / 2 + shift * math.sin(headings[i]), (a + b) / 2 + shift * math.cos(headings[i]))
            kids.append(node("Road", (mid[0], -0.25, mid[1]), tag="Road", euler=(0, yaw, 0), scale=(5, 0.5, seg),
                             components=[box(), mesh("Cube", "Road")]))
            kids += shoulders(mid[1] - seg / 2, mid[1] + seg / 2, 2.5, mid[0], prefix="Shoulder", yaw=yaw)
    for i, z in enumerate((4.0, 76.0, 148.0)):
        kids.append(node("Stage%d" % (i + 1), (side * 8.0 * i, 0, z)))
    for i, b0 in enumerate((52.0, 124.0)):
        kids.append(curly_trail(side, b0, i * TRAIL_ROWS * len(TRAIL_ABREAST)))
    end_x = side * 16.0
    kids.append(gate("Gate1", CURLY_GATE, 1, x=end_x, pit=PIT_DEPTH))
    kids += [dict(m, position=[end_x, 1, m["position"][2]]) for m in
             [o.marker("FinishLevel", 202), o.marker("InTunnel", 208), o.marker("OutTunnel", 214)]]
    kids.append(node("Tunnel", (end_x, 0, 210), children=[
        node("Roof", (0, 3.2, 0), scale=(6.8, 0.5, 10), components=[mesh("RoundedBox", "Tunnel")])]))
    kids += next_road(212.0, 220.0, 2.5, end_x)
    kids.append(confetti(198))
    comp = level_component("Curly", "Tunel", 1, x_pos=end_x, spline=pts)
    return node(name, (0, 0, 0), components=[comp], children=kids)


# --- sceneries ---------------------------------------------------------------------------------

THEMES = [
    # name, prop maker, accent materials
    ("Harbour", "lighthouse"), ("Forest", "tree"), ("Desert", "cactus"), ("Candy", "lollipop"),
    ("Winter", "snowman"), ("Tropic", "palm"), ("Christmas", "gift"), ("Space", "planet"), ("Farm", "barn"),
    ("Night", "tower"), ("Marble", "column"), ("Steel", "turbine"),
]


def prop(kind, t, pos, rng):
    a, b, c = "T%dA" % t, "T%dB" % t, "T%dC" % t
    x, z = pos
    parts = {
        "lighthouse": [("Cylinder", (0, 2, 0), (1.2, 2, 1.2), a), ("Cylinder", (0, 2.6, 0), (1.25, 0.3, 1.25), b),
                       ("Cone", (0, 4.6, 0), (1.3, 1, 1.3), c)],
        "tree": [("Cylinder", (0, 0.8, 0), (0.4, 0.8, 0.4), b), ("Cone", (0, 2.4, 0), (2.2, 2.4, 2.2), a),
                 ("Cone", (0, 3.6, 0), (1.6, 1.8, 1.6), a)],
        "cactus": [("Capsule", (0, 1.6, 0), (0.9, 1.6, 0.9), a), ("Capsule", (0.7, 1.8, 0), (0.45, 0.6, 0.45), a),
                   ("Pyramid", (2, 0.8, 1), (2.4, 1.6, 2.4), c)],
        "lollipop": [("Cylinder", (0, 1.2, 0), (0.2, 1.2, 0.2), c), ("Sphere", (0, 3, 0), (2, 2, 0.5), a),
                     ("Torus", (0, 3, 0), (2.4, 2.4, 2.4), b)],
        "snowman": [("Sphere", (0, 0.8, 0), (1.6, 1.6, 1.6), a), ("Sphere", (0, 2, 0), (1.1, 1.1, 1.1), a),
                    ("Cone", (0, 2.1, 0.55), (0.2, 0.5, 0.2), c), ("Cylinder", (0, 2.75, 0), (0.7, 0.3, 0.7), b)],
        "palm": [("Capsule", (0, 1.8, 0), (0.45, 1.8, 0.45), b), ("Sphere", (0, 3.9, 0), (3, 0.5, 1), a),
                 ("Sphere", (0, 3.9, 0), (1, 0.5, 3), a), ("Sphere", (0.3, 3.5, 0.3), (0.5, 0.5, 0.5), c)],
        "gift": [("RoundedBox", (0, 0.9, 0), (1.8, 1.8, 1.8), a), ("RoundedBox", (0, 0.9, 0), (1.9, 1.85, 0.35), b),
                 ("Torus", (0, 1.9, 0), (1.2, 1.2, 1.2), b), ("Cone", (2.2, 1.6, 0), (1.4, 1.6, 1.4), c)],
        "planet": [("Sphere", (0, 4, 0), (2.6, 2.6, 2.6), a), ("Torus", (0, 4, 0), (6, 1.2, 6), b),
                   ("Star", (2.5, 6.5, 0), (1, 1, 1), c)],
        "barn": [("RoundedBox", (0, 1.2, 0), (2.6, 2.4, 3), a), ("Pyramid", (0, 3, 0), (3, 1.4, 3.2), b),
                 ("Cylinder", (2.4, 1.6, 0), (1, 1.6, 1), c)],
        "tower": [("RoundedBox", (0, 3, 0), (1.6, 6, 1.6), a), ("RoundedBox", (0, 6.2, 0), (1.2, 0.4, 1.2), c),
                  ("Sphere", (0, 6.6, 0), (0.5, 0.5, 0.5), b)],
        "column": [("Cylinder", (0, 2.2, 0), (0.9, 2.2, 0.9), a), ("RoundedBox", (0, 4.5, 0), (1.5, 0.4, 1.5), b),
                   ("RoundedBox", (0, 0.2, 0), (1.5, 0.4, 1.5), b)],
        "turbine": [("Cylinder", (0, 3, 0), (0.4, 3, 0.4), a), ("RoundedBox", (0, 6, 0.3), (0.3, 4.5, 0.2), b),
                    ("Sphere", (0, 6, 0.3), (0.6, 0.6, 0.6), c)],
    }[kind]
    kids = [node("Part", pos_, scale=sc, components=[mesh(m, mat)]) for m, pos_, sc, mat in parts]
    return node("Prop", (x, 0, z), euler=(0, rng.uniform(0, 360), 0), children=kids)


def city_block(x, z, rng):
    """A row of buildings that all take the same model (the City component picks it)."""
    kids = []
    for k in range(3):
        h = rng.choice((2.0, 3.0, 4.5))
        kids.append(node("Building", (0, h / 2, k * 3.2 - 3.2), scale=(2.4, h, 2.6), components=[mesh("RoundedBox", "City")]))
    return node("City", (x, 0, z), components=[{"type": "City", "mshModel": ["RoundedBox", "Cylinder", "Cube",
                                                                            "Capsule", "Cone", "Pyramid", "IcoSphere"]}],
                children=kids)


def scenery(name, length, kind, t, half=2.5, width=130.0, x_shift=0.0, centre=lambda z: 0.0):
    import random
    rng = random.Random(name)
    span = length + margin(kind)
    ocean = node("Ocean", (x_shift, -0.8, length / 2 - (margin(kind) - 1.7) / 2 + 0.0), scale=(width / 10, 1, span / 10),
                 components=[mesh("Plane", "Ocean")])
    # the plane's z extent must be exactly span: centre it on the road's length
    ocean["position"][2] = round(length / 2 + (margin(kind) - 2 * margin(kind)) / 2 + margin(kind) / 2, 3)
    kids = [ocean]
    # Land along both sides in the theme's ground colour, broken by bays so the ocean shows through.
    z = -4.0
    while z < length:
        seg = rng.uniform(22, 34)
        for side in (-1, 1):
            inner = half + 1.2
            width = rng.uniform(10, 16)
            x = centre(z + seg / 2) + side * (inner + width / 2)
            kids.append(node("Land", (x, -0.55, z + seg / 2), scale=(width, 0.7, seg),
                             components=[mesh("RoundedBox", "T%dG" % t)]))
        z += seg + rng.uniform(5, 9)
    prop_kind = THEMES[t][1] if t is not None else "tree"
    z = 8.0
    while z < length - 6:
        for side in (-1, 1):
            x = centre(z) + side * (half + 5 + rng.uniform(0, 4))
            if rng.random() < 0.45:
                kids.append(city_block(x + side * 3, z, rng))
            else:
                kids.append(prop(prop_kind, t if t is not None else 1, (x, z), rng))
        z += rng.uniform(9, 14)
    # islands the road crosses, so the ocean is not empty
    kids.append(node("Island", (centre(length * 0.4) - half - 26, -0.9, length * 0.4), scale=(18, 1, 30),
                     components=[mesh("Sphere", "T%dC" % (t if t is not None else 1))]))
    kids.append(node("Island", (centre(length * 0.75) + half + 30, -0.9, length * 0.75), scale=(22, 1, 26),
                     components=[mesh("Sphere", "T%dC" % (t if t is not None else 1))]))
    return node(name, (0, 0, 0), children=kids)


def sceneries():
    out = {}
    for t, (tname, _) in enumerate(THEMES):
        out["Themes/%d" % t] = scenery("Theme_" + tname, NORMAL_LENGTH, "Level", t)
    out["Themes/Bonus0"] = scenery("Theme_Bonus", 100.0, "Bonus", 3)
    out["Themes/Bonus1"] = scenery("Theme_RewardBonus", 100.0, "Bonus", 6)
    out["Themes/Challenge"] = scenery("Theme_Challenge", 150.0, "Challenge", 7)
    out["Themes/Wide"] = scenery("Theme_Wide", 100.0, "Wide", 5, half=8.0)
    out["Themes/Curly0"] = scenery("Theme_CurlyRight", 220.0, "Curly", 1, width=160.0, x_shift=8.0,
                                   centre=curly_shift)
    out["Themes/Curly1"] = scenery("Theme_CurlyLeft", 220.0, "Curly", 4, width=160.0, x_shift=-8.0,
                                   centre=lambda z: -curly_shift(z))
    return out


# --- pickups and the spawners' ball -------------------------------------------------------------

def pickups():
    key = node("Key", (0, 0.9, 0), scale=(0.6, 0.6, 0.6),
               components=[{"type": "Key", "light": "@Light", "particle": "@Glow"}, box((1.6, 2, 1.6), trigger=True),
                           mesh("Torus", "Star"), {"type": "AudioSource"}],
               children=[node("Bit", (0, -0.75, 0), scale=(0.25, 0.6, 0.2), components=[mesh("RoundedBox", "Star")]),
                         node("Light", (0, 0, 0), scale=(1.6, 1.6, 1.6), components=[mesh("Sphere", "KeyGlow")]),
                         node("Glow", (0, 0, 0), components=[{"type": "ParticleSystem", "preset": "Sparkle"}])])
    fruit_models = [("Apple", "Sphere", "FruitApple"), ("Orange", "Sphere", "FruitOrange"),
                    ("Pine", "Capsule", "FruitPine")]
    fruit = node("Fruit", (0, 0, 0),
                 components=[{"type": "Fruit", "light": "@Light", "particle": "@Glow",
                              "fruits": ["@Model/" + n for n, _, _ in fruit_models]},
                             box((1.6, 2, 1.6), trigger=True, center=(0, 1, 0)), {"type": "AudioSource"}],
                 children=[node("Model", (0, 0.8, 0), children=[
                     node(n, (0, 0, 0), scale=(0.7, 0.7, 0.7), active=False, components=[mesh(m, mat)])
                     for n, m, mat in fruit_models]),
                     node("Light", (0, 0.8, 0), scale=(1.3, 1.3, 1.3), components=[mesh("Sphere", "KeyGlow")]),
                     node("Glow", (0, 0.8, 0), components=[{"type": "ParticleSystem", "preset": "Sparkle"}])])
    ball = o.ball({"x": 0, "z": 0}, "Sphere")
    shattered = node("Shattered", (0, 0, 0), components=[
        {"type": "ShatteredBall"},
        {"type": "ParticleSystem", "preset": "Burst", "playOnAwake": True, "burstCount": 14, "look": "Flake",
         "speed": [1.5, 3.5], "size": [0.08, 0.16], "gravity": 9, "coneAngle": 70, "lifetime": [0.6, 1.1],
         "colors": ["#FFFFFF", "#FFE14D", "#FF5E7A", "#4DC3FF"]}])
    return {"Pickups/Key": key, "Pickups/Fruit": fruit, "Pickups/Ball": ball, "Pickups/Shattered": shattered}
