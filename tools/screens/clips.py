"""The screens' animator controllers with their clips, in the engine's controller form (see
src/engine/anim/AnimatorController.cpp): the counters' pops, the chest opening, the unlock reveal, the
store's won item and the HUD's pulsing badges. screens.py writes them to assets/Anim/UI/; a screen's
layout names one with `animator(NAME)`."""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Anim", "UI")


def animator(name):
    """The Animator component of a layout node that plays controller NAME."""
    return {"type": "Animator", "controller": "Anim/UI/" + name}


def track(path, prop, keys, interp="smooth"):
    return {"path": path, "property": prop, "interp": interp, "keys": keys}


def s(t, v):
    """A uniform scale key."""
    return [t, v, v, v]


def pop(path, at=0.0, peak=1.3, length=0.3):
    """A scale pop from rest: up to `peak`, a small undershoot, back to 1."""
    low = 1 - (peak - 1) * 0.3
    return track(path, "scale", [s(at, 1), s(at + length * 0.35, peak), s(at + length * 0.7, low),
                                 s(at + length, 1)])


def one_shots(clips, rest=None):
    """A controller that idles until one of its triggers plays the clip of the same name; the same
    trigger again restarts it, another trigger cuts over to its own clip. Every clip keys every value
    any of them animates (at its rest value when it does not move it), so a cut never leaves an object
    half-popped. `rest` gives rest values other than a scale of 1, by (path, property)."""
    rest = rest or {}
    touched = []
    for clip in clips:
        for t in clip["tracks"]:
            if (t["path"], t["property"]) not in touched:
                touched.append((t["path"], t["property"]))
    for clip in clips:
        own = {(t["path"], t["property"]) for t in clip["tracks"]}
        for key in touched:
            if key not in own:
                value = rest.get(key, [1, 1, 1])
                clip["tracks"].append(track(key[0], key[1], [[0] + list(value)], "step"))
    names = [c["name"] for c in clips]
    states = [{"name": "Idle"}]
    for n in names:
        states.append({"name": n, "clip": n, "transitions": [
            {"to": n, "conditions": [{"param": n}]}, {"to": "Idle", "exitTime": 1}]})
    return {"parameters": [{"name": n, "type": "trigger"} for n in names], "defaultState": "Idle",
            "clips": clips, "states": states,
            "anyState": [{"to": n, "conditions": [{"param": n}]} for n in names]}


def level_complete():
    """"LevelScore": the level's diamonds pop as the claim is taken; "Score": the counter bumps as
    each flying diamond arrives."""
    return one_shots([
        {"name": "LevelScore", "length": 0.45, "tracks": [
            pop("lyrLevel/lblLevelScore", peak=1.4, length=0.45), pop("lyrLevel/goStar", 0.05, 1.25, 0.4)]},
        {"name": "Score", "length": 0.25, "tracks": [
            pop("lyrScore/rtStar", peak=1.35, length=0.25), pop("lyrScore/lblScore", peak=1.15, length=0.25)]},
    ])


def chest_room():
    """"Star": the room's diamond counter bumps as a chest's diamond arrives."""
    return one_shots([{"name": "Star", "length": 0.25, "tracks": [
        pop("lyrScore/rtStar", peak=1.35, length=0.25), pop("lyrScore/lblScore", peak=1.15, length=0.25)]}])


# Seconds into the chest's opening: the lid flies open, and the first diamond leaves.
LID_OPEN = 0.35
STARS = 0.6


def chest_item():
    """One chest. "Play": it shakes, the lid flies open (event PlayOpenSound) and the content pops out;
    the first diamond leaves at event AnimateStars; then it stays open. "Best" (from open): the best
    reward swings in its glow for as long as the room is up."""
    t = LID_OPEN
    squash = lambda at, x, y: [at, x, y, 1]
    open_clip = {"name": "Open", "length": 1.0, "tracks": [
        track("", "scale", [s(0, 1), squash(0.07, 1.1, 0.9), squash(0.14, 0.94, 1.06), squash(0.21, 1.07, 0.94),
                            squash(0.28, 0.96, 1.04), s(t, 1), squash(t + 0.08, 0.9, 1.15), s(t + 0.2, 1.06),
                            s(t + 0.32, 1)]),
        track("imgChest", "rotation", [[0, 0, 0, 0], [0.07, 0, 0, 7], [0.14, 0, 0, -7], [0.21, 0, 0, 5],
                                       [0.28, 0, 0, -3], [t, 0, 0, 0]]),
        track("imgChest", "active", [[0, 1], [t, 0]], "step"),
        track("imgOpen", "active", [[0, 0], [t, 1]], "step"),
        track("imgOpen", "scale", [s(t, 0.9), s(t + 0.1, 1.08), s(t + 0.25, 1)]),
        # A flash of rays as the lid opens (they stay only behind the best reward).
        track("Rays", "active", [[0, 0], [t, 1], [1.0, 0]], "step"),
        track("Rays", "scale", [s(t, 0), s(t + 0.2, 1.15), s(1.0, 0)]),
        track("Rays", "rotation", [[t, 0, 0, 0], [1.0, 0, 0, -60]], "linear"),
        track("goStar", "scale", [s(0, 0), s(t + 0.02, 0), s(t + 0.17, 1.25), s(t + 0.3, 1)]),
        track("lblScore", "scale", [s(0, 0), s(t + 0.05, 0), s(t + 0.2, 1.2), s(t + 0.33, 1)]),
        track("imgBest", "scale", [s(0, 0), s(t + 0.02, 0), s(t + 0.25, 1.2), s(t + 0.4, 1)]),
    ], "events": [{"time": t, "method": "PlayOpenSound"}, {"time": STARS, "method": "AnimateStars"}]}
    best = {"name": "Best", "length": 1.2, "loop": True, "tracks": [
        track("imgBest", "scale", [s(0, 1), s(0.3, 1.15), s(0.6, 1), s(0.9, 1.15), s(1.2, 1)]),
        track("imgBest", "rotation", [[0, 0, 0, 0], [0.3, 0, 0, 8], [0.9, 0, 0, -8], [1.2, 0, 0, 0]]),
        track("Rays", "active", [[0, 1]], "step"),
        track("Rays", "rotation", [[0, 0, 0, 0], [1.2, 0, 0, -90]], "linear"),
        track("Rays", "scale", [s(0, 1), s(0.6, 1.2), s(1.2, 1)]),
    ]}
    return {"parameters": [{"name": "Play", "type": "trigger"}, {"name": "Best", "type": "trigger"}],
            "defaultState": "Closed", "clips": [open_clip, best],
            "states": [
                {"name": "Closed", "transitions": [{"to": "Open", "conditions": [{"param": "Play"}]}]},
                {"name": "Open", "clip": "Open", "transitions": [
                    {"to": "Best", "exitTime": 1, "conditions": [{"param": "Best"}]}, {"to": "Opened", "exitTime": 1}]},
                {"name": "Opened", "transitions": [{"to": "Best", "conditions": [{"param": "Best"}]}]},
                {"name": "Best", "clip": "Best"}]}


# The unlock reveal: the bar fills from FILL_FROM to FILL_TO s while the item waits as a silhouette,
# then the item shows in colour on sun rays (event OnSunTrigger, which asks for "SunRotate"; the hero's
# stage grows at event OnAnimalTrigger).
FILL_FROM, FILL_TO = 0.3, 1.3
SHADOW = [0.14, 0.19, 0.39, 1]


def unlock():
    t = FILL_TO
    colour = lambda path: track(path, "color", [[0] + SHADOW, [t] + SHADOW, [t + 0.12, 1, 1, 1, 1]], "linear")
    reveal = {"name": "Reveal", "length": t + 0.6, "tracks": [
        track("goBar/imgBar", "fill", [[0, 0], [FILL_FROM, 0], [FILL_FROM + 0.55, 0.8], [t, 1]]),
        colour("lyrItem/imgReward"), colour("lyrItem/imgTheme"), colour("lyrItem/lyrAnimals/lyrAnimal"),
        pop("lyrItem/imgReward", t, 1.25, 0.5), pop("lyrItem/imgTheme", t, 1.2, 0.5),
        pop("lblTitle", t, 1.15, 0.5),
        track("goBar/Lock", "active", [[0, 1], [t, 0]], "step"),
        track("goBar/Check", "active", [[0, 0], [t, 1]], "step"),
        track("goBar/Check", "scale", [s(t, 0.4), s(t + 0.15, 1.4), s(t + 0.3, 0.9), s(t + 0.4, 1)]),
        track("lyrItem/goRays", "active", [[0, 0], [t, 1]], "step"),
        track("lyrItem/goRays", "scale", [s(t, 0.6), s(t + 0.3, 1.08), s(t + 0.45, 1)]),
        track("lyrItem/goRays", "rotation", [[t, 0, 0, 0], [t + 0.6, 0, 0, -27]], "linear"),
    ], "events": [{"time": t, "method": "OnSunTrigger"}, {"time": t, "method": "OnAnimalTrigger"}]}
    sun = {"name": "SunRotate", "length": 8, "loop": True, "tracks": [
        track("lyrItem/goRays", "rotation", [[0, 0, 0, -27], [8, 0, 0, -387]], "linear"),
        track("lyrItem/goRays", "scale", [s(0, 1), s(2, 1.06), s(4, 1), s(6, 1.06), s(8, 1)]),
    ]}
    return {"parameters": [{"name": "SunRotate", "type": "trigger"}], "defaultState": "Reveal",
            "clips": [reveal, sun],
            "states": [
                {"name": "Reveal", "clip": "Reveal",
                 "transitions": [{"to": "SunRotate", "exitTime": 1, "conditions": [{"param": "SunRotate"}]}]},
                {"name": "SunRotate", "clip": "SunRotate"}]}


def store():
    """"Score": the store's diamond counter swells while a video's bonus is paid in."""
    swell = lambda path, peak: track(path, "scale", [s(0, 1), s(0.15, peak), s(0.35, 1.1), s(0.55, peak),
                                                     s(0.75, 1.1), s(0.95, peak), s(1.3, 1)])
    return one_shots([{"name": "Score", "length": 1.3, "tracks": [
        swell("lyrScore/Icon", 1.35), swell("lyrScore/lblScore", 1.15)]}])


def store_item():
    """"Scale": the card of a won item bounces."""
    return one_shots([{"name": "Scale", "length": 0.6, "tracks": [
        track("", "scale", [s(0, 1), s(0.12, 1.3), s(0.26, 0.9), s(0.4, 1.08), s(0.5, 0.97), s(0.6, 1)]),
        track("", "rotation", [[0, 0, 0, 0], [0.12, 0, 0, -6], [0.26, 0, 0, 5], [0.4, 0, 0, -2], [0.6, 0, 0, 0]])]}])


def badge():
    """A "new" sign that keeps pulsing while it is shown."""
    clip = {"name": "Pulse", "length": 1.2, "loop": True, "tracks": [
        track("", "scale", [s(0, 1), s(0.3, 1.18), s(0.6, 1), s(1.2, 1)]),
        track("", "rotation", [[0, 0, 0, 0], [0.15, 0, 0, 8], [0.3, 0, 0, -6], [0.45, 0, 0, 0]])]}
    return {"parameters": [], "defaultState": "Pulse", "clips": [clip],
            "states": [{"name": "Pulse", "clip": "Pulse"}]}


CONTROLLERS = {
    "LevelComplete": level_complete, "Chest": chest_room, "ChestItem": chest_item, "Unlock": unlock,
    "Store": store, "StoreItem": store_item, "Badge": badge,
}


def write_all(write):
    os.makedirs(OUT, exist_ok=True)
    for name, build in CONTROLLERS.items():
        write(os.path.join(OUT, name + ".json"), build())
