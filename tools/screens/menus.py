"""The screens around the level loop: daily missions, the daily challenges list, the two banners laid
over the HUD on special levels, and the level progress strip of the level-complete screen."""
import landscape
from kit import GOLD, INK, WHITE, button, image, label, node, rect, round_button, screen, stretch, text

MISSION_KINDS = ("Fruit", "Level", "Object")
MISSION_ICONS = ("mission_fruit", "mission_level", "mission_object")
MISSION_COINS = (600, 900, 1000)
DAY_NAMES = ("Dark Road", "Running People", "Rainy Road", "Castle Road", "Hidden Objects", "Truck Road",
             "Black Holes", "Saws", "Holes & Saws")


# Components nested inside a screen name their parts from their own object; the data file names them
# from the screen's root, so `rooted` rewrites these keys once the whole tree is built.
NESTED_PATHS = {
    "UIMissionItem": ("lblAmount", "lblTitle", "lblCoin", "bar", "lyrScore", "lyrOk"),
    "UIChallengeItem": ("goSelected", "goLocked", "goImage", "lblTitle", "lblInfo", "goHighlight"),
    "UICompletedItem": ("goCheck", "goGift", "goBonus", "goSun", "lblLevel"),
}


def rooted(tree, at=""):
    """Points the nested components' references (relative to their object) from the root instead."""
    for c in tree.get("components", []):
        for key in NESTED_PATHS.get(c.get("type"), ()):
            if isinstance(c.get(key), str):
                c[key] = "/".join(p for p in (at, c[key]) if p)
    for child in tree.get("children", []):
        rooted(child, "/".join(p for p in (at, child["name"]) if p))
    return tree


def frac(x0, y0, x1, y1, pad=0):
    """A rect spanning fractions of its parent, less `pad` on every side."""
    return {"type": "RectTransform", "anchorMin": [x0, y0], "anchorMax": [x1, y1], "pivot": [0.5, 0.5],
            "sizeDelta": [-2 * pad, -2 * pad], "anchoredPosition": [0, 0]}


def title_bar(key, y=-70):
    # Clear of the close button in the top right corner.
    return text("Title", key, rect((0.5, 1), (-40, y), (540, 100)), 66, color=GOLD, outline=6)


def close_button(method="OnClickClose"):
    return round_button("btnClose", "icon_close", rect((1, 1), (-24, -24), (96, 100), (1, 1)), method)


def mission_row(kind, rt, name=None, title_size=34, icon=80, tall=False):
    """One UIMissionItem: icon, title, bar with the count, and the reward or the done mark. The row may
    stretch; its content keeps its height in the row's middle (`icon` wide on the left). A `tall` row
    gives its title two lines' room over a thicker bar."""
    name = name or "Row%d" % kind
    # The mission kind is "missionType" in the data ("type" names the component).
    item = {"type": "UIMissionItem", "missionType": MISSION_KINDS[kind], "lblAmount": "Bar/lblAmount",
            "lblTitle": "lblTitle", "lblCoin": "lyrScore/lblCoin", "bar": "Bar/Fill", "lyrScore": "lyrScore",
            "lyrOk": "lyrOk"}
    left, right = icon + 20, 175
    middle = lambda y, h: {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                           "pivot": [0.5, 0.5], "sizeDelta": [-(left + right), h],
                           "anchoredPosition": [(left - right) / 2, y]}
    kids = [
        node("Icon", frac(0, 0, 0, 1) | {"sizeDelta": [icon, -14], "anchoredPosition": [left / 2 + 2, 0]},
             [image(MISSION_ICONS[kind], preserveAspect=True)]),
        node("lblTitle", middle(36, 100) if tall else middle(21, 46), [label("", title_size, align="MiddleLeft")]),
        node("Bar", middle(-46, 44) if tall else middle(-22, 34), [], [
            node("Frame", stretch(), [image("bar_frame", kind="Sliced")]),
            node("Fill", stretch(7, 7, 7, 8), [image("bar_fill", kind="Filled", fillAmount=0)]),
            node("lblAmount", stretch(), [label("0/0", 32 if tall else 28, outline=3)]),
        ]),
        node("lyrScore", rect((1, 0.5), (-85, 0), (150, 80)), [], [
            node("Diamond", rect((0, 0.5), (28, 0), (54, 54)), [image("diamond")]),
            node("lblCoin", stretch(58, 0, 0, 0), [label(str(MISSION_COINS[kind]), 38, color=GOLD, align="MiddleLeft",
                                                         outline=4)]),
        ], active=False),
        node("lyrOk", rect((1, 0.5), (-85, 0), (84, 84)), [image("icon_check")], active=False),
    ]
    return node(name, rt, [image("tab", kind="Sliced", color="#3D57B8"), item], kids)


def ui_mission():
    rows = [mission_row(k, frac(0.03, 0.68 - 0.33 * k, 0.97, 0.98 - 0.33 * k), icon=130, title_size=42, tall=True)
            for k in range(3)]
    panel = node("lyrPanel", frac(0, 0, 1, 1) | {"sizeDelta": [-48, -200], "anchoredPosition": [0, -70]},
                 [image("panel", kind="Sliced")], [
        text("TodaysMission", "TODAY'S MISSION", rect((0.5, 1), (0, -50), (560, 70)), 46, color=INK, outline=0),
        node("trnRows", stretch(10, 84, 10, 84), [], rows),
        node("Clock", rect((0.5, 0), (-120, 52), (64, 64)), [image("icon_clock")]),
        node("lblTime", rect((0.5, 0), (40, 52), (240, 70)), [label("00:00:00", 44, color=INK, outline=0,
                                                                      align="MiddleLeft")]),
    ])
    children = [title_bar("DAILY MISSION"), panel, close_button()]
    tree = screen("UIMission", {"type": "UIMission", "lblTime": "lyrPanel/lblTime", "btnClose": "btnClose"},
                  children, veil=True)
    return rooted(landscape.ui_mission(tree))


def day_card(day, rt):
    """One UIChallengeItem: a card with the day's title, its picture (or a lock) and its name."""
    item = {"type": "UIChallengeItem", "goSelected": "goSelected", "goLocked": "goLocked", "goImage": "goImage",
            "lblTitle": "lblTitle", "lblInfo": "lblInfo", "goHighlight": "goHighlight", "id": day}
    kids = [
        node("goHighlight", stretch(-8, -8, -8, -8), [image("card_glow", kind="Sliced")], active=False),
        node("goLocked", stretch(), [image("card_locked", kind="Sliced")], [
            node("Lock", frac(0.15, 0.33, 0.85, 0.76), [image("lock", preserveAspect=True)])]),
        node("lblTitle", frac(0, 0.78, 1, 1) | {"sizeDelta": [-24, -6], "anchoredPosition": [0, -6]},
             [label("Day", 34, outline=4)]),
        node("goImage", frac(0, 0.27, 1, 0.8) | {"sizeDelta": [-20, -4]},
             [image("challenge_%d" % (day + 1), preserveAspect=True)], active=False),
        # A fixed margin above the card's bottom edge, and room for a long name on two lines.
        node("lblInfo", frac(0, 0, 1, 0.28) | {"sizeDelta": [-20, -14], "anchoredPosition": [0, 7]},
             [label(DAY_NAMES[day], 28, color=WHITE, outline=3, oneLineFrom=0.85)]),
        node("goSelected", rect((1, 1), (10, 12), (64, 64), (1, 1)), [image("icon_check")], active=False),
    ]
    card = node("Day%d" % day, rt, [image("card", kind="Sliced", raycast=True),
                                    button("OnClick", target="trnDays/Day%d" % day), item], kids)
    return card


def ui_challenge():
    cards = []
    for day in range(9):
        col, row = day % 3, day // 3
        cards.append(day_card(day, frac(col / 3, 1 - (row + 1) / 3, (col + 1) / 3, 1 - row / 3, 10)))
    children = [
        title_bar("DAILY CHALLENGES"),
        text("ForEachDay", "CHALLANGE FOR EACH DAY", rect((0.5, 1), (0, -140), (640, 50)), 32, color=WHITE),
        node("trnDays", frac(0, 0, 1, 1) | {"sizeDelta": [-48, -270], "anchoredPosition": [0, -65]}, [], cards),
        text("ComingSoon", "New challenges are coming soon", rect((0.5, 0), (0, 36), (640, 48)), 30, color=WHITE),
        close_button(),
    ]
    tree = screen("UIChallenge", {"type": "UIChallenge", "btnClose": "btnClose", "trnDays": "trnDays"}, children,
                  veil=True)
    return rooted(landscape.ui_challenge(tree))


def banner(name, key, ribbon, star_color):
    """A banner across the upper screen: rays, a ribbon with the title and two stars; the animation
    (Screens/Banner) pops it in, holds it and sends it off, and calls the sound and the removal."""
    content = node("Content", rect((0.5, 0.66), (0, 0), (640, 200)), [], [
        node("Rays", rect((0.5, 0.5), (0, 0), (420, 420)), [image("sun_rays", color="#FFFFFFC0")]),
        node("Ribbon", rect((0.5, 0.5), (0, 0), (640, 170)), [image(ribbon, kind="Sliced")], [
            node("lblTitle", stretch(90, 50, 90, 26), [label(key, 64, outline=6, font="Title")]),
        ]),
        node("StarL", rect((0.5, 0.5), (-300, 70), (90, 90)), [image("star", color=star_color)]),
        node("StarR", rect((0.5, 0.5), (300, 70), (90, 90)), [image("star", color=star_color)]),
    ])
    sound = node("Sound", rect(), [{"type": "AudioSource", "clip": "fanfare", "volume": 0.8}])
    comp = {"type": name, "sound": "Sound", "lblTitle": "Content/Ribbon/lblTitle"}
    tree = screen(name, comp, [content, sound])
    tree["components"].append({"type": "Animator", "controller": "Screens/Banner"})
    return tree


def banner_controller():
    """The banners' one clip: pop in with an overshoot (sound on entry), hold with turning rays and
    pulsing stars, then shrink away; the banner removes itself at the end."""
    def track(path, prop, keys, interp="smooth"):
        return {"path": path, "property": prop, "interp": interp, "keys": keys}
    s = lambda t, v: [t, v, v, v]
    clip = {"name": "Play", "length": 2.3, "loop": False, "tracks": [
        track("Content", "scale", [s(0, 0), s(0.22, 1.18), s(0.36, 0.94), s(0.46, 1.0), s(1.9, 1.0), s(2.05, 1.1),
                                   s(2.25, 0)]),
        track("Content/Rays", "rotation", [[0, 0, 0, 0], [2.3, 0, 0, -120]], "linear"),
        track("Content/Rays", "scale", [s(0, 0.4), s(0.4, 1.1), s(1.2, 0.95), s(2.0, 1.1)]),
        track("Content/StarL", "scale", [s(0, 0), s(0.3, 0), s(0.45, 1.3), s(0.6, 1), s(1.1, 1.2), s(1.6, 1)]),
        track("Content/StarR", "scale", [s(0, 0), s(0.38, 0), s(0.53, 1.3), s(0.68, 1), s(1.18, 1.2), s(1.68, 1)]),
        track("Content/StarL", "rotation", [[0, 0, 0, -30], [2.3, 0, 0, 40]], "linear"),
        track("Content/StarR", "rotation", [[0, 0, 0, 30], [2.3, 0, 0, -40]], "linear"),
    ], "events": [{"time": 0.05, "method": "OnPlaySound"}, {"time": 2.3, "method": "OnRemove"}]}
    return {"parameters": [], "defaultState": "Play", "clips": [clip],
            "states": [{"name": "Play", "clip": "Play"}]}


def ui_bonus():
    return banner("UIBonus", "BONUS LEVEL", "ribbon", "#FFFFFF")


def ui_challenge_spot():
    return banner("UIChallengeSpot", "CHALLENGE LEVEL", "ribbon_green", "#FFFFFF")


def completed_strip(rt):
    """The progress strip: seven UICompletedItem slots for the block of seven levels that holds the
    level just completed (placed between the current and the next theme)."""
    slots = []
    for i in range(7):
        item = {"type": "UICompletedItem", "goCheck": "goCheck", "goGift": "goGift", "goBonus": "goBonus",
                "goSun": "goSun", "id": i}
        slots.append(node("Slot%d" % i, rect((0.5, 0.5), (-156 + 52 * i, 0), (46, 46)), [image("strip_slot"), item], [
            node("goSun", rect((0.5, 0.5), (0, 0), (120, 120)), [image("sun_rays")], active=False),
            node("goGift", rect((0.5, 0.5), (0, 30), (34, 34)), [image("icon_gift")], active=False),
            node("goBonus", rect((0.5, 0.5), (0, 30), (34, 34)), [image("bonus_mark")], active=False),
            node("goCheck", rect((0.5, 0.5), (0, 0), (40, 40)), [image("icon_check")], active=False),
        ]))
    return node("trnCompleted", rt, [], slots)
