"""The store screen: six tabs of nine items in a pager, the draw buttons and the diamond counter."""
from clips import animator
from kit import GOLD, INK, image, label, land, node, pager, rect, round_button, stretch, text

TOP, BOTTOM = (0.5, 1), (0.5, 0)
TABS = ("SKINS", "COLORS", "ANIMALS", "THEMES", "HEROES", "BALLS")
PAGE = (680, 640)
CARD = (204, 196)
PAGER = "Pager"


def item(tab, slot):
    """One item card (UIStoreItem): picture, lock, selection frame, "new" sign, confetti."""
    iid = tab * 9 + slot
    name = "Item%d" % iid
    path = "%s/Content/Page%d/%s" % (PAGER, tab, name)
    x, y = (slot % 3 - 1) * 224, (1 - slot // 3) * 210
    kids = [
        node("Picture", stretch(14, 14, 14, 14), [image("store_item_%d" % iid, preserveAspect=True)]),
        node("goSoon", rect((0.5, 0.5), (0, 0), (84, 84)), [image("icon_soon")], active=False),
        node("goLocked", rect((1, 0), (-34, 34), (60, 60)), [image("lock")], active=False),
        node("goSelected", stretch(-10, -10, -10, -10), [image("store_frame", kind="Sliced")], [
            node("Check", rect((1, 1), (-4, -4), (56, 56), (1, 1)), [image("icon_check")])], active=False),
        node("goNew", rect((0, 1), (46, -14), (88, 52)), [image("new_sign")], active=False),
        node("Confetti", rect(), [{"type": "ParticleSystem", "preset": "Confetti", "playOnAwake": False}],
             active=False),
    ]
    comp = {"type": "UIStoreItem", "id": iid, "img": path, "imgSkin": path + "/Picture",
            "goSoon": path + "/goSoon", "goLocked": path + "/goLocked", "goSelected": path + "/goSelected",
            "goNew": path + "/goNew", "confetti": path + "/Confetti", "anim": path}
    click = {"type": "Button", "transition": "Scale", "pressedScale": 0.93,
             "onClick": [{"target": path, "method": "OnClick"}]}
    n = node(name, rect((0.5, 0.5), (x, y), CARD), [image("store_card", kind="Sliced", raycast=True), click, comp,
                                                    animator("StoreItem")], kids)
    n["tag"] = "StoreItem"
    return n


# Wider than tall the tabs stand in a column left of the cards, larger (LAND_TAB_SCALE) so that their
# labels read well; the active tab's mark sits under it in either form.
LAND_TAB = (150, 54)
LAND_TAB_SCALE = 1.35
LAND_TAB_PITCH = 90


def tabs():
    heads = []
    for t in range(6):
        # Wider than tall the label is drawn at about the same size (scaled, in the same room).
        kids = [land(text(TABS[t].title(), TABS[t], stretch(5, 10, 5, 10), 28, outline=3, wrap=False, minSize=22,
                          condense=0.65), (0.5, 0.5), (0, 1), 1.07, (131, 49))]
        if t == 0:
            # UIStore moves the mark under whichever tab is active.
            kids.append(land(node("Arrow", rect((0.5, 0.5), (0, -56), (70, 14)), [image("bar_fill")]), (0.5, 0.5),
                             (0, -33), size=(60, 8)))
        head = node("Tab%d" % t, rect((0.5, 0.5), (120 * t - 300, 0), (116, 96)),
                    [image("tab", kind="Sliced", raycast=True),
                     {"type": "Button", "transition": "TintAndScale", "pressedScale": 0.92,
                      "onClick": [{"target": "", "method": "OnClickTab", "arg": t}]}], kids)
        heads.append(land(head, TOP, (0, -37 - LAND_TAB_PITCH * t), LAND_TAB_SCALE, LAND_TAB))
    column = (LAND_TAB[0] * LAND_TAB_SCALE + 8, LAND_TAB_PITCH * 6)
    return land(node("Tabs", rect(TOP, (0, -196), (720, 110)), [], heads), (0, 1), (130, -134 - column[1] / 2),
                size=column)


def draw_button(name, sprite_name, x, lines, method, price=None, price_icon=None, key="UNLOCK RANDOM"):
    """A draw button: its title on top and the price (icon and figure, or a word) under it. The title
    has room for two lines and takes them unless one line keeps nine tenths of the size."""
    kids = [text(name + "Title", key, rect((0.5, 1), (0, -44), (300, 76)), 30, oneLineFrom=0.9, minSize=17)]
    if price_icon:
        kids.append(node("Icon", rect((0.5, 0), (-62, 38), (52, 52)), [image(price_icon)]))
    if price is not None:
        if lines:
            kids.append(text(name + "Price", price, rect((0.5, 0), (22, 38), (150, 52)), 34, color=GOLD))
        else:
            kids.append(node("lblPrice", rect((0.5, 0), (22, 38), (150, 52)), [label(price, 36, color=GOLD)]))
    return node(name, rect((0.5, 0.5), (x, 0), (320, 146)),
                [image("button_green", kind="Sliced", raycast=True),
                 {"type": "Button", "transition": "TintAndScale", "pressedScale": 0.9,
                  "onClick": [{"target": "", "method": method}]}], kids, active=False)


def buttons():
    # Wider than tall the pair of draw buttons stands one over the other beside the cards.
    up, down = (0.5, 0.5), (0.5, 0.5)
    kids = [
        land(draw_button("btnCoin", "button_green", -170, False, "OnClickCoin", "3000", "diamond"), up, (0, 80)),
        land(draw_button("btnRewarded", "button_green", 170, False, "OnClickRewarded", "+1000", "icon_video"), down,
             (0, -80)),
        land(draw_button("btnTheme", "button_green", 0, False, "OnClickTheme", "6000", "diamond"), up, (0, 0)),
        land(draw_button("btnRewarded2", "button_green", -170, True, "OnClickRewardedWithoutCoin", "FREE",
                         "icon_video"), up, (0, 80)),
        land(draw_button("btnHero", "button_green", 170, False, "OnClickHero", "6000", "diamond"), down, (0, -80)),
        land(node("goUnlockInChest", rect((0.5, 0.5), (0, 0), (560, 124)), [image("panel", kind="Sliced")], [
            node("Chest", rect((0, 0.5), (70, 4), (96, 96)), [image("chest", preserveAspect=True)]),
            text("UnlockInChest", "UNLOCK IN CHEST ROOM!", stretch(130, 14, 24, 14), 34, color=INK, outline=0),
        ], active=False), (0.5, 0.5), (0, 0), 0.8),
    ]
    return land(node("lyrButtons", rect(BOTTOM, (0, 130), (720, 140)), [], kids), (0.5, 0.5), (385, -90), 0.9)


def ui_store():
    pages = [[item(t, s) for s in range(9)] for t in range(6)]
    view = land(pager(PAGER, rect((0.5, 0.5), (0, 20), PAGE), PAGER, pages, 760, owner_key="store", owner=""),
                (0.5, 0.5), (-100, -10), 0.85)
    counter = node("lyrScore", rect((1, 1), (-20, -40), (230, 76), (1, 1)), [image("tab", color="#1D2A66D0",
                                                                                   kind="Sliced")], [
        node("Icon", rect((0, 0.5), (36, 0), (60, 60)), [image("diamond")]),
        node("lblScore", stretch(70, 4, 16, 4), [label("0", 40, align="MiddleRight")]),
    ])
    children = [
        node("Background", stretch(), [image("store_bg", raycast=True)]),
        land(text("Title", "STORE", rect(TOP, (-50, -78), (320, 90)), 64, color=GOLD, outline=6, wrap=False), TOP,
             (385, -180)),
        round_button("btnClose", "icon_close", rect((0, 1), (20, -30), (96, 100), (0, 1)), "OnClickClose"),
        counter, tabs(), view, buttons(),
    ]
    refs = {"lblScore": "lyrScore/lblScore", "scrollSnap": PAGER, "rctArrow": "Tabs/Tab0/Arrow", "rctScore": "lyrScore",
            "goUnlockInChest": "lyrButtons/goUnlockInChest"}
    for t in range(6):
        refs["imgTab%d" % t] = "Tabs/Tab%d" % t
    for b in ("Coin", "Theme", "Hero", "Rewarded", "Rewarded2"):
        refs["btn" + b] = "lyrButtons/btn" + b
        refs["imgBtn" + b] = "lyrButtons/btn" + b
    root = {"name": "UIStore", "components": [stretch(), dict(type="UIStore", anim="", **refs), animator("Store")],
            "children": children}
    return root
