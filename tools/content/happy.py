"""The prize drive that ends a normal level by default: a straight run past 39 prize tiles in three
lanes, its own sea beyond the scenery's, the barriers at its end and the claim's effects."""
import objects as o
from objects import node, mesh, box

EXTRA_LENGTH = 48.8      # the ending lengthens its level by this much when it starts
ROW = 2.1                # lanes and rows of markers, in the ending's own units
ROWS = 39
LANE_SCALE = 0.8         # the ending's horizontal scale: lanes at +-1.68, the sweeper's limit 1.6
FIRST_ROW = 2.6          # first marker row after the ending's start
SEA_FROM = 200.85        # where the scenery's ocean of a normal level ends

# Tile colours by value band (below 200, 200s, 300s, 400 and more), as built and when won.
BANDS = [("#4DC3FF", "#B8ECFF"), ("#5EDB6A", "#C8FFB8"), ("#C77DFF", "#F0D2FF"), ("#FFC233", "#FFF1A8")]


def materials():
    m = {}
    for i, (base, lit) in enumerate(BANDS):
        m["Prize%d" % i] = {"color": base}
        m["PrizeOn%d" % i] = {"color": lit, "emission": 0.6}
    m["PrizeFlag"] = {"color": "#FF5E7A"}
    m["PrizePost"] = {"color": "#FFFFFF"}
    return m


def claim_item():
    """The marker prototype; the ending copies it 39 times and places each copy in a lane."""
    top = 1.11   # the ending places markers 1.11 below the road; the tile sits on the road
    return node("ClaimItem", (0, -top, 0), tag="RampClaim", active=False, components=[
        {"type": "HappyClaim", "label": "@Label", "meshRenderer": "@Tile",
         "materials": ["Prize%d" % i for i in range(4)], "onMaterials": ["PrizeOn%d" % i for i in range(4)]},
        box((1.0, 2.0, 1.5), trigger=True, center=(0, top + 0.9, 0))], children=[
        node("Tile", (0, top + 0.03, 0), scale=(1.8, 0.08, 1.7), components=[mesh("RoundedBox", "Prize0")]),
        node("Label", (0, top + 0.09, 0), euler=(90, 0, 0), scale=(1 / LANE_SCALE, 1, 1), components=[
            {"type": "TextLabel3D", "text": "0", "size": 0.62, "color": "#FFFFFF", "outline": 3,
             "outlineColor": "#20203A", "billboard": False}]),
    ])


def ending(z0, end_z, half=2.5):
    """Markers for LevelIntro and the drive, then the drive itself; `end_z` is where the next road begins."""
    kids = [o.marker("GoToRamp", z0 + 0.6), o.marker("HappyStart", z0 + 1.8)]
    drive = node("HappyEnding", (0, 0, z0), scale=(LANE_SCALE, 1, 1), components=[
        {"type": "HappyEnding", "level": "", "lyrEffect": "HappyEffect", "label": "HappyLabel",
         "labelConfetti": "HappyConfetti", "barriers": ["HappyBarriers/Barrier1", "HappyBarriers/Barrier2"],
         "items": "HappyEnding/Prizes", "lyrClaimItems": "HappyEnding/Prizes",
         "preClaimItem": "HappyEnding/ClaimItem", "mrOcean": "HappySea"}],
        children=[node("Prizes", (0, 0, FIRST_ROW)), claim_item()])
    kids.append(drive)
    sea_to = 200.0 + EXTRA_LENGTH - 0.85   # the next level's ocean starts here
    kids.append(node("HappySea", (0, -0.82, round((SEA_FROM + sea_to) / 2, 3)),
                     scale=(13, 1, round((sea_to - SEA_FROM) / 10, 3)), components=[mesh("Plane", "Ocean")]))
    # Two booms across the road at the end of the run, hinged at the road's edges; the ending swings
    # them up and outwards (to Euler (150, -90, -90) and (30, -90, -90)) as the sweeper leaves.
    def boom(name, x, pitch):
        return node(name, (x, 0.7, 0), euler=(pitch, -90, -90), children=[
            node("Bar", (0, 0, -half / 2), euler=(90, 0, 0), scale=(0.18, half / 2, 0.18),
                 components=[mesh("Cylinder", "Barrier")])])
    kids.append(node("HappyBarriers", (0, 0, end_z - 0.4), children=[
        boom("Barrier1", -half, 0), boom("Barrier2", half, 180)]))
    # Flags along both sides of the run.
    z = z0 + 6
    while z < end_z - 2:
        for side in (-1, 1):
            kids.append(node("Flag", (side * (half + 0.9), 0, z), children=[
                node("Post", (0, 0.9, 0), scale=(0.1, 0.9, 0.1), components=[mesh("Cylinder", "PrizePost")]),
                node("Cloth", (side * -0.25, 1.55, 0), scale=(0.5, 0.32, 0.04),
                     components=[mesh("RoundedBox", "PrizeFlag")])]))
        z += 8.0
    kids.append(node("HappyLabel", (0, 3.2, z0 + 10), active=False, components=[
        {"type": "TextLabel3D", "text": " + 0", "size": 1.0, "color": "#FFE14D", "outline": 4,
         "outlineColor": "#20203A", "billboard": True}]))
    kids.append(node("HappyConfetti", (0, 3, z0 + 10), components=[
        {"type": "ParticleSystem", "preset": "Confetti", "playOnAwake": False, "burstCount": 45,
         "rateOverTime": 0, "size": [0.1, 0.18]}]))
    kids.append(node("HappyEffect", (0, 0.3, z0 + 10), components=[
        {"type": "ParticleSystem", "preset": "Burst", "playOnAwake": False, "burstCount": 30, "look": "Star",
         "speed": [2, 5], "size": [0.15, 0.3], "gravity": 4, "coneAngle": 60, "lifetime": [0.6, 1.2],
         "colors": ["#FFE14D", "#FFFFFF", "#FFB020"]}]))
    return kids
