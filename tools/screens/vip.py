"""The VIP items screen: four tabs of nine choices (sweeper models, level sets, themes, trail
effects) on a paging scroll view, each choice with the picture of what it gives (vip_art)."""
from kit import (GOLD, INK, WHITE, button, image, label, land, node, pager, rect, round_button, screen, stretch,
                 text)

TABS = ["SWEEPERS", "LEVELS", "THEMES", "EFFECTS"]
# Choices that name what they give (the others are pictures alone).
NAMES = {9: "DEFAULT LEVELS", 10: "VIP LEVELS", 27: "NO EFFECT"}
# Slots with nothing behind them yet: shown locked, never selectable.
SOON = set(range(11, 18)) | set(range(22, 27))
PANEL = "lyrMain"
PAGER = PANEL + "/scrollSnap"


# Choices whose picture the game draws from its models when the atlas loads (screens/StoreArt); the
# others are SVG from vip_art.
DRAWN = set(range(0, 9)) | set(range(18, 22))


def picture(vid):
    return ("vip_item_%d" if vid in DRAWN else "vip_%d") % vid


def item(vid, x, y):
    path = "%s/Content/Page%d/Item%d" % (PAGER, vid // 9, vid)
    kids = [node("imgSkin", rect((0.5, 0.5), (0, 8), (168, 168)), [image(picture(vid), preserveAspect=True)])]
    if vid in NAMES:
        kids[0] = node("imgSkin", rect((0.5, 0.5), (0, 22), (144, 144)), [image(picture(vid), preserveAspect=True)])
    if vid in SOON:
        kids.append(node("goLocked", rect((1, 1), (-18, -18), (52, 52)), [image("lock")]))
    else:
        kids.append(node("goNew", rect((0, 1), (-8, 6), (72, 52), (0, 1)), [image("new_sign")], active=False))
    kids.append(node("goSelected", stretch(-6, -6, -6, -6), [image("item_frame", kind="Sliced")], [
        node("Check", rect((1, 1), (-8, -8), (64, 64)), [image("icon_check")])], active=False))
    if vid in NAMES:
        # Over the selection frame, clear of its border; a long name takes two lines under the picture.
        kids.append(node("txtName", rect((0.5, 0), (0, 31), (184, 56)),
                         [label(NAMES[vid], 24, color=WHITE, outline=3, oneLineFrom=0.85, align="LowerCenter")]))
    comps = [image("panel", kind="Sliced", color="#5B7BE8", raycast=True),
             {"type": "UIVipItem", "id": vid, "goSelected": path + "/goSelected", "imgSkin": path + "/imgSkin",
              "img": path, "goNew": path + "/goNew"} if vid not in SOON else
             {"type": "UIVipItem", "id": vid, "goSelected": path + "/goSelected", "imgSkin": path + "/imgSkin",
              "img": path}]
    if vid not in SOON:
        comps.insert(1, {"type": "Button", "transition": "TintAndScale", "pressedScale": 0.92,
                         "onClick": [{"target": path, "method": "OnClick"}]})
    n = node("Item%d" % vid, rect((0.5, 0.5), (x, y), (200, 214)), comps, kids)
    n["tag"] = "StoreItem"
    # Wider than tall: a page is two rows, five choices over four.
    slot = vid % 9
    row, col = (0, slot) if slot < 5 else (1, slot - 5)
    land(n, (0.5, 0.5), (-424 + 212 * col + (106 if row else 0), 112 - 224 * row))
    return n


def page(tab):
    return [item(tab * 9 + i, -212 + 212 * (i % 3), 228 - 228 * (i // 3)) for i in range(9)]


# The landscape panel and pager (canvas units), and the spacing of its wider pages.
LAND_PANEL = (1240, 700)
LAND_VIEW = (1160, 450)
LAND_SPACING = 1240
LAND_TAB = (210, 84)
LAND_TAB_PITCH = 240


def tabs():
    # A long tab name is drawn a little narrower (down to 0.65 of its width) before it gets smaller than 24.
    out = []
    for t, key in enumerate(TABS):
        out.append(node("Tab%d" % t, rect((0.5, 1), (-246 + 164 * t, -196), (160, 84)),
                        [image("tab", kind="Sliced", raycast=True),
                         {"type": "Button", "transition": "TintAndScale", "pressedScale": 0.92,
                          "onClick": [{"target": "", "method": "OnClickTab", "arg": t}]}],
                        [text("Tab%d" % t, key, stretch(8, 10, 8, 12), 30, color=WHITE, outline=3, wrap=False, minSize=24,
                              condense=0.65)]))
    return out


def dots():
    return node("trnPoints", rect((0.5, 0), (0, 34), (200, 30)), [], [
        node("Point%d" % i, rect((0.5, 0.5), (-60 + 40 * i, 0), (22, 22)), [image("stage_mark")]) for i in range(4)])


def land_pager(scroll):
    """The pager's landscape form: a wider view, and its content and pages laid out to match."""
    land(scroll, (0.5, 0.5), (0, -90), size=LAND_VIEW)
    content = scroll["children"][0]
    land(content, (0.5, 0.5), (0, 0), size=LAND_VIEW)
    for i, pg in enumerate(content["children"]):
        land(pg, (0.5, 0.5), (LAND_SPACING * i, 0), size=LAND_VIEW)
    return scroll


def ui_vip():
    scroll = pager("scrollSnap", rect((0.5, 0.5), (0, -70), (660, 700)), PAGER, [page(t) for t in range(4)], 720,
                   owner_key="vip", owner="")
    # Wider than tall the tabs are wider and a little larger, so that their labels read well.
    tab_row = [land(t, (0.5, 1), (LAND_TAB_PITCH * (i - 1.5), -166), 1.1, LAND_TAB) for i, t in enumerate(tabs())]
    main = node(PANEL, rect((0.5, 0.5), (0, 0), (700, 1080)), [], [
        land(node("Board", stretch(0, 0, 0, 150), [image("panel", kind="Sliced", color="#2D3F8F")]), (0.5, 0.5),
             (0, -44), size=(LAND_PANEL[0], LAND_PANEL[1] - 88)),
        land(node("Ribbon", rect((0.5, 1), (0, -20), (480, 110)), [image("button_orange", kind="Sliced")], [
            text("Title", "VIP SPECIALS", stretch(30, 16, 30, 20), 54)]), (0.5, 1), (0, -62)),
        round_button("btnClose", "icon_close", rect((1, 1), (-4, -10), (96, 100), (1, 1)), "OnClickClose"),
        *tab_row,
        land_pager(scroll),
        land(dots(), (0.5, 0), (0, 18)),
    ])
    land(main, (0.5, 0.5), (0, 0), size=LAND_PANEL)
    refs = {"scrollSnap": PAGER, "btnClose": PANEL + "/btnClose", "lyrMain": PANEL}
    return screen("UIVip", dict(type="UIVip", **refs), [main], veil=True)


SCREENS = {"UIVip": ui_vip}
