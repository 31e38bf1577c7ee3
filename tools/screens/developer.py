"""The HUD's developer bar (shown in developer mode): reset, previous / next level, the language and
level selectors."""
from kit import INK, WHITE, big_button, button, image, label, node, rect

# The languages the game ships texts for (assets/Language/<name>.txt).
LANGUAGES = ["Arabic", "ChineseSimplified", "English", "French", "German", "Japanese", "Portuguese", "Russian",
             "Spanish", "Turkish"]


def selector(name, method, x, width, options=()):
    caption = node("lblCaption", rect((0.5, 0.5), (-16, 0), (width - 56, 52)),
                   [label("", 24, color=INK, outline=0, align="MiddleLeft")])
    arrow = node("Arrow", rect((1, 0.5), (-26, 0), (30, 30)), [image("icon_arrow", preserveAspect=True)],
                 )
    arrow["euler"] = [0, 0, -90]
    return node(name, rect((0, 0.5), (x, 0), (width, 60), (0, 0.5)),
                [image("tab", kind="Sliced", color="#FFFFFF", raycast=True),
                 {"type": "Dropdown", "options": list(options), "captionText": "lyrDeveloper/%s/lblCaption" % name,
                  "itemHeight": 48, "maxVisibleItems": 9, "itemFontSize": 24,
                  "onValueChanged": [{"target": "", "method": method}]}],
                [caption, arrow])


def small(name, text_, x, method, width=64):
    return node(name, rect((0, 0.5), (x, 0), (width, 60), (0, 0.5)),
                [image("button_grey", kind="Sliced", raycast=True), button(method)],
                [node("lbl", rect((0.5, 0.5), (0, 2), (width, 56)), [label(text_, 30, color=WHITE, outline=3)])])


def developer_bar():
    """A row along the bottom edge, under the menu buttons."""
    # Developer tools keep their left-to-right order in every language.
    return node("lyrDeveloper", rect((0.5, 0), (0, 6), (700, 64), (0.5, 0)), [{"type": "LeftToRight"}], [
        small("btnPrevLevel", "<", 150, "OnClickPrevLevel"),
        small("btnNextLevel", ">", 220, "OnClickNextLevel"),
        selector("dropdown", "OnSelectLanguage", 296, 210, LANGUAGES),
        selector("dropdownLevel", "OnSelectLevel", 516, 180),
    ], active=False)


def reset_button():
    reset = big_button("btnReset", "button_grey", "RESET", rect((0, 0), (10, 8), (130, 60), (0, 0)), "OnClickReset",
                       size=26, active=False)
    reset["components"].append({"type": "LeftToRight"})
    return reset
