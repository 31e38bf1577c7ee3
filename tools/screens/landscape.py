"""Landscape forms of the menus around the loop (a canvas of 1280 x 720 units): the daily missions as
three cards side by side, and the daily challenges with cards and texts large enough to read. Each adds
LandscapeRects (kit.land) to the portrait tree that menus.py builds."""
from kit import land

# A menu's title wider than tall: the width between the corners' buttons.
TITLE = (900, 100)

# The missions panel and its three cards, canvas units.
MISSION_PANEL = (1200, 560)
MISSION_CARD = (376, 380)
MISSION_GAP = 392


def _child(n, name):
    return next(c for c in n.get("children", []) if c["name"] == name)


def mission_card(row, k):
    """Row k of the missions list as a card: the icon and title at the top, the bar across the middle
    and the reward or the done mark under it."""
    land(row, (0.5, 0.5), ((k - 1) * MISSION_GAP, 0), size=MISSION_CARD)
    w, h = MISSION_CARD
    icon = 120
    title_x = icon + 30
    land(_child(row, "Icon"), (0, 1), (20 + icon / 2, -16 - icon / 2), size=(icon, icon))
    land(_child(row, "lblTitle"), (0, 1), ((title_x + w - 16) / 2, -16 - icon / 2), size=(w - 16 - title_x, icon))
    land(_child(row, "Bar"), (0.5, 0.5), (0, -38), size=(w - 40, 44))
    land(_child(row, "lyrScore"), (0.5, 0), (8, 62), size=(150, 80))
    land(_child(row, "lyrOk"), (0.5, 0), (0, 62), size=(84, 84))
    return row


def ui_mission(tree):
    """The missions screen wider than tall: title over a wide panel of three mission cards."""
    land(_child(tree, "txtTitle"), (0.5, 1), (0, -62), size=TITLE)
    panel = _child(tree, "lyrPanel")
    land(panel, (0.5, 0.5), (0, -52), size=MISSION_PANEL)
    rows = _child(panel, "trnRows")
    for k, row in enumerate(rows["children"]):
        mission_card(row, k)
    return tree


# The challenge days wider than tall: two rows (UIChallenge puts five over four) in a view of this size;
# each card's title and name are drawn larger in their room than the portrait cards'.
DAYS_VIEW = (1240, 470)


def day_card(card):
    land(_child(card, "lblTitle"), (0.5, 1), (0, -28), 1.3, (160, 40))
    land(_child(card, "goImage"), (0.5, 0.5), (0, 8), size=(196, 92))
    # Room for a long name on two lines.
    land(_child(card, "lblInfo"), (0.5, 0), (0, 38), 1.15, (176, 58))
    return card


def ui_challenge(tree):
    land(_child(tree, "txtTitle"), (0.5, 1), (0, -66), size=TITLE)
    land(_child(tree, "txtForEachDay"), (0.5, 1), (0, -132), 1.15)
    days = _child(tree, "trnDays")
    land(days, (0.5, 0.5), (0, -62), size=DAYS_VIEW)
    for card in days["children"]:
        day_card(card)
    land(_child(tree, "txtComingSoon"), (0.5, 0), (0, 34), 1.15)
    return tree


def ui_game(tree):
    """The HUD wider than tall: the logo smaller and higher, clear of the drag hand, and the VIP gift
    beside the road instead of over the logo."""
    land(_child(tree, "lyrLogo"), (0.5, 1), (0, -120), 0.8)
    land(_child(tree, "lyrVipGift"), (0.5, 0.5), (-360, 40))
    return tree


def ui_level_complete(tree):
    """The level-complete screen wider than tall: the missions panel larger, under the title."""
    land(_child(tree, "lyrMission"), (0.5, 0.5), (0, -20), 1.15)
    return tree
