#!/usr/bin/env python3
"""Writes the sweeper models, their body animations, skins and trail effects, the hero figures and
the gate's tray animation into assets/ in the engine's data-file form.

Every model is a U-shaped open scoop: a blade across the back that pushes the load (the front
blocker of the body), two side walls and a cab behind the blade. Models sit at a base scale of
0.4, so a body scaled above 0.45 reads as enlarged. Sizes below are in world units relative to the
sweeper's origin and are divided by the base scale when written.

  tools/sweepers/generate.py          write the files
  tools/sweepers/generate.py --check  fail when the committed files differ from what it writes
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
BASE = 0.4
# Scoop walls: slippery and dead, so a carried load slides along them instead of climbing out.
SCOOP = {"friction": 0.05, "bounciness": 0.0, "frictionCombine": "Minimum", "bounceCombine": "Minimum"}

WALL = 0.3         # side wall thickness
WALL_RISE = 0.45   # every model's walls stand this much above its nominal height: two layers of balls
WALL_REACH = 0.4   # and reach this much further ahead, so the front of the load turns with the scoop
BLADE = 0.4        # blade thickness
BLADE_RISE = 0.25  # blade height above the walls
# The walls' and blade's colliders stand this much above what they show: a load heaped above the
# walls (a Curly level carries three stages' balls to its one gate) stays in when the scoop turns
# and when the player steers it across the road.
LOAD_GUARD = 1.0
# Model shapes: scoop width, wall length, wall height, cab look, accent colour.
MODELS = [
    dict(width=2.0, depth=1.8, height=0.5, cab="RoundedBox", accent="#FFFFFF"),  # 0 basic
    dict(width=2.4, depth=1.6, height=0.5, cab="RoundedBox", accent="#FFE14D"),  # 1 wide (start power-up)
    dict(width=1.8, depth=2.4, height=0.5, cab="RoundedBox", accent="#7CF0FF"),  # 2 long (start power-up)
    dict(width=1.6, depth=1.4, height=0.55, cab="Capsule", accent="#FF7AB6"),
    dict(width=1.6, depth=1.4, height=0.45, cab="Sphere", accent="#9DFF6B"),
    dict(width=1.7, depth=1.3, height=0.6, cab="Cube", accent="#FFB020"),
    dict(width=1.6, depth=1.5, height=0.5, cab="Cylinder", accent="#B28CFF"),
    dict(width=1.7, depth=1.4, height=0.55, cab="IcoSphere", accent="#FF5A5A"),
    dict(width=1.6, depth=1.6, height=0.5, cab="RoundedBox", accent="#4DD2FF"),
    dict(width=1.8, depth=1.4, height=0.5, cab="Capsule", accent="#FFFFFF"),
    dict(width=1.7, depth=1.5, height=0.6, cab="Cone", accent="#FFD24D"),
]

# Skin textures 0..7 and the one of skin 22: two colours and a pattern each.
SKIN_TEXTURES = [
    ("Stripes", "#FF5A5A", "#FFFFFF", 8), ("Stripes", "#3C8CFF", "#FFE14D", 6), ("Checker", "#222233", "#FFFFFF", 8),
    ("Checker", "#FF7AB6", "#FFFFFF", 6), ("Stripes", "#2EC46E", "#E8FFB0", 10), ("Checker", "#FFB020", "#7A3CFF", 4),
    ("Stripes", "#7A3CFF", "#4DD2FF", 4), ("Checker", "#FF3C3C", "#FFE14D", 10), ("Stripes", "#FFFFFF", "#222233", 12),
]

# Decorations of skins 18..26: small animal features on the cab.
BESTS = [
    ("ears", "Cone", "#F5F5F5"), ("ears", "Sphere", "#FF9CC2"), ("horns", "Cone", "#FFE9B0"),
    ("ears", "Sphere", "#8B5A2B"), ("crest", "Cone", "#FF5A2B"), ("ears", "Capsule", "#FFFFFF"),
    ("horns", "Cone", "#FFD24D"), ("crest", "Star", "#FFE14D"), ("ears", "Cone", "#222233"),
]

# Trail effects: particle colours behind the scoop.
EFFECTS = [
    (["#FFE14D", "#FFB020"], "Star"), (["#FF7AB6", "#FFFFFF"], "Soft"), (["#4DD2FF", "#FFFFFF"], "Soft"),
    (["#9DFF6B", "#2EC46E"], "Flake"), (["#FF5A5A", "#FFB020"], "Soft"), (["#B28CFF", "#7CF0FF"], "Star"),
    (["#FFFFFF"], "Flake"), (["#FF3C3C", "#FFE14D", "#3C8CFF", "#2EC46E"], "Flake"),
]

HEROES = {
    "Cow": dict(body="#F5F5F5", head="#F5F5F5", snout="#FFB6C8", ears="#222233", ear="Sphere", extra="horns"),
    "Pig": dict(body="#FFB6C8", head="#FFB6C8", snout="#FF8FB0", ears="#FF8FB0", ear="Cone", extra=None),
    "Monkey": dict(body="#8B5A2B", head="#8B5A2B", snout="#F2C79A", ears="#F2C79A", ear="Sphere", extra=None),
    "Lion": dict(body="#FFB43C", head="#FFB43C", snout="#FFE1A0", ears="#FFB43C", ear="Sphere", extra="mane"),
    "Zebra": dict(body="#FFFFFF", head="#FFFFFF", snout="#333344", ears="#333344", ear="Cone", extra="stripes"),
    "Rabbit": dict(body="#EDEDED", head="#EDEDED", snout="#FFB6C8", ears="#EDEDED", ear="Capsule", extra=None),
}


def loc(v):
    return [round(x / BASE, 4) for x in v]


def part(name, pos, size, mesh="RoundedBox", material=None, collider=True, euler=None, active=True, rise=0.0):
    """A box of the model; `rise` lifts its collider's top that far above what it shows."""
    node = {"name": name, "position": loc(pos), "scale": loc(size), "components": []}
    if euler:
        node["euler"] = euler
    if collider:
        box = {"type": "BoxCollider", "material": SCOOP}
        if rise:
            box["size"] = [1, round(1 + rise / size[1], 4), 1]
            box["center"] = [0, round(rise / size[1] / 2, 4), 0]
        node["components"].append(box)
    if material:
        node["components"].append({"type": "MeshRenderer", "mesh": mesh, "material": material})
    if not active:
        node["active"] = False
    return node


def sweeper(n, m):
    w, d, h = m["width"], m["depth"] + WALL_REACH, m["height"] + WALL_RISE
    y = -0.3 + h / 2  # walls stand on the road
    accent = {"base": "SweeperTrim", "color": m["accent"]}
    # The blade stands a little higher than the walls so a heaped load cannot spill back over it.
    # Walls and blade are thick enough that the fastest slide or drive (0.2 and 0.3 a physics step)
    # never carries them past a ball's centre within one step: a thin wall overtakes it and the ball
    # is pushed out on the far side.
    bh = h + BLADE_RISE
    lift = max(0.0, bh - 0.6)  # the blade's top (bh - 0.3) over the cab's plain top (0.35), and a little
    walls = [
        part("Blade", (0, -0.5 + (bh + 0.2) / 2, -0.04 - BLADE / 2), (w, bh + 0.2, BLADE), material="SweeperNormal",
             rise=LOAD_GUARD),
        part("WallL", (-(w / 2 - WALL / 2), y, d / 2 - 0.15), (WALL, h, d), material="SweeperNormal", rise=LOAD_GUARD),
        part("WallR", (w / 2 - WALL / 2, y, d / 2 - 0.15), (WALL, h, d), material="SweeperNormal", rise=LOAD_GUARD),
        # The cab stands as tall as the blade so its lamp, decorations and hero show over it.
        part("Cab", (0, 0.05 + lift / 2, -0.5), (w * 0.8, 0.6 + lift, 0.7), mesh=m["cab"], material="SweeperNormal"),
        part("TrimL", (-(w / 2 - WALL / 2), y + h / 2 + 0.02, d / 2 - 0.15), (WALL + 0.04, 0.05, d),
             collider=False, material=accent),
        part("TrimR", (w / 2 - WALL / 2, y + h / 2 + 0.02, d / 2 - 0.15), (WALL + 0.04, 0.05, d),
             collider=False, material=accent),
        part("Light", (0, 0.4 + lift, -0.5), (0.16, 0.1, 0.16), mesh="Sphere", collider=False, material="SweeperLamp"),
    ]
    # Power-up parts, shown by the body animator.
    reach = w / 2 + 0.25
    powerups = [
        {"name": "Blade", "active": False, "children": [
            part("BladeBar", (0, y, -0.02), (w + 0.5, h * 0.8, 0.1), material="SweeperBlade"),
            part("SawL", (-(w / 2 + 0.22), y, 0.3), (0.5, 0.06, 0.5), mesh="Star", collider=False,
                 material="SweeperBlade"),
            part("SawR", (w / 2 + 0.22, y, 0.3), (0.5, 0.06, 0.5), mesh="Star", collider=False,
                 material="SweeperBlade")]},
        {"name": "Blade2x", "active": False, "children": [
            part("Bar", (0, y, -0.02), (w + 1.0, h * 0.8, 0.1), material="SweeperBlade"),
            part("WingL", (-(w / 2 + 0.45), y, 0.45), (0.06, h * 0.8, 0.9), material="SweeperBlade"),
            part("WingR", (w / 2 + 0.45, y, 0.45), (0.06, h * 0.8, 0.9), material="SweeperBlade")]},
        {"name": "Arm", "active": False, "children": [
            part("ArmL", (-reach, y, d - 0.1), (0.08, h * 0.8, 0.8), euler=[0, 30, 0], material=accent),
            part("ArmR", (reach, y, d - 0.1), (0.08, h * 0.8, 0.8), euler=[0, -30, 0], material=accent)]},
        {"name": "Magnet", "active": False, "children": [
            part("Horseshoe", (0, 0.55, -0.45), (0.5, 0.5, 0.12), mesh="Torus", collider=False,
                 material="SweeperMagnet", euler=[90, 0, 0])]},
        {"name": "Glow", "active": False, "components": [
            {"type": "ParticleSystem", "preset": "Sparkle", "loop": True, "rateOverTime": 12,
             "colors": ["#FFE14D", "#FFFFFF"]}]},
    ]
    bests = []
    for i, (kind, mesh, colour) in enumerate(BESTS):
        mat = {"base": "SweeperTrim", "color": colour}
        if kind == "ears":
            kids = [part("L", (-0.25, 0.42 + lift, -0.5), (0.18, 0.22, 0.1), mesh=mesh, collider=False, material=mat),
                    part("R", (0.25, 0.42 + lift, -0.5), (0.18, 0.22, 0.1), mesh=mesh, collider=False, material=mat)]
        elif kind == "horns":
            kids = [part("L", (-0.22, 0.45 + lift, -0.5), (0.1, 0.28, 0.1), mesh=mesh, collider=False, material=mat,
                         euler=[0, 0, 25]),
                    part("R", (0.22, 0.45 + lift, -0.5), (0.1, 0.28, 0.1), mesh=mesh, collider=False, material=mat,
                         euler=[0, 0, -25])]
        else:
            kids = [part("C", (0, 0.48 + lift, -0.5), (0.3, 0.3, 0.08), mesh=mesh, collider=False, material=mat)]
        bests.append({"name": "Best%d" % i, "active": False, "children": kids})
    effects = []
    for i, (colours, look) in enumerate(EFFECTS):
        effects.append({"name": "Effect%d" % i, "position": loc((0, -0.2, -0.9)), "active": False,
                        "components": [{"type": "ParticleSystem", "preset": "Trail", "colors": colours,
                                        "look": look}]})
    lamp = {"name": "Headlight", "position": loc((0, 0.1, 2.2)), "euler": [90, 0, 0], "scale": loc((1.6, 3.2, 0.5)),
            "active": False, "components": [{"type": "MeshRenderer", "mesh": "Cone", "material": "SweeperBeam"}]}
    label = {"name": "SizeUp", "position": loc((0, 1.3, 0.4)), "active": False,
             "components": [{"type": "TextLabel3D", "text": "Size Up!", "size": 0.5 / BASE, "color": "#FFE14D",
                             "outline": 3, "outlineColor": "#20203A", "billboard": True}]}
    root = {
        "name": "Sweeper", "tag": "Sweeper", "scale": [BASE, BASE, BASE],
        "components": [
            {"type": "Sweeper", "id": n, "anim": "", "rb": "",
             "rndSweeper": ["Blade", "WallL", "WallR", "Cab"],
             "txtSkins": ["SweeperSkin%d" % i for i in range(9)],
             "mtrSkin": "SweeperSkin", "mtrNormal": "SweeperNormal", "headlight": "Headlight",
             "goBests": ["Bests/Best%d" % i for i in range(len(BESTS))], "lblSizeUp": "SizeUp",
             "lyrAnimal": "Animal", "preEffects": ["Effects/Effect%d" % i for i in range(len(EFFECTS))],
             "colliders": ["Blade", "WallL", "WallR", "Cab"], "goCollider": "RampCollider",
             "rampEffect": "RampEffect", "bcBlocker": "Blade", "splineFollower": ""},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "Animator", "controller": "Sweepers/Body"},
            {"type": "SplineFollower", "enabled": False, "applyRotation": True},
        ],
        "children": walls + [
            {"name": "PowerUps", "children": powerups},
            {"name": "Bests", "children": bests},
            {"name": "Effects", "children": effects},
            {"name": "Animal", "position": loc((0, 0.35 + lift, -0.5))},
            lamp, label,
            part("RampCollider", (0, -0.1, 0.4), (w, 0.4, d + 0.6), active=False),
            {"name": "RampEffect", "position": loc((0, 0, -0.7)), "active": False,
             "components": [{"type": "ParticleSystem", "preset": "Trail", "colors": ["#FFE14D", "#FF5A5A"]}]},
        ],
    }
    return root


def body_controller():
    parts = ["PowerUps/Blade", "PowerUps/Blade2x", "PowerUps/Arm", "PowerUps/Magnet", "PowerUps/Glow"]
    s0 = [BASE] * 3

    def show(only):
        return [{"path": p, "property": "active", "keys": [[0, 1.0 if p in only else 0.0]]} for p in parts]

    def grow(a, b):
        return [{"path": "", "property": "scale", "interp": "smooth",
                 "keys": [[0] + [a] * 3, [0.35] + [b] * 3]}]

    label = [{"path": "SizeUp", "property": "active", "keys": [[0, 1.0], [1.2, 0.0]]}]
    clips = [
        {"name": "Blade", "length": 0.2, "tracks": show({"PowerUps/Blade"})},
        {"name": "Blade2x", "length": 0.2, "tracks": show({"PowerUps/Blade2x"})},
        {"name": "Arm", "length": 0.2, "tracks": show({"PowerUps/Arm"})},
        {"name": "Magnet", "length": 0.2, "tracks": show({"PowerUps/Magnet"})},
        {"name": "PowerUp", "length": 0.2, "tracks": [{"path": "PowerUps/Glow", "property": "active",
                                                       "keys": [[0, 1.0]]}]},
        {"name": "Scale2x", "length": 0.35, "tracks": grow(BASE, 0.56)},
        {"name": "SizeUp1", "length": 1.2, "tracks": grow(BASE, 0.48) + label},
        {"name": "SizeUp2", "length": 1.2, "tracks": grow(0.48, 0.56) + label},
        {"name": "Reset", "length": 0.1, "tracks": show(set()) + [
            {"path": "", "property": "scale", "keys": [[0] + s0]}]},
    ]
    # Reset first: the magnet sets Reset and Magnet together and must end on Magnet.
    triggers = ["Reset", "Blade", "Blade2x", "Arm", "Magnet", "PowerUp", "Scale2x", "SizeUp1", "SizeUp2"]
    return {
        "parameters": [{"name": t, "type": "trigger"} for t in triggers],
        "defaultState": "Plain",
        "clips": clips,
        "anyState": [{"to": t, "conditions": [{"param": t}]} for t in triggers],
        "states": [{"name": "Plain"}] + [{"name": t, "clip": t} for t in triggers],
    }


def hero(name, h):
    def mat(c):
        return {"base": "HeroSkin", "color": c}

    kids = [
        {"name": "Body", "position": [0, 0.45, 0], "scale": [0.7, 0.8, 0.6],
         "components": [{"type": "MeshRenderer", "mesh": "Capsule", "material": mat(h["body"])}]},
        {"name": "Head", "position": [0, 1.15, 0.05], "scale": [0.7, 0.65, 0.65],
         "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": mat(h["head"])}]},
        {"name": "Snout", "position": [0, 1.05, 0.35], "scale": [0.38, 0.26, 0.2],
         "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": mat(h["snout"])}]},
        {"name": "EyeL", "position": [-0.15, 1.25, 0.3], "scale": [0.1, 0.12, 0.06],
         "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": "HeroEye"}]},
        {"name": "EyeR", "position": [0.15, 1.25, 0.3], "scale": [0.1, 0.12, 0.06],
         "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": "HeroEye"}]},
    ]
    tall = 0.5 if name == "Rabbit" else 0.22
    for side, x in (("L", -0.25), ("R", 0.25)):
        kids.append({"name": "Ear" + side, "position": [x, 1.45 + tall / 2 - 0.1, 0], "scale": [0.14, tall, 0.08],
                     "components": [{"type": "MeshRenderer", "mesh": h["ear"], "material": mat(h["ears"])}]})
    if h["extra"] == "horns":
        for side, x in (("L", -0.18), ("R", 0.18)):
            kids.append({"name": "Horn" + side, "position": [x, 1.5, 0], "scale": [0.08, 0.18, 0.08],
                         "components": [{"type": "MeshRenderer", "mesh": "Cone", "material": mat("#FFE9B0")}]})
    if h["extra"] == "mane":
        kids.append({"name": "Mane", "position": [0, 1.15, -0.05], "scale": [0.95, 0.95, 0.4],
                     "components": [{"type": "MeshRenderer", "mesh": "Star", "material": mat("#C8641E")}]})
    if h["extra"] == "stripes":
        for i, y in enumerate((0.3, 0.5, 0.7)):
            kids.append({"name": "Stripe%d" % i, "position": [0, y, 0], "scale": [0.72, 0.06, 0.62],
                         "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": mat("#333344")}]})
    return {"name": name, "scale": [0.9, 0.9, 0.9],
            "components": [{"type": "Animator", "controller": "Heroes/Hero"}],
            "children": [{"name": "Figure", "children": kids}]}


def hero_controller():
    def bob(length, height, lean, turn=0):
        keys_y = [[0, 0, 0, 0], [length / 2, 0, height, 0], [length, 0, 0, 0]]
        rot = [[0, lean, 0, 0], [length / 2, lean * 0.6, turn / 2, 0], [length, lean, turn, 0]]
        return [{"path": "Figure", "property": "position", "interp": "smooth", "keys": keys_y},
                {"path": "Figure", "property": "rotation", "interp": "linear", "keys": rot}]

    clips = [
        {"name": "Idle", "length": 1.6, "loop": True, "tracks": bob(1.6, 0.05, 0)},
        {"name": "Push", "length": 0.5, "loop": True, "tracks": bob(0.5, 0.08, 20)},
        {"name": "Dance", "length": 0.8, "loop": True, "tracks": bob(0.8, 0.35, 0, 360)},
    ]
    names = ["Idle", "Push", "Dance"]
    return {"parameters": [{"name": n, "type": "trigger"} for n in names], "defaultState": "Idle",
            "clips": clips, "anyState": [{"to": n, "conditions": [{"param": n}]} for n in names],
            "states": [{"name": n, "clip": n} for n in names]}


def gate_controller():
    # The tray rises from its rest (the pit's floor, as tools/content lays it) to the road's level, the
    # back wall sinks and the barriers swing open; the end moves the game on.
    return {
        "parameters": [{"name": "Tray", "type": "trigger"}],
        "defaultState": "Closed",
        "clips": [{"name": "Open", "length": 0.5, "tracks": [
            {"path": "Tray", "property": "position", "interp": "smooth", "keys": [[0, 0, -0.7, 2], [0.5, 0, -0.15, 2]]},
            # The back wall (its guard 3 over the road) sinks until the guard's top is at the road's level.
            {"path": "Back", "property": "position", "interp": "smooth", "keys": [[0, 0, -0.35, 4.3], [0.5, 0, -3.35, 4.3]]},
            {"path": "Barrier1", "property": "rotation", "keys": [[0, 90, -90, -90], [0.4, 150, -90, -90]]},
            {"path": "Barrier2", "property": "rotation", "keys": [[0, 90, -90, -90], [0.4, 30, -90, -90]]}],
            "events": [{"time": 0.5, "method": "OnDoorOpened"}]}],
        "states": [{"name": "Closed", "transitions": [{"to": "Open", "conditions": [{"param": "Tray"}]}]},
                   {"name": "Open", "clip": "Open", "transitions": [{"to": "Opened", "exitTime": 1}]},
                   {"name": "Opened"}],
    }


def looks():
    textures = {}
    for i, (kind, a, b, n) in enumerate(SKIN_TEXTURES):
        textures["SweeperSkin%d" % i] = {"kind": kind, "a": a, "b": b, "count": n}
    materials = {
        "SweeperNormal": {"color": "#FFB020"},
        "SweeperSkin": {"color": "#FFFFFF", "texture": "SweeperSkin0"},
        "SweeperTrim": {"color": "#FFFFFF"},
        "SweeperBlade": {"color": "#DDE3EE", "emission": 0.15},
        "SweeperMagnet": {"color": "#FF3C3C", "emission": 0.2},
        "SweeperLamp": {"color": "#FFF6B0", "unlit": True},
        "SweeperBeam": {"color": "#FFF6B040", "unlit": True},
        "HeroSkin": {"color": "#FFFFFF"},
        "HeroEye": {"color": "#20203A"},
        "Catcher": {"color": "#FFFFFF00"},
    }
    return {"textures": textures, "materials": materials}


def files():
    out = {"Sweepers/looks.json": looks(), "Sweepers/Body.json": body_controller(),
           "Heroes/Hero.json": hero_controller(), "Gates/Door.json": gate_controller()}
    for n, m in enumerate(MODELS):
        out["Sweepers/Sweeper%d.json" % n] = sweeper(n, m)
    for name, h in HEROES.items():
        out["Heroes/%s.json" % name] = hero(name, h)
    return out


def main():
    check = "--check" in sys.argv[1:]
    bad = []
    for rel, data in files().items():
        path = os.path.join(ASSETS, rel)
        text = json.dumps(data, indent=1) + "\n"
        if check:
            try:
                with open(path) as f:
                    if f.read() != text:
                        bad.append(rel)
            except OSError:
                bad.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    if bad:
        print("out of date (run tools/sweepers/generate.py): " + ", ".join(bad))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
