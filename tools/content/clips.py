"""Animator controllers with their clips, in the engine's controller form: the drones' and blenders'
five flight patterns and the walkers' walk and dance."""
import math

# A flight, relative to where the drone hovers: it rises a little and darts ahead (0..0.4 s), flies
# ahead of the sweeper for DROP seconds while the pattern sweeps it across the road and the balls fall
# (StartBall .. StopBall), then climbs away and ends (EndDrone).
#
# The drone wakes when the sweeper is 8 away (about 7.3 along the road at its height); a ball takes
# about 0.8 s to fall, in which the sweeper drives some 4.4. Darting LEAD ahead and then keeping a
# little faster than the sweeper (5.5 a second) lays the whole stream on the road 2.5 to 3.5 in front
# of the scoop, where it is swept up; a slower drone would drop its second half onto the cab and
# behind the sweeper.
RISE = 0.4
DROP = 3.2
AWAY = 1.2
LEAD = 2.4    # forward dart during the rise
AHEAD = 5.8   # forward speed while dropping
HALF = 1.7    # sideways reach over a road of half width 2.5


def pattern(mode, u):
    """Sideways position at share u (0..1) of the dropping part of each pattern."""
    if mode == "Sinus":
        return HALF * math.sin(2 * math.pi * 1.5 * u)
    if mode == "Line":
        return 0.0
    if mode == "Z":
        # Across, diagonally back, across again: a Z.
        legs = [(0.0, -HALF), (1 / 3, HALF), (2 / 3, -HALF), (1.0, HALF)]
        for (u0, x0), (u1, x1) in zip(legs, legs[1:]):
            if u <= u1:
                return x0 + (x1 - x0) * (u - u0) / (u1 - u0)
        return HALF
    if mode == "Haci":
        # Corner to corner and back the other way: a cross over the road.
        return HALF * (1 - 4 * u) if u < 0.5 else HALF * (4 * u - 3)
    return 0.8 * HALF * math.sin(2 * math.pi * 3 * u)  # Sinus2: tighter and faster


def flight(mode, drops=True):
    keys = [[0.0, 0.0, 0.0, 0.0], [RISE, pattern(mode, 0), 0.4, LEAD]]
    steps = 24
    for i in range(1, steps + 1):
        u = i / steps
        t = RISE + DROP * u
        keys.append([round(t, 3), round(pattern(mode, u), 3), 0.4, round(LEAD + AHEAD * DROP * u, 3)])
    end = RISE + DROP
    keys.append([round(end + AWAY, 3), 0.0, 6.0, round(LEAD + AHEAD * DROP + 6, 3)])
    events = [{"time": RISE, "method": "StartBall"}, {"time": round(end, 3), "method": "StopBall"},
              {"time": round(end + AWAY, 3), "method": "EndDrone"}]
    return {"name": mode, "length": round(end + AWAY, 3), "loop": False,
            "tracks": [{"path": "Fly", "property": "position", "interp": "smooth", "keys": keys}],
            "events": events}


FLY_MODES = ["Sinus", "Line", "Z", "Haci", "Sinus2"]


def drone_controller():
    hover = {"name": "Hover", "length": 1.6, "loop": True,
             "tracks": [{"path": "Fly", "property": "position", "interp": "smooth",
                         "keys": [[0, 0, 0, 0], [0.8, 0, 0.15, 0], [1.6, 0, 0, 0]]}]}
    states = [{"name": "Hover", "clip": "Hover"}] + [{"name": m, "clip": m} for m in FLY_MODES]
    any_state = [{"to": m, "conditions": [{"param": "FlyMode", "op": "equals", "value": i}]}
                 for i, m in enumerate(FLY_MODES)]
    return {"parameters": [{"name": "FlyMode", "type": "int", "default": -1}], "defaultState": "Hover",
            "clips": [hover] + [flight(m) for m in FLY_MODES], "states": states, "anyState": any_state}


def human_controller():
    idle = {"name": "Idle", "length": 1, "loop": True,
            "tracks": [{"path": "Head", "property": "position", "interp": "smooth",
                        "keys": [[0, 0, 1.25, 0], [0.5, 0, 1.3, 0], [1, 0, 1.25, 0]]}]}
    walk = {"name": "Walk", "length": 0.5, "loop": True,
            "tracks": [{"path": "Head", "property": "position", "interp": "smooth",
                        "keys": [[0, 0, 1.25, 0], [0.125, 0.04, 1.35, 0], [0.25, 0, 1.25, 0],
                                 [0.375, -0.04, 1.35, 0], [0.5, 0, 1.25, 0]]},
                       {"path": "Head", "property": "rotation", "interp": "smooth",
                        "keys": [[0, 0, 0, 8], [0.25, 0, 0, -8], [0.5, 0, 0, 8]]}]}
    dance = {"name": "Dance", "length": 0.8, "loop": True,
             "tracks": [{"path": "Head", "property": "position", "interp": "smooth",
                         "keys": [[0, 0, 1.25, 0], [0.2, 0, 1.55, 0], [0.4, 0, 1.25, 0], [0.6, 0, 1.55, 0],
                                  [0.8, 0, 1.25, 0]]},
                        {"path": "Head", "property": "rotation", "interp": "linear",
                         "keys": [[0, 0, 0, 0], [0.4, 0, 180, 0], [0.8, 0, 360, 0]]}]}
    return {"parameters": [{"name": "Walk", "type": "trigger"}, {"name": "Dance", "type": "trigger"}],
            "defaultState": "Idle", "clips": [idle, walk, dance],
            "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
                       {"name": "Dance", "clip": "Dance"}],
            "anyState": [{"to": "Walk", "conditions": [{"param": "Walk"}]},
                         {"to": "Dance", "conditions": [{"param": "Dance"}]}]}


def controllers():
    return {"Anim/Drone": drone_controller(), "Anim/Human": human_controller()}
