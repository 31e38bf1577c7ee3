"""The ramp ending: a curved launch ramp after the last gate, a landing hill carrying the runway of
39 prize markers, the run-out with its barriers, and the marker template (Endings/RampClaim).

The throw itself is fixed (an impulse of 900 up and 800..3150 forward on a body of mass 50 with drag
0.6), so the shape here decides where each power lands. Drag caps a throw's reach at about 1/0.6 of
its forward speed; a runway on a downhill slope gives far throws a longer flight and packs the
markers closer along the ground, so across the power range the sweeper reaches every value band
(the table a headless sweep prints: endings_tests --gtest_filter='Ramp.EveryPower*')."""
import math

from objects import node, mesh, box, marker

# Along the level's z; heights are the road's surface unless said.
CLIMB_START = 158.0      # the climb's path begins here; the "RampStart" marker stands 2 further, so the
                         # sweeper meets it well after "GoToRamp" (never in the same physics step)
LIP_Z = 208.0            # the top of the ramp, where the sweeper is thrown
LIP_ANGLE = 30.0         # upward angle of the ramp's lip, degrees
TABLE_DROP = 3.0         # the flat between the lip and the runway lies this far below the launch
RUNWAY_Z = 226.0         # marker 0
SLOPE = 0.7              # the runway's fall per unit of z
SPACING = 2.25           # between markers, along the runway
CLAIMS = 39
# The hill ends at the sea's level 2 past the last marker; the launch is TABLE_DROP above its top,
# with the sweeper's body riding 0.3 above the surface.
HILL_RUN = (CLAIMS - 1) * SPACING / math.sqrt(1 + SLOPE * SLOPE) + SPACING / 2 + 2.0
LAUNCH_Y = round(SLOPE * HILL_RUN + TABLE_DROP + 0.3, 3)
OUTRUN_END = 314.0       # the next level begins at 310.3 (its road 4 earlier)
HALF = 2.5               # half the road's width


def climb_height(z):
    """Surface height of the climb at z: a cubic from the flat road to the lip's angle."""
    length = LIP_Z - CLIMB_START
    t = min(1.0, max(0.0, (z - CLIMB_START) / length))
    rise = LAUNCH_Y - 0.3
    m1 = math.tan(math.radians(LIP_ANGLE)) * length
    return (3 * t * t - 2 * t ** 3) * rise + (t ** 3 - t * t) * m1


def table_y():
    return LAUNCH_Y - 0.3 - TABLE_DROP


def runway_y(z):
    """Surface height of the landing hill at z (the flat table before it)."""
    return table_y() - SLOPE * max(0.0, z - (RUNWAY_Z - SPACING / 2))


def bottom_z():
    return (RUNWAY_Z - SPACING / 2) + table_y() / SLOPE


def path_points():
    """The climb in the level's space, from where the sweeper meets "RampStart" to the lip."""
    z0, n = CLIMB_START, 24
    return [[0.0, round(climb_height(z0 + (LIP_Z - z0) * i / n) + 0.3, 3), round(z0 + (LIP_Z - z0) * i / n, 3)]
            for i in range(n + 1)]


def slab(name, z0, y0, z1, y1, material, half=HALF, thick=0.5, collider=True, tag="Road", physic=None):
    """A board from (z0, y0) to (z1, y1) whose top face is that line."""
    dz, dy = z1 - z0, y1 - y0
    length = math.hypot(dz, dy)
    pitch = -math.degrees(math.atan2(dy, dz))
    nx, ny = math.sin(math.radians(-pitch)), math.cos(math.radians(-pitch))
    cy, cz = (y0 + y1) / 2 - ny * thick / 2, (z0 + z1) / 2 + nx * thick / 2
    comps = [mesh("Cube", material)]
    if collider:
        comps.insert(0, dict(box(), material=physic) if physic else box())
    return node(name, (0, cy, cz), tag=tag, euler=(pitch, 0, 0), scale=(2 * half, thick, length + 0.05),
                components=comps)


def ramp_pieces():
    kids = []
    zs = [CLIMB_START + (LIP_Z - CLIMB_START) * i / 16 for i in range(17)]
    for i, (a, b) in enumerate(zip(zs, zs[1:])):
        kids.append(slab("Climb%d" % i, a, climb_height(a), b, climb_height(b), "RampDeck"))
        for side in (-1, 1):
            rail = slab("Rail", a, climb_height(a) + 0.5, b, climb_height(b) + 0.5, "RampRail", half=0.15,
                        thick=0.6, collider=False, tag=None)
            rail["position"][0] = side * (HALF + 0.15)
            kids.append(rail)
    # The tower under the lip and the table the short throws land on.
    top = table_y()
    kids.append(node("Tower", (0, (top - 0.8) / 2, (LIP_Z + RUNWAY_Z) / 2 - 6), scale=(2 * HALF + 1.2, top + 0.8, 34),
                     components=[mesh("RoundedBox", "RampTower")]))
    kids.append(slab("Table", LIP_Z - 1, top, RUNWAY_Z - SPACING / 2, top, "RampDeck", physic=RUNWAY_FEEL))
    for k in range(5):
        z = CLIMB_START + 8 + k * 8
        top = climb_height(z - 0.6) - 0.7  # under the deck over the pillar's whole depth
        kids.append(node("Pillar", (0, (top - 0.8) / 2, z), scale=(2.4, max(0.2, top + 0.8), 1.2),
                         components=[mesh("RoundedBox", "RampTower")]))
    return kids


RUNWAY_FEEL = {"friction": 0.7, "bounciness": 0.0, "frictionCombine": "Maximum", "bounceCombine": "Minimum"}


def runway():
    z0 = RUNWAY_Z - SPACING / 2
    zb = bottom_z()
    kids = [slab("Hill", z0, table_y(), zb, 0.0, "Runway", physic=RUNWAY_FEEL)]
    for side in (-1, 1):
        rail = slab("HillRail", z0, table_y() + 0.5, zb, 0.5, "RampRail", half=0.15, thick=0.6, collider=False,
                    tag=None)
        rail["position"][0] = side * (HALF + 0.15)
        kids.append(rail)
    kids.append(slab("Outrun", zb, 0.0, OUTRUN_END, 0.0, "Runway", physic=RUNWAY_FEEL))
    # Marker 0 sits on the hill's top edge; the group leans with the hill so markers follow it.
    pitch = math.degrees(math.atan(SLOPE))
    claims = node("Claims", (0, runway_y(RUNWAY_Z), RUNWAY_Z), euler=(pitch, 0, 0))
    # Flags along the hill that fold away once the prize is claimed.
    flags = []
    for k in range(0, CLAIMS, 4):
        z = RUNWAY_Z + k * SPACING / math.sqrt(1 + SLOPE * SLOPE)
        for side in (-1, 1):
            flags.append(node("Flag", (side * (HALF + 0.6), runway_y(z) + 0.9, z), children=[
                node("Pole", (0, 0, 0), scale=(0.08, 0.9, 0.08), components=[mesh("Cylinder", "RampRail")]),
                node("Cloth", (side * -0.3, 0.6, 0), scale=(0.6, 0.4, 0.05), components=[mesh("Cube", "Claim%d" % (k * 4 // CLAIMS))])]))
    return kids + [claims, node("Items", (0, 0, 0), children=flags)]


def ramp_ending(z0, length, half=2.5):
    """The launch ramp and its runway; the RampEnding component drives it."""
    kids = [marker("GoToRamp", z0 + 1), marker("RampStart", CLIMB_START + 2, size=(6, 3, 1)),
            dict(marker("RampEnd", LIP_Z + 1.0, size=(6, 4, 1)), position=[0.0, LAUNCH_Y + 0.5, LIP_Z + 1.0])]
    kids += ramp_pieces()
    kids += runway()
    zb = bottom_z()
    bar_z = zb + 4
    for i, side in enumerate((-1, 1)):
        kids.append(node("RampBarrier%d" % (i + 1), (side * HALF, 0.7, bar_z), euler=(90, -90, -90),
                         scale=(0.18, HALF, 0.18), components=[mesh("Cylinder", "Barrier")]))
        kids.append(node("BarrierPost", (side * (HALF + 0.1), 0.5, bar_z), scale=(0.3, 1.0, 0.3),
                         components=[mesh("RoundedBox", "RampRail")]))
    sea_len = OUTRUN_END + 8 - 190
    kids.append(node("RampSea", (0, -0.8, 190 + sea_len / 2), scale=(13, 1, sea_len / 10),
                     components=[mesh("Plane", "Ocean")]))
    # The landing burst plays at the sweeper, right under the camera: small flakes, so the prize label
    # above it stays readable.
    kids.append(node("RampEffect", (0, 0, 0), active=False, components=[
        {"type": "ParticleSystem", "preset": "Confetti", "playOnAwake": False, "burstCount": 40,
         "rateOverTime": 0, "size": [0.08, 0.14]}]))
    kids.append(node("PrizeLabel", (0, table_y() + 3, RUNWAY_Z), active=False, components=[
        {"type": "TextLabel3D", "text": " + 0", "size": 1.3, "color": "#FFE14D", "outline": 5,
         "outlineColor": "#20203A", "billboard": True}],
        children=[node("LabelConfetti", (0, -1.2, 1.5), components=[
            {"type": "ParticleSystem", "preset": "Confetti", "playOnAwake": False, "burstCount": 60}])]))
    kids.append(node("Praise", (0, LAUNCH_Y + 5, LIP_Z + 14), scale=(0, 0, 0), children=[
        node("Word", (0, 0, 0), components=[{"type": "TextLabel3D", "text": "AMAZING", "size": 2.0, "color": "#FF5E7A",
                                             "outline": 5, "outlineColor": "#FFFFFF", "billboard": True}])]))
    ending = {"type": "RampEnding", "pathCreator": {"points": path_points()}, "level": "",
              "lyrEffect": "RampEffect", "label": "PrizeLabel", "labelConfetti": "PrizeLabel/LabelConfetti",
              "barriers": ["RampBarrier1", "RampBarrier2"], "items": "Items", "lyrClaimItems": "Claims",
              "preClaimItem": "Endings/RampClaim", "lblWarning": "Praise/Word", "lyrWarning": "Praise",
              "mrOcean": "RampSea"}
    kids.append(node("RampEnding", (0, 0, 0), components=[ending]))
    return kids


def claim_template():
    return node("RampClaim", (0, 0, 0), tag="RampClaim", components=[
        {"type": "RampClaim", "label": "Label", "materials": ["Claim0", "Claim1", "Claim2", "Claim3"],
         "meshRenderer": "Tile"},
        box((2 * HALF, 1.6, SPACING), trigger=True, center=(0, 0.7, 0))],
        children=[node("Tile", (0, 0.03, 0), scale=(2 * HALF - 0.3, 0.06, SPACING - 0.15),
                       components=[mesh("Cube", "Claim0")]),
                  node("Label", (0, 0.08, 0), euler=(90, 0, 0), components=[
                      {"type": "TextLabel3D", "text": "0", "size": 1.1, "color": "#FFFFFF", "outline": 3,
                       "outlineColor": "#20203A", "billboard": False}])])


def files():
    return {"Endings/RampClaim": claim_template()}


def materials():
    return {
        "Claim0": {"color": "#4DC3FF"}, "Claim1": {"color": "#2EC46E"}, "Claim2": {"color": "#FFB020"},
        "Claim3": {"color": "#FF4D6A", "emission": 0.25},
        "Runway": {"color": "#F4F1EA"}, "RampDeck": {"color": "#3C6FD8"}, "RampRail": {"color": "#FFFFFF"},
        "RampTower": {"color": "#2A3A66"},
    }
