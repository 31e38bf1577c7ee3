"""The reward screens after a level: the unlock offer (UIUnlock) and the chest room (UIChest)."""
from clips import animator
from kit import GOLD, INK, WHITE, big_button, button, image, label, land, node, rect, screen, stretch, text

TOP = (0.5, 1)


def _at(y, x=0, size=(100, 100)):
    """A rect anchored at a fraction of the screen's height, so portrait and landscape both fit."""
    return rect((0.5, y), (x, 0), size)


def _link(name, key, rt, method, active=True):
    """A plain text control under a main button (the decline)."""
    return node(name, rt, [image(color="#00000001", raycast=True), button(method)],
                [text(name, key, stretch(), 38, color=WHITE)], active)


def _land(n, anchor, pos=(0, 0), scale=1):
    """The node placed at `anchor` + `pos` (and scaled) when the screen is wider than tall."""
    n["components"].append({"type": "LandscapeRect", "anchor": list(anchor), "position": list(pos), "scale": scale})
    return n


def ui_unlock():
    item = node("lyrItem", _at(0.57, size=(520, 460)), [], [
        node("goRays", rect(size=(700, 700)), [image("rays", color="#FFFFFFC0")], active=False),
        node("Glow", rect(size=(420, 420)), [image("glow")]),
        node("imgReward", rect(size=(300, 300)), [image("store_item_0", preserveAspect=True)]),
        node("imgTheme", rect(size=(400, 300)), [image("store_item_28", preserveAspect=True)], active=False),
        node("lyrAnimals", rect(size=(320, 320)), [], [
            node("lyrAnimal", stretch(), [image("store_item_36", preserveAspect=True), {"type": "UiModel"}])],
             active=False),
    ])
    bar = node("goBar", _at(0.33, size=(460, 70)), [], [
        node("Frame", stretch(), [image("bar_frame")]),
        node("imgBar", stretch(10, 12, 10, 12), [image("bar_fill", kind="Filled", fillAmount=0)]),
        node("lblBar", stretch(), [label("%0", 36)]),
        node("Lock", rect((1, 0.5), (10, 4), (86, 86)), [image("lock")]),
        node("Check", rect((1, 0.5), (10, 4), (86, 86)), [image("icon_check")], active=False),
    ])
    get_it = big_button("goUnlock", "button_green", "GET IT!", _at(0.2, size=(500, 120)), "OnClickAd", size=56,
                        icon="icon_video")
    children = [
        text("Congrats", "CONGRATULATIONS", rect(TOP, (0, -80), (680, 96)), 64, color=GOLD, outline=6),
        # Wider than tall the offer's name has the width of the screen.
        land(node("lblTitle", rect(TOP, (0, -180), (660, 110)),
                        [label("", 50, color=WHITE, outline=5, wrap=True, minSize=22)]), TOP, (0, -175), size=(1100, 100)),
        _land(item, (0.3, 0.4), scale=0.8), _land(bar, (0.72, 0.56)), _land(get_it, (0.72, 0.36)),
        _land(_link("goNoThanks", "LOSE IT", rect((0.5, 0.2), (0, -116), (420, 70)), "OnClickThanks", active=False),
              (0.72, 0.36), (0, -110)),
    ]
    refs = {"lblTitle": "lblTitle", "imgReward": "lyrItem/imgReward", "imgTheme": "lyrItem/imgTheme",
            "goNoThanks": "goNoThanks", "goUnlock": "goUnlock", "imgUnlock": "goUnlock",
            "lyrAnimals": "lyrItem/lyrAnimals", "lyrAnimal": "lyrItem/lyrAnimals/lyrAnimal",
            "imgBar": "goBar/imgBar", "lblBar": "goBar/lblBar"}
    offer = screen("UIUnlock", dict(type="UIUnlock", anim="", **refs), children, veil=True)
    offer["components"].append(animator("Unlock"))
    return offer


def _small(n):
    n["scale"] = [0, 0, 0]
    return n


def _chest(i):
    col, row = i % 3, i // 3
    sound = lambda name, clip: node(name, rect(size=(10, 10)), [{"type": "AudioSource", "clip": clip}])
    return node("Chest%d" % i, rect((0.5, 0.5), ((col - 1) * 200, (1 - row) * 170), (180, 158)), [
        image(color="#00000001", raycast=True),
        {"type": "Button", "transition": "TintAndScale", "pressedScale": 0.92,
         "onClick": [{"target": "trnChests/Chest%d" % i, "method": "OnClick"}]},
        {"type": "UIChestItem", "lblScore": "trnChests/Chest%d/lblScore" % i,
         "goStar": "trnChests/Chest%d/goStar" % i, "imgBest": "trnChests/Chest%d/imgBest" % i, "asChoice": "trnChests/Chest%d/asChoice" % i,
         "asOpen": "trnChests/Chest%d/asOpen" % i, "asBest": "trnChests/Chest%d/asBest" % i,
         "anim": "trnChests/Chest%d" % i},
        animator("ChestItem"),
    ], [
        node("Rays", rect((0.5, 0.5), (0, 20), (210, 210)), [image("sun_rays", color="#FFFFFFB0")], active=False),
        node("imgChest", stretch(), [image("chest", preserveAspect=True)]),
        node("imgOpen", stretch(), [image("chest_open", preserveAspect=True)], active=False),
        # Shown at no size until the opening pops them out.
        _small(node("goStar", rect((0.5, 0.5), (-34, 36), (56, 56)), [image("diamond"),
                                                                    {"type": "AudioSource", "clip": "coin"}])),
        _small(node("lblScore", rect((0.5, 0.5), (28, 36), (110, 60)), [label("0", 40, color=GOLD)])),
        node("imgBest", rect((0.5, 0.5), (0, 40), (130, 130)), [image("store_item_18", preserveAspect=True)],
             active=False),
        sound("asChoice", "click"), sound("asOpen", "chest"), sound("asBest", "success"),
    ])


def ui_chest():
    keys = [node("Key%d" % i, rect((0.5, 0.5), ((i - 1) * 84, 0), (76, 76)), [image("key")]) for i in range(3)]
    slots = [node("Slot%d" % i, rect((0.5, 0.5), ((i - 1) * 84, 0), (76, 76)), [image("key_slot")])
             for i in range(3)]
    best = node("goBestLayer", rect(TOP, (0, -318), (420, 200)), [], [
        node("goBest", stretch(), [image("panel", kind="Sliced")], [
            text("BestReward", "BEST REWARD", rect(TOP, (0, -30), (400, 56)), 36, color=INK, outline=0),
            node("Glow", rect((0.5, 0.5), (0, -24), (190, 190)), [image("glow")]),
            node("imgBest", rect((0.5, 0.5), (0, -24), (130, 130)), [image("store_item_18", preserveAspect=True)]),
        ]),
    ])
    offer = big_button("adButton", "button_green", "+ 6", _at(0.13, size=(360, 116)), "OnClickAd", size=56,
                       active=False, icon="icon_video")
    offer["components"].append({"type": "BtnUnlock"})
    offer["children"].append(node("Key", rect((1, 0.5), (-50, 0), (70, 70)), [image("key")]))
    offer["children"].append(node("imgBestOffer", rect((1, 1), (22, 58), (74, 74), (1, 1)), [], [
        node("Glow", stretch(-10, -10, -10, -10), [image("glow")]),
        node("Picture", stretch(), [image("store_item_18", preserveAspect=True)])]))
    right = (0.84, 0.45)
    children = [
        text("Title", "CHEST ROOM", rect(TOP, (0, -76), (680, 100)), 72, color=GOLD, outline=6),
        # Clear of the best reward's panel under it.
        node("lyrScore", rect((1, 1), (-20, -136), (230, 76), (1, 1)), [image("tab", color="#1D2A66D0",
                                                                              kind="Sliced")], [
            node("rtStar", rect((0, 0.5), (36, 0), (60, 60)), [image("diamond")]),
            node("lblScore", stretch(70, 4, 16, 4), [label("0", 40, align="MiddleRight")]),
        ]),
        _land(best, (0.16, 0.5), scale=0.85),
        _land(node("trnChests", _at(0.42, size=(600, 500)), [], [_chest(i) for i in range(9)]), (0.5, 0.43),
              scale=0.78),
        _land(node("goHand", rect((0.5, 0.42), (40, 130), (90, 104)), [image("hand")]), (0.5, 0.43), (31, 101)),
        _land(node("trnSlots", rect((0.5, 0.13), (0, 0), (260, 90)), [], slots), right),
        _land(node("goKeyLayer", rect((0.5, 0.13), (0, 0), (260, 90)), [], keys + [
            text("TapToOpen", "TAP TO OPEN!", rect((0.5, 1), (0, 40), (560, 60)), 40)]), right),
        _land(node("goX2", rect((0.5, 0.13), (200, 30), (110, 76)), [image("x2_sign")], active=False), right, (0, 110)),
        # Its best-reward picture sticks out at the top right: a little in from the screen's edge.
        _land(offer, right, (-24, 0)),
        _land(_link("noThanks", "NO, THANKS", rect((0.5, 0.13), (0, -104), (420, 66)), "OnClickNoThanks",
                    active=False), right, (0, -104)),
        # Narrower when wide, so it stays on screen and clear of the chests.
        _land(big_button("goContinue", "button_orange", "TAP TO CONTINUE", _at(0.13, size=(500, 116)),
                         "OnClickContinue", size=44, active=False), (0.86, 0.45), scale=0.7),
        node("lblReward", rect(TOP, (0, -420), (300, 60)), [label("", 40, color=GOLD)]),
        node("trnFly", stretch(), []),
    ]
    refs = {"lblScore": "lyrScore/lblScore", "goKeyLayer": "goKeyLayer", "adButton": "adButton",
            "noThanks": "noThanks", "goContinue": "goContinue", "goBestLayer": "goBestLayer",
            "goBest": "goBestLayer/goBest", "goX2": "goX2", "goHand": "goHand",
            "imgBest": "goBestLayer/goBest/imgBest", "rtStar": "lyrScore/rtStar", "lblReward": "lblReward",
            "lblPlus": "adButton/txtadButton", "trnChests": "trnChests", "trnFly": "trnFly",
            "imgBestOffer": "adButton/imgBestOffer/Picture"}
    room = screen("UIChest", dict(type="UIChest", anim="", **refs), children, veil=True)
    room["components"].append(animator("Chest"))
    return room
