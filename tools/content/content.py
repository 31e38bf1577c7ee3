#!/usr/bin/env python3
"""Roadscoop content tool: writes the stage pieces, level templates, sceneries and the level's named
materials under assets/, and checks them.

    tools/content/content.py generate     # rewrite everything under assets/ from the patterns
    tools/content/content.py check        # validate what is committed (CI runs this)
    tools/content/content.py stats        # ball counts and goals per piece
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalog  # noqa: E402
import clips  # noqa: E402
import happy  # noqa: E402
import objects  # noqa: E402
import ramp  # noqa: E402
import scenes  # noqa: E402
import specials  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))

CHALLENGE_GOALS = [100, 60, 80, 200, 80, 100, 90, 60, 80, 100, 120, 120, 250, 50, 250, 100, 80, 140, 200, 300,
                   50, 60, 60, 60, 60, 60]
WIDE_GOALS = [100, 200, 100, 200, 100, 100, 100, 100, 100, 100]

# Component types the game registers for data files.
KNOWN = {"Ball", "Human", "Drone", "Blender", "Truck", "Moving", "City", "Enemy", "PowerUp", "Key", "Fruit",
         "Animal", "Door", "DoorPit", "Level", "MeshRenderer", "ParticleSystem", "TextLabel3D", "Rigidbody",
         "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Animator", "AudioSource", "SplineFollower",
         "ShatteredBall", "RampEnding", "RampClaim"} | {"HappyEnding", "HappyClaim"}


def hexc(r, g, b):
    return "#%02X%02X%02X" % (r, g, b)


# The land each theme stands on.
THEME_GROUND = [(246, 226, 170), (120, 200, 90), (240, 196, 120), (255, 182, 214), (245, 250, 255),
                (250, 228, 150), (236, 244, 250), (70, 50, 120), (150, 210, 80), (45, 45, 75),
                (232, 232, 238), (120, 128, 140)]

THEME_COLOURS = [
    ((255, 255, 255), (231, 76, 60), (248, 222, 160)),    # Harbour: white towers, red bands, sand
    ((46, 170, 90), (130, 84, 50), (110, 200, 110)),      # Forest
    ((80, 175, 80), (240, 200, 120), (236, 170, 90)),     # Desert
    ((255, 105, 180), (255, 230, 90), (180, 240, 255)),   # Candy
    ((250, 250, 255), (60, 60, 80), (255, 140, 40)),      # Winter
    ((40, 200, 120), (160, 110, 60), (255, 210, 90)),     # Tropic
    ((220, 30, 50), (255, 215, 0), (30, 140, 70)),        # Christmas
    ((150, 90, 255), (255, 200, 80), (255, 255, 140)),    # Space
    ((200, 50, 40), (240, 240, 240), (250, 200, 60)),     # Farm
    ((40, 40, 70), (255, 220, 80), (120, 220, 255)),      # Night
    ((235, 235, 240), (200, 190, 170), (210, 210, 220)),  # Marble
    ((140, 150, 165), (230, 235, 240), (255, 120, 40)),   # Steel
]


def materials():
    m = {
        "Road": {"color": hexc(65, 135, 71)}, "Shoulder": {"color": hexc(205, 226, 243)},
        "NextRoad": {"color": hexc(40, 26, 109)}, "NextShoulder": {"color": hexc(205, 226, 243)},
        "City": {"color": hexc(180, 180, 180)}, "Shattered": {"color": hexc(65, 135, 71)},
        "Ocean": {"color": hexc(255, 255, 255), "texture": "OceanWorld0", "textureScale": [6, 12]},
        "NightOcean": {"color": hexc(30, 40, 70), "texture": "OceanWorld3", "textureScale": [6, 12]},
        "Ball": {"color": hexc(255, 0, 0)}, "Human": {"color": hexc(255, 150, 40)}, "Skin": {"color": hexc(255, 214, 170)},
        "Saw": {"color": hexc(230, 235, 245)}, "Metal": {"color": hexc(90, 95, 110)}, "Hole": {"color": hexc(15, 12, 30), "unlit": True},
        "Bumper": {"color": hexc(255, 120, 60)}, "Kerb": {"color": hexc(255, 255, 255)},
        "Drone": {"color": hexc(255, 255, 10)}, "Propeller": {"color": hexc(0, 102, 255)},
        "Truck": {"color": hexc(255, 196, 0)}, "TruckBed": {"color": hexc(70, 80, 100)},
        "PowerUp": {"color": hexc(0, 220, 255), "emission": 0.4}, "PowerUpIcon": {"color": hexc(255, 255, 255), "unlit": True},
        "Star": {"color": hexc(255, 215, 40), "emission": 0.3}, "Tray": {"color": hexc(60, 60, 70)},
        "Barrier": {"color": hexc(255, 70, 70)}, "Tunnel": {"color": hexc(40, 26, 109)},
        "KeyGlow": {"color": "#FFE66680", "unlit": True}, "FruitApple": {"color": hexc(230, 30, 40)},
        "FruitOrange": {"color": hexc(255, 150, 20)}, "FruitPine": {"color": hexc(250, 210, 40)},
    }
    m.update(happy.materials())
    for t, cols in enumerate(THEME_COLOURS):
        for suffix, col in zip("ABC", cols):
            m["T%d%s" % (t, suffix)] = {"color": hexc(*col)}
        m["T%dG" % t] = {"color": hexc(*THEME_GROUND[t])}
    m.update(ramp.materials())
    textures = {"OceanWorld%d" % i: {"kind": "OceanWaves", "deep": hexc(*d), "light": hexc(*l)} for i, (d, l) in enumerate([
        ((20, 110, 200), (90, 200, 255)), ((0, 150, 160), (120, 240, 220)), ((70, 60, 190), (160, 150, 255)),
        ((20, 60, 120), (60, 130, 200)), ((0, 120, 90), (110, 230, 170))])}
    return {"materials": m, "textures": textures}


# --- every file, as (path, tree) --------------------------------------------------------------

def pieces():
    out = {}
    for i in range(1, 99):
        out["Stages/%d" % i] = catalog.normal_piece(i)
    out["Stages/emoji"] = specials.emoji_piece()
    for i in range(1, 31):
        out["Vip/%d" % i] = specials.vip_piece(i)
    for i in range(1, 5):
        out["Wide/%d" % i] = specials.wide_piece(i)
    for i in range(1, 23):
        out["Challenges/%d" % i] = specials.challenge_piece(i)
    for i in range(1, 11):
        out["Bonus/%d" % i] = specials.bonus_piece(i)
    for i in range(1, 6):
        out["Reward/%d" % i] = specials.bonus_piece(i, rewarded=True)
    return out


def all_files():
    files = {path: pc.tree() for path, pc in pieces().items()}
    files.update(scenes.templates())
    files.update(scenes.sceneries())
    files.update(scenes.pickups())
    files.update(ramp.files())
    for tree in files.values():
        objects.resolve_refs(tree)
    files["Level/materials"] = materials()
    files.update(clips.controllers())
    return files


def dump(tree):
    """One object per line under "children", so a diff shows which object changed."""
    if not isinstance(tree, dict) or "children" not in tree:
        return json.dumps(tree, indent=1, sort_keys=False) + "\n"
    head = {k: v for k, v in tree.items() if k != "children"}
    text = json.dumps(head, separators=(",", ":"))[:-1]
    lines = [json.dumps(c, separators=(",", ":")) for c in tree["children"]]
    return text + ',"children":[\n' + ",\n".join(lines) + "\n]}\n"


def generate():
    files = all_files()
    for path, tree in files.items():
        full = os.path.join(ROOT, path + ".json")
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(dump(tree))
    print("wrote %d files under %s" % (len(files), ROOT))


# --- checks ------------------------------------------------------------------------------------

def balls_of(tree):
    return [c for c in tree.get("children", []) if any(k.get("type") == "Ball" for k in c.get("components", []))]


def swept_balls(tree):
    """Balls lying where a saw or hole of the piece sweeps (its slide included): they are shattered
    or swallowed before the scoop comes."""
    balls = [b for b in balls_of(tree) if b["position"][1] < 1.2]
    hits = 0
    for h in tree.get("children", []):
        if h.get("tag") not in ("Enemy", "Hole"):
            continue
        x, _, z = h["position"]
        lo = hi = x
        for m in (k for k in h.get("components", []) if k.get("type") == "Moving" and k.get("move") == "X"):
            lo, hi = min(x, m.get("offsetStart", 0)), max(x, m.get("offsetEnd", 0))
        size = h.get("scale", [1, 1, 1])[0]
        half_x, half_z = (0.1, 0.55) if h.get("tag") == "Enemy" else (size / 2, size / 2)
        reach = 0.18  # a road ball's radius
        hits += sum(1 for b in balls if abs(b["position"][2] - z) < half_z + reach and
                    lo - half_x - reach < b["position"][0] < hi + half_x + reach)
    return hits


def ball_comp(c):
    return next(k for k in c["components"] if k.get("type") == "Ball")


def goal_of(tree, slot, base_goal=10):
    """What the level builder's goal rule makes of a piece: count - 10 in tens, or the level's base."""
    n = 0
    for c in tree.get("children", []):
        if any(k.get("type") == "Ball" for k in c.get("components", [])):
            # A bursting ball is not counted, the ten pieces it makes beside it are.
            n += catalog.BURST if ball_comp(c).get("explode") else 1
        elif c.get("name") == "Blender":
            n -= 30
    if n - 10 > 0:
        return (n - 10) // 10 * 10, n
    return base_goal + 10 * slot, n


def walk(node, fn, depth=0):
    fn(node, depth)
    for c in node.get("children", []):
        walk(c, fn, depth + 1)


def check_tree(path, tree, faults):
    def visit(n, depth):
        if not isinstance(n.get("name", ""), str):
            faults.append("%s: an object's name is not a string" % path)
        for comp in n.get("components", []):
            if comp.get("type") not in KNOWN:
                faults.append("%s: object '%s' has an unknown component type '%s'" % (path, n.get("name"), comp.get("type")))
        for key in ("position", "euler", "scale"):
            if key in n and (len(n[key]) != 3 or not all(isinstance(v, (int, float)) for v in n[key])):
                faults.append("%s: '%s' of '%s' is not three numbers" % (path, key, n.get("name")))
    walk(tree, visit)


def piece_kind(path):
    folder, _, name = path.partition("/")
    return folder, name


def check_piece(path, tree, faults):
    folder, name = piece_kind(path)
    half = catalog.WIDE_HALF if folder == "Wide" else catalog.ROAD_HALF
    length = {"Wide": catalog.WIDE_LENGTH, "Challenges": catalog.CHALLENGE_LENGTH, "Bonus": catalog.BONUS_LENGTH,
              "Reward": catalog.BONUS_LENGTH}.get(folder, catalog.NORMAL_LENGTH)
    kids = tree.get("children", [])
    roads = [c for c in kids if c.get("name") == "Road"]
    if len(roads) != 1:
        faults.append("%s: needs exactly one 'Road' child, has %d" % (path, len(roads)))
    if sum(1 for c in kids if c.get("name") == "PowerUp") > 1:
        faults.append("%s: more than one 'PowerUp' pad" % path)
    for c in balls_of(tree):
        x, y, z = c["position"]
        r = c.get("scale", [0.5] * 3)[0] / 2
        if abs(x) + r > half + 1e-6 or z < 0 or z > length or y < 0:
            faults.append("%s: ball at (%.2f, %.2f, %.2f) is off the road" % (path, x, y, z))
    # The gate counts by name; Wide, challenge, bonus and reward pieces keep the names they have.
    ball_names = [c["name"] for c in balls_of(tree)]
    if len(set(ball_names)) != len(ball_names):
        faults.append("%s: balls share a name, so a gate would count them as one" % path)
    names = [c["name"] for c in kids if c.get("tag") == "Human"]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        faults.append("%s: walker names used twice: %s" % (path, ", ".join(sorted(dup))))
    for c in kids:
        if c.get("name", "").startswith("Ball_"):
            faults.append("%s: '%s' would clash with the names given to the balls" % (path, c["name"]))
    # A hazard guarding one lane of a kerbed road keeps to that lane: its slide never crosses the kerb.
    for h in kids:
        moving = next((k for k in h.get("components", []) if k.get("type") == "Moving" and k.get("move") == "X"), None)
        if h.get("name") not in ("Saw", "Hole") or moving is None:
            continue
        lo, hi = sorted((moving.get("offsetStart", 0.0), moving.get("offsetEnd", 0.0)))
        for d in (c for c in kids if c.get("name") == "Divider"):
            dz, dlen = d["position"][2], d.get("scale", [0, 0, 0])[2]
            if abs(h["position"][2] - dz) <= dlen / 2 and lo < d["position"][0] < hi:
                faults.append("%s: a %s at z %.1f slides over the kerb at x %.2f (%.2f..%.2f)" %
                              (path, h["name"].lower(), h["position"][2], d["position"][0], lo, hi))
    walkers = len(names)
    goal, n = goal_of(tree, 0)
    has_spawner = any(c.get("name") == "Drone" for c in kids)
    if folder in ("Stages", "Vip"):
        if not has_spawner and n <= 10:
            faults.append("%s: only %d countable balls and nothing that makes more" % (path, n))
        if n > 10 and not (10 <= goal <= 0.85 * n):
            faults.append("%s: goal %d for %d balls is out of bounds" % (path, goal, n))
        if folder == "Vip":
            vgoal = ((int(name) - 1) // 10 + 1) * 10 + 20
            if n < vgoal * 1.25:
                faults.append("%s: %d balls for a gate that asks %d" % (path, n, vgoal))
    elif folder == "Challenges":
        need = CHALLENGE_GOALS[int(name) - 1]
        if n + walkers < need * 1.15 and not has_spawner:
            faults.append("%s: %d balls and walkers for a goal of %d" % (path, n + walkers, need))
        if swept_balls(tree):
            faults.append("%s: %d balls lie where a saw or hole sweeps" % (path, swept_balls(tree)))
    elif folder == "Wide":
        need = WIDE_GOALS[int(name) - 1]
        if n < need * 1.15:
            faults.append("%s: %d balls for a goal of %d" % (path, n, need))
    elif n < 40:
        faults.append("%s: a bonus road with only %d balls" % (path, n))


def check_template(path, tree, faults):
    comp = next((k for k in tree.get("components", []) if k.get("type") == "Level"), None)
    if comp is None:
        return faults.append("%s: the root has no Level component" % path)
    names = {c.get("name") for c in tree.get("children", [])}
    for slot in comp.get("trnBalls", []):
        if slot not in names:
            faults.append("%s: stage slot '%s' is missing" % (path, slot))
    for gate in comp.get("trnDoors", []):
        if gate.split("/")[0] not in names:
            faults.append("%s: gate '%s' is missing" % (path, gate))
    need = {"Tunel": ["FinishLevel", "InTunnel", "OutTunnel"], "Ramp": ["GoToRamp", "RampStart", "RampEnd"],
            "Happy": ["GoToRamp", "HappyStart", "HappyEnding"]}[comp["ending"]] + ["Started", "Confetti", "NextRoad"]
    for m in need:
        if m not in names:
            faults.append("%s: marker '%s' is missing" % (path, m))


def check():
    faults = []
    expected = all_files()
    for path, tree in expected.items():
        full = os.path.join(ROOT, path + ".json")
        if not os.path.exists(full):
            faults.append("%s: missing (run tools/content/content.py generate)" % path)
            continue
        with open(full) as f:
            text = f.read()
        try:
            got = json.loads(text)
        except ValueError as e:
            faults.append("%s: not valid JSON: %s" % (path, e))
            continue
        if text != dump(tree):
            faults.append("%s: differs from what the patterns make (edit tools/content, then generate)" % path)
        if path.startswith(("Level/", "Anim/")):
            continue
        check_tree(path, got, faults)
        if path.startswith("Levels/"):
            check_template(path, got, faults)
        elif not path.startswith(("Themes/", "Pickups/", "Endings/")):
            check_piece(path, got, faults)
    # stage files nobody asks for
    for folder in ("Stages", "Vip", "Wide", "Challenges", "Bonus", "Reward"):
        d = os.path.join(ROOT, folder)
        for fn in sorted(os.listdir(d)) if os.path.isdir(d) else []:
            if folder + "/" + fn[:-5] not in expected:
                faults.append("%s/%s: not made by the tool" % (folder, fn))
    for f in faults:
        print(f)
    print("%d files checked, %d faults" % (len(expected), len(faults)))
    return 1 if faults else 0


def stats():
    for path, pc in pieces().items():
        tree = pc.tree()
        goal, n = goal_of(tree, 0)
        walkers = sum(1 for c in tree["children"] if c.get("tag") == "Human")
        print("%-16s balls %4d  walkers %3d  goal %4d  ratio %.2f" % (path, n, walkers, goal, goal / max(1, n)))


def main(argv):
    cmd = argv[1] if len(argv) > 1 else "check"
    if cmd == "generate":
        generate()
        return 0
    if cmd == "check":
        return check()
    if cmd == "stats":
        stats()
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
