"""Object trees in the engine's data-file form (name, tag, position, euler, scale, components,
children). Every kind of object a stage piece, level template or scenery holds is made here, so a
change of look (mesh, material, size) is one edit."""

BALL_SCALE = 0.36  # a road ball's diameter: the basic scoop holds some five abreast

# Ball shapes by the names the Ball component reads; the mesh shown until the ball sets itself up.
BALL_MESH = {
    "Sphere": "Sphere", "Cube": "RoundedBox", "Cylinder": "Cylinder", "Pyramid": "Pyramid",
    "Capsule": "Capsule", "IcoSpehere": "IcoSphere", "Cone": "Cone", "Truck": "RoundedBox",
    "Duck": "Sphere", "Heart": "Heart", "Emoji": "Sphere", "Color": "Sphere", "Apple": "Sphere",
    "Pineapple": "Capsule", "Orange": "Sphere", "Gift": "RoundedBox", "VipRandom": "Star",
    "Random": "Sphere", "None": "Sphere",
}
# Collider that keeps each shape solid.
# How a ball moves once knocked: `drag` takes some of its speed each second, `angularDrag` stands
# for rolling resistance (a sphere on a flat road hardly slows otherwise). A ball flung by the
# scoop's wall as it turns loses its run before it can climb out or race off down the road.
BALL_BODY = {"drag": 1.0, "angularDrag": 1.5}
BALL_COLLIDER = {
    "Cube": ("BoxCollider", {}), "Truck": ("BoxCollider", {}), "Gift": ("BoxCollider", {}),
    "Capsule": ("CapsuleCollider", {}), "Heart": ("CapsuleCollider", {}), "VipRandom": ("CapsuleCollider", {}),
    "Pineapple": ("CapsuleCollider", {}),
    "Cylinder": ("MeshCollider", {"mesh": "Cylinder"}), "Pyramid": ("MeshCollider", {"mesh": "Pyramid"}),
    "Cone": ("MeshCollider", {"mesh": "Cone"}),
}
BALL_SHAPES = ["Sphere", "Cube", "Cylinder", "Pyramid", "Capsule", "IcoSpehere", "Cone", "Truck", "Duck",
               "Heart", "Emoji", "Color", "Apple", "Pineapple", "Orange", "Gift", "VipRandom"]


def resolve_refs(tree):
    """Turns "@Child" references (relative to the object holding the component) into paths from the
    file's root, as the reader resolves them. Siblings that are referred into get unique names."""
    def has_refs(n):
        return any(isinstance(v, str) and v.startswith("@") or
                   isinstance(v, list) and any(isinstance(x, str) and x.startswith("@") for x in v)
                   for c in n.get("components", []) for v in c.values())

    def visit(n, path):
        kids = n.get("children", [])
        seen = {}
        for k in kids:
            if has_refs(k) or any(has_refs(g) for g in k.get("children", [])):
                count = seen.get(k["name"], 0)
                seen[k["name"]] = count + 1
                if count:
                    k["name"] = "%s_%d" % (k["name"], count + 1)
        for c in n.get("components", []):
            for key, v in list(c.items()):
                fix = lambda x: ((path + "/" if path else "") + x[1:]).rstrip("/") if isinstance(x, str) and x.startswith("@") else x
                c[key] = [fix(x) for x in v] if isinstance(v, list) else fix(v)
        for k in kids:
            visit(k, (path + "/" if path else "") + k["name"])
    visit(tree, "")
    return tree


def r3(v):
    return [round(float(a), 3) for a in v]


def node(name, position=None, tag=None, euler=None, scale=None, components=None, children=None, active=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if position is not None:
        n["position"] = r3(position)
    if euler is not None:
        n["euler"] = r3(euler)
    if scale is not None:
        n["scale"] = r3(scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    if active is not None:
        n["active"] = active
    return n


def mesh(m, material):
    return {"type": "MeshRenderer", "mesh": m, "material": material}


def box(size=None, trigger=False, center=None):
    c = {"type": "BoxCollider"}
    if size is not None:
        c["size"] = r3(size)
    if trigger:
        c["isTrigger"] = True
    if center is not None:
        c["center"] = r3(center)
    return c


def ball(spot, shape="Sphere", sleep=False, scale=False, explode=False, attack=False, emoji=None,
         wake=None, size=BALL_SCALE):
    """A road ball at a spot from patterns.py. Flags left at their defaults are not written."""
    b = {"type": "Ball", "ballType": shape}
    for key, val in (("sleep", sleep), ("scale", scale), ("explode", explode), ("attack", attack)):
        if val:
            b[key] = True
    if emoji is not None:
        b["emoji"] = emoji
    if wake is not None:
        b["wakeUpDist"] = wake
    # Tall meshes (2 high at scale 1) are squashed into squat, round-topped pieces.
    sy = size * 0.6 if shape in ("Cylinder", "Capsule", "Pineapple") else size
    y = spot.get("y", sy / 2 if shape not in ("Cylinder", "Capsule", "Pineapple") else sy)
    comps = [b, dict({"type": "Rigidbody", "mass": 0.3}, **BALL_BODY)]
    col, extra = BALL_COLLIDER.get(shape, ("SphereCollider", {}))
    comps.append(dict({"type": col}, **extra))
    comps.append(mesh(BALL_MESH[shape], "Ball"))
    return node("Ball", (spot["x"], y, spot["z"]), tag="Ball", scale=(size, sy, size), components=comps)


def walker(spot, n):
    return node("Human_%d" % n, (spot["x"], 0.45, spot["z"]), tag="Human", scale=(0.45, 0.45, 0.45),
                components=[{"type": "Human"}, {"type": "Rigidbody", "mass": 0.5, "constraints": ["Rotation"]},
                            {"type": "CapsuleCollider"}, mesh("Capsule", "Human"),
                            {"type": "Animator", "controller": "Anim/Human"}],
                children=[node("Head", (0, 1.25, 0), scale=(0.8, 0.8, 0.8), components=[mesh("Sphere", "Skin")])])


def saw(x, z, slide=0.0, speed=2.0, spin=360, around=0.0):
    """A spinning blade standing across the road; with `slide` it sweeps from side to side, `slide`
    either way of `around`. The bounds are local positions, so a blade placed outside them first
    travels into them: one meant to guard its own place slides around its own x."""
    moving = {"type": "Moving", "angular": spin}
    if slide:
        moving.update({"move": "X", "speed": speed, "offsetStart": around - slide, "offsetEnd": around + slide})
    return node("Saw", (x, 0.45, z), tag="Enemy", euler=(0, 0, 90), scale=(1.1, 0.08, 1.1),
                components=[{"type": "Enemy"}, moving, box((1, 1, 1), trigger=True), mesh("Cylinder", "Saw")],
                children=[node("Hub", (0, 0, 0), scale=(0.3, 1.6, 0.3), components=[mesh("Cylinder", "Metal")])])


def hole(x, z, radius=0.8, slide=0.0, speed=1.5, around=0.0):
    """A hole in the road; with `slide` it slides `slide` either way of `around` (as a saw does)."""
    comps = [box((1, 1, 1), trigger=True, center=(0, -0.4, 0)), mesh("Cylinder", "Hole")]
    if slide:
        comps.insert(0, {"type": "Moving", "move": "X", "speed": speed, "offsetStart": around - slide,
                         "offsetEnd": around + slide})
    return node("Hole", (x, 0.01, z), tag="Hole", scale=(2 * radius, 0.02, 2 * radius), components=comps)


def bumper(x, z, width=1.2, slide=1.4, speed=1.8):
    """A soft block sliding across the road, pushing balls about."""
    return node("Bumper", (x, 0.35, z), scale=(width, 0.7, 0.5),
                components=[{"type": "Moving", "move": "X", "speed": speed, "offsetStart": -slide, "offsetEnd": slide},
                            {"type": "Rigidbody", "isKinematic": True}, box(), mesh("RoundedBox", "Bumper")])


def divider(z0, z1, x=0.0):
    """A low kerb along the road splitting it into lanes."""
    return node("Divider", (x, 0.12, (z0 + z1) / 2), scale=(0.18, 0.24, z1 - z0),
                components=[{"type": "Rigidbody", "isKinematic": True}, box(), mesh("RoundedBox", "Kerb")])


def spinner(x, z, length=3.0, spin=90):
    """A bar turning flat on the road, sweeping balls around."""
    return node("Spinner", (x, 0.3, z), scale=(length, 0.4, 0.3),
                components=[{"type": "Moving", "angular": spin}, {"type": "Rigidbody", "isKinematic": True}, box(),
                            mesh("RoundedBox", "Bumper")])


def drone(x, z, fly="Random", shape="Random", size="Normal", explode=False):
    """A drone hovering over the road; its flight clips move the child "Fly"."""
    d = {"type": "Drone", "flyMode": fly, "ballType": shape, "ballSize": size, "rndBody": "@Fly/Body",
         "rndPropeller": "@Fly/Propeller", "trnDrone": "@Fly", "droneY": 3.5}
    if explode:
        d["explode"] = True
    return node("Drone", (x, 3.5, z), components=[d, {"type": "Animator", "controller": "Anim/Drone"}],
                children=[node("Fly", (0, 0, 0), children=[
                    node("Body", (0, 0, 0), scale=(0.9, 0.35, 0.9), components=[mesh("RoundedBox", "Drone")]),
                    node("Dome", (0, 0.15, 0), scale=(0.5, 0.4, 0.5), components=[mesh("Sphere", "Drone")]),
                    node("Propeller", (0, 0.3, 0), scale=(1.6, 0.05, 0.25), components=[mesh("RoundedBox", "Propeller")]),
                    node("Propeller2", (0, 0.3, 0), euler=(0, 90, 0), scale=(1.6, 0.05, 0.25),
                         components=[mesh("RoundedBox", "Propeller")])])])


def blender(x, z, fly="Random"):
    """A flying blade; its flight clips move the child "Fly", which carries the hazard's trigger."""
    return node("Blender", (x, 1.2, z),
                components=[{"type": "Blender", "flyMode": fly, "rndBody": "@Fly/Body", "rndPropeller": "@Fly/Propeller",
                             "trnBlender": "@Fly"}, {"type": "Animator", "controller": "Anim/Drone"}],
                children=[node("Fly", (0, 0, 0), tag="Enemy", components=[{"type": "Enemy"}, box((2.2, 1.2, 1.2), trigger=True)],
                               children=[node("Body", (0, 0.4, 0), scale=(0.8, 0.5, 0.8), components=[mesh("Sphere", "Drone")]),
                                         node("Propeller", (0, 0, 0), scale=(2.2, 0.06, 0.35), components=[mesh("RoundedBox", "Saw")])])])


def truck(x, z, load):
    """A truck that drives ahead of the sweeper with `load` balls on its bed."""
    return node("Truck", (x, 0.5, z),
                components=[{"type": "Truck", "arm": "@Arm", "basketCollider": "@Basket"},
                            {"type": "Rigidbody", "isKinematic": True}, box((1.8, 1, 2.6))],
                children=[node("Cab", (0, 0.35, 1.6), scale=(1.6, 1.2, 0.9), components=[mesh("RoundedBox", "Truck")]),
                          node("Bed", (0, -0.3, -0.2), scale=(1.8, 0.2, 2.6), components=[mesh("RoundedBox", "TruckBed")]),
                          node("Arm", (0, 0.1, -1.4), scale=(1.8, 0.6, 0.12),
                               components=[{"type": "Rigidbody", "isKinematic": True}, box(), mesh("RoundedBox", "TruckBed")]),
                          node("Basket", (0, 0.2, -0.2), components=[box((1.8, 0.8, 2.6))])]), load


def power_up(z, kind="Random"):
    return node("PowerUp", (0, 0.05, z),
                components=[{"type": "PowerUp", "powerUpType": kind, "goObject": "@Pad", "particle": "@Glow"},
                            box((4.6, 2, 0.8), trigger=True)],
                children=[node("Pad", (0, 0, 0), scale=(4.4, 0.06, 1.2), components=[mesh("RoundedBox", "PowerUp")]),
                          node("Icon", (0, 0.55, 0), scale=(0.8, 0.8, 0.8), components=[mesh("PowerUp.Blade2X", "PowerUpIcon")]),
                          node("Glow", (0, 0.3, 0), components=[{"type": "ParticleSystem", "preset": "Sparkle"}])])


def side_marker(name, x, z):
    """A roadside trigger ("Left1".."Right4") whose child "Pop" the sweeper shows as it passes."""
    return node(name, (x, 0.5, z), components=[box((0.6, 1.5, 0.6), trigger=True)],
                children=[node("Pop", (0, 1.2, 0), active=False, components=[{"type": "ParticleSystem", "preset": "Confetti"}],
                               children=[node("Star", (0, 0, 0), scale=(0.9, 0.9, 0.2), components=[mesh("Star", "Star")])])])


def stage_road(length, half_width=2.5):
    """The piece's own road: shown only where the piece is viewed alone (the level has its road)."""
    return node("Road", (0, -0.25, length / 2), tag="Road", scale=(2 * half_width, 0.5, length),
                components=[mesh("Cube", "Road")])


def marker(name, z, x=0.0, size=(6, 3, 1)):
    return node(name, (x, 1, z), components=[box(size, trigger=True)])
