"""The small dialogs: the ad notice, the rating prompt, the update notice and the consent dialog."""
from kit import (GOLD, INK, WHITE, big_button, button, image, label, land, node, rect, round_button, screen,
                 stretch, text)

CENTER = (0.5, 0.5)
VEIL = "#10183CC8"


def overlay(name, component, children, order):
    """An overlay: its own canvas drawn over the screen it is laid on, and a veil that takes the taps."""
    tree = screen(name, component, [node("Veil", stretch(), [image(color=VEIL, raycast=True)])] + children)
    tree["components"].insert(1, {"type": "Canvas", "referenceResolution": [720, 1280], "sortingOrder": order})
    return tree


def panel(size, children, y=0):
    return node("imgPanel", rect(CENTER, (0, y), size), [image("panel", kind="Sliced")], children)


def ribbon(key, width):
    """The panel's title on a blue banner across its top edge."""
    return node("Ribbon", rect((0.5, 1), (0, 0), (width, 104)), [image("button_blue", kind="Sliced")], [
        text("Title", key, stretch(30, 16, 30, 18), 50)])


def close_button(method):
    return round_button("btnClose", "icon_close", rect((1, 1), (26, 26), (84, 88), (1, 1)), method)


def ui_ad():
    spinner = node("goSpinner", rect(CENTER, (0, 70), (96, 96)), [image("spinner")])
    body = [spinner, node("lblTitle", rect(CENTER, (0, -40), (500, 150)),
                          [label("LOADING AD...", 46, color=INK, outline=0, richText=False)])]
    # A tap on the notice puts it away, as a finger would a toast.
    box = panel((560, 320), body)
    box["components"][1]["raycastTarget"] = True
    box["components"].append(button("OnClick"))
    tree = screen("UIAd", {"type": "UIAd", "lblTitle": "imgPanel/lblTitle", "goSpinner": "imgPanel/goSpinner",
                           "goPanel": "imgPanel"}, [box])
    tree["components"].insert(1, {"type": "Canvas", "referenceResolution": [720, 1280], "sortingOrder": 100})
    return tree


def ui_android_rate():
    stars = []
    for i in range(5):
        stars.append(node("Star%d" % (i + 1), rect(CENTER, (-200 + 100 * i, -20), (96, 96)),
                          [image("star_empty", raycast=True), button("OnClickStar", i + 1)],
                          [node("Fill", stretch(), [image("star")], active=False)]))
    body = [
        ribbon("RATE US", 460),
        text("Question", "Do you like the game?", rect(CENTER, (0, 90), (520, 70)), 40, color=INK, outline=0),
        node("trnStars", rect(CENTER, (0, 0), (520, 120)), [], stars),
        node("Hand", rect(CENTER, (180, -120), (80, 92)), [image("hand", preserveAspect=True)]),
        close_button("OnClickClose"),
    ]
    return overlay("UIAndroidRate", {"type": "UIAndroidRate", "trnStars": "imgPanel/trnStars",
                                     "goClose": "imgPanel/btnClose", "goPanel": "imgPanel"},
                   [panel((600, 400), body)], 60)


def ui_update():
    body = [
        ribbon("NEW VERSION", 460),
        node("Logo", rect(CENTER, (0, 40), (300, 116)), [image("logo", preserveAspect=True)]),
        big_button("btnUpdate", "button_green", "UPDATE", rect(CENTER, (0, -110), (440, 112)), "GoStore", size=50),
        close_button("Close"),
    ]
    return overlay("UIUpdate", {"type": "UIUpdate", "goUpdate": "imgPanel/btnUpdate",
                                "goClose": "imgPanel/btnClose", "goPanel": "imgPanel"},
                   [panel((600, 440), body)], 70)


def ui_gdpr():
    check = node("tglConsent", rect(CENTER, (-210, -10), (92, 92)),
                 [image("check_box", raycast=True),
                  {"type": "Toggle", "transition": "Scale", "pressedScale": 0.9, "graphic": "imgPanel/tglConsent/Check",
                   "onValueChanged": [{"target": "", "method": "OnClickToggle"}]}],
                 [node("Check", stretch(-8, 4, -14, -12), [image("icon_check", enabled=False)])])
    privacy = node("btnPrivacy", rect(CENTER, (0, -150), (560, 60)),
                   [image(color="#FFFFFF00", raycast=True), button("OnClickPrivacy")],
                   [text("Privacy", "Privacy Policy", stretch(0, 8, 0, 0), 34, color="#2F6BFF", outline=0),
                    node("Line", rect((0.5, 0), (0, 8), (260, 3)), [image(color="#2F6BFF")])])
    # Wider than tall: the shield on the panel's left, the texts and controls in a column on its right.
    col = 170
    body = [
        land(node("Shield", rect((0.5, 1), (0, 40), (150, 150)), [image("shield", preserveAspect=True)]), CENTER,
             (-330, 10), 1.7),
        land(text("Consent", "I hereby consent to Orvex Games", rect(CENTER, (0, 150), (560, 110)), 44, color=INK,
                  outline=0, oneLineFrom=0.8), CENTER, (col, 175), size=(660, 110)),
        land(text("Accept", "I Accept", rect(CENTER, (50, -10), (380, 80)), 46, color=INK, outline=0,
                  align="MiddleLeft"), CENTER, (col + 50, 65)),
        land(check, CENTER, (col - 210, 65)),
        land(text("Hint", "By checking ON the box above", rect(CENTER, (0, -90), (540, 56)), 30, color="#5B6A9A",
                  outline=0), CENTER, (col, -15)),
        land(privacy, CENTER, (col, -80)),
        land(big_button("btnOk", "button_green", "OK", rect(CENTER, (0, -270), (340, 112)), "OnClickOk", size=54),
             CENTER, (col, -195)),
        close_button("OnClickClose"),
    ]
    body[-1]["active"] = False
    refs = {"btnOk": "imgPanel/btnOk", "goClose": "imgPanel/btnClose", "tglConsent": "imgPanel/tglConsent",
            "goPanel": "imgPanel"}
    return screen("UIGDPR", dict(type="UIGDPR", **refs),
                  [node("Veil", stretch(), [image(color="#3B6FD8", raycast=True)]),
                   land(panel((640, 720), body, 20), CENTER, (0, 0), size=(1080, 580))])


SCREENS = {"UIAd": ui_ad, "UIAndroidRate": ui_android_rate, "UIUpdate": ui_update, "UIGDPR": ui_gdpr}
