#!/usr/bin/env python3
"""Writes the screen templates into assets/Screens/ and the menus' pictures into assets/ui/ (run from
anywhere)."""
import os

import clips
import developer
import dialogs
import landscape
import vip
import vip_art
import menu_art
import menus
from kit import (GOLD, INK, WHITE, big_button, button, image, label, node, rect, round_button, screen, stretch,
                 text, write)
from rewards import ui_chest, ui_unlock

from store import ui_store

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Screens")
TOP, BOTTOM, LEFT, RIGHT = (0.5, 1), (0.5, 0), (0, 0.5), (1, 0.5)


def counter(name, icon, value_name, rt, icon_name="Icon"):
    """A pill with an icon and a number (diamonds)."""
    return node(name, rt, [image("tab", color="#1D2A66D0", kind="Sliced")], [
        node(icon_name, rect((0, 0.5), (36, 0), (60, 60)), [image(icon)]),
        node(value_name, stretch(70, 4, 16, 4), [label("0", 40, align="MiddleRight")]),
    ])


def ui_game():
    marks = [node("Mark%d" % i, rect((0.5, 0.5), (-88 + 88 * i, 0), (58, 58)), [image("stage_mark")])
             for i in range(3)]
    badges = [node("Badge%d" % i, rect((0.5, 0.5), ((-185, 185)[i], 0), (92, 92)), [image("badge_level")],
                   [node(("lblLevel", "lblNextLevel")[i], stretch(8, 8, 8, 12), [label("1", 40)])])
              for i in range(2)]
    stage_bar = node("lyrStageBar", rect(TOP, (0, -150), (500, 110)), [], [
        node("trnStages", stretch(), [], marks),
        node("trnBadges", stretch(), [], badges),
        node("goVipLevels", rect((0.5, 0), (0, -18), (110, 44)), [image("badge_vip")], active=False),
    ])
    slots = [node("Slot%d" % i, rect((0, 0.5), (30 + 62 * i, 0), (56, 56)), [image("key_slot")]) for i in range(3)]
    keys = [node("Key%d" % i, rect((0, 0.5), (30 + 62 * i, 0), (56, 56)), [image("key")],
                 [node("Confetti", rect(), [{"type": "ParticleSystem", "preset": "Confetti",
                                              "playOnAwake": False}])])
            for i in range(3)]
    score = counter("lyrScore", "diamond", "lblScore", rect((1, 1), (-20, -20), (230, 76), (1, 1)), "goStar")
    energy = node("lyrEnergy", rect(TOP, (0, -250), (340, 70)), [], [
        node("Frame", stretch(), [image("bar_frame")]),
        node("energyLevel", stretch(8, 12, 8, 10), [image("bar_fill", kind="Filled", fillAmount=0)]),
        node("lblEnergyLevel", stretch(), [label("%0", 36)]),
    ], active=False)
    fruits = node("trnFruits", rect((1, 1), (-40, -120), (60, 200), (1, 1)), [], [
        node("Fruit%d" % i, rect((0.5, 1), (0, -30 - 64 * i), (56, 56)),
             [image(("fruit_apple", "fruit_orange", "fruit_pine")[i], preserveAspect=True)], active=False)
        for i in range(3)])
    new_sign = lambda name: node(name, rect((1, 1), (-6, -6), (56, 40)), [image("new_sign"), clips.animator("Badge")],
                                 active=False)
    main_buttons = node("lyrButtons", rect(BOTTOM, (0, 70), (660, 130), (0.5, 0)), [], [
        round_button("btnStore", "icon_store", rect((0.5, 0.5), (-240, 0), (120, 124)), "OnClickStore",
                     children=[new_sign("goStoreNew")]),
        round_button("btnChallenge", "icon_challenge", rect((0.5, 0.5), (-80, 0), (120, 124)),
                     "OnClickChallenge", children=[new_sign("goChallengeNew")]),
        round_button("btnMission", "icon_missions", rect((0.5, 0.5), (80, 0), (120, 124)), "OnClickMission",
                     children=[new_sign("goMissionNew")]),
        round_button("btnVip", "icon_vip", rect((0.5, 0.5), (240, 0), (120, 124)), "OnClickVip"),
    ])
    info = lambda name, key, x: node(name, rect(BOTTOM, (x + 100, 230), (300, 110)), [image("panel", kind="Sliced")], [
        text(name[3:], key, stretch(16, 12, 40, 12), 30, color=INK, outline=0),
        round_button("btnClose", "icon_close", rect((1, 1), (14, 14), (56, 58), (1, 1)), "OnClickInfoPopup")],
        active=False)
    setting = node("lyrSetting", rect((0, 1), (20, -110), (96, 320), (0, 1)), [], [
        round_button("btnSetting", "icon_settings", rect((0.5, 1), (0, -50), (96, 100)), "OnClickSettings"),
        round_button("btnHaptic", "icon_haptic", rect((0.5, 1), (0, -160), (88, 92)), "OnClickHaptic",
                     active=False),
        round_button("btnSound", "icon_sound", rect((0.5, 1), (0, -260), (88, 92)), "OnClickSound", active=False),
    ])
    offers = [
        big_button("btnBonus", "button_orange", "BONUS LEVEL", rect(RIGHT, (-20, 120), (250, 96), (1, 0.5)),
                   "OnClickBonus", size=32, active=False, icon="icon_video"),
        big_button("btnPowerUp", "button_blue", "FREE", rect(RIGHT, (-20, 0), (250, 96), (1, 0.5)),
                   "OnClickPowerUp", size=34, active=False, icon="icon_video"),
        big_button("btnSkipLevel", "button_orange", "SKIP LEVEL", rect(RIGHT, (-20, -120), (250, 96), (1, 0.5)),
                   "OnClickSkipLevel", size=32, active=False, icon="icon_video"),
    ]
    vip_gift = node("lyrVipGift", rect((0.5, 0.5), (0, 120), (300, 300)), [], [
        node("rtVipGift", rect((0.5, 0.5), (0, 0), (170, 170)), [image("icon_gift")]),
        node("rtVipDiamond", rect((0.5, 0.5), (0, 40), (70, 70)), [image("diamond")], active=False),
        node("lblVipGift", rect((0.5, 0.5), (0, -130), (300, 80)), [label("+100", 60, color=GOLD)],
             active=False),
    ], active=False)
    # Above the info pop-ups that may show beside it on the start screen.
    hand = node("lyrHand", rect(BOTTOM, (0, 300), (600, 200), (0.5, 0)), [], [
        node("Hand", rect((0.5, 1), (0, -60), (100, 114)), [image("hand")]),
        text("DragToStart", "DRAG TO START", rect((0.5, 0), (0, 0), (600, 90)), 52),
    ], active=False)
    children = [
        node("lyrLogo", rect(TOP, (0, -250), (460, 178)), [image("logo", preserveAspect=True)], active=False),
        stage_bar,
        node("trnKeySlots", rect((0, 1), (0, -20), (220, 70), (0, 1)), [], slots),
        node("trnKeys", rect((0, 1), (0, -20), (220, 70), (0, 1)), [], keys),
        score, energy, fruits, main_buttons,
        info("lyrStoreInfo", "NEW SKINS FOR SWEEPER", -240),
        info("lyrChallengeInfo", "DAILY CHALLENGES", -80),
        setting,
        round_button("btnHome", "icon_home", rect((0, 1), (20, -110), (96, 100), (0, 1)), "OnClickHome",
                     active=False),
        *offers, vip_gift, hand,
        node("lyrTapHand", rect((0.5, 0.5), (0, -120), (110, 126)), [image("hand")], active=False),
        node("lyrPanel", rect((0, 0), (20, 20), (200, 80), (0, 0)), [image("panel", kind="Sliced")], active=False),
        developer.developer_bar(),
        developer.reset_button(),
    ]
    refs = {k: k for k in [
        "lyrStageBar", "lyrScore", "lyrButtons", "lyrSetting", "lyrLogo", "lyrHand", "lyrTapHand", "lyrStoreInfo",
        "lyrChallengeInfo", "lyrVipGift", "lyrPanel", "lyrEnergy", "btnReset", "btnHome", "btnBonus",
        "btnPowerUp", "btnSkipLevel", "trnKeys", "trnKeySlots", "lyrTapHand"]}
    refs.update({
        "btnVip": "lyrButtons/btnVip", "btnChallenge": "lyrButtons/btnChallenge", "btnStore": "lyrButtons/btnStore",
        "btnMission": "lyrButtons/btnMission", "energyLevel": "lyrEnergy/energyLevel",
        "btnHaptic": "lyrSetting/btnHaptic", "btnSound": "lyrSetting/btnSound",
        "trnStages": "lyrStageBar/trnStages", "trnBadges": "lyrStageBar/trnBadges", "imgLogo": "lyrLogo",
        "imgPowerUp": "btnPowerUp/Icon", "goMissionNew": "lyrButtons/btnMission/goMissionNew",
        "goStoreNew": "lyrButtons/btnStore/goStoreNew", "goChallengeNew": "lyrButtons/btnChallenge/goChallengeNew",
        "trnFruits": "trnFruits", "lblLevel": "lyrStageBar/trnBadges/Badge0/lblLevel",
        "lblNextLevel": "lyrStageBar/trnBadges/Badge1/lblNextLevel", "lblScore": "lyrScore/lblScore",
        "goVipLevels": "lyrStageBar/goVipLevels", "lblVipGift": "lyrVipGift/lblVipGift",
        "lblEnergyLevel": "lyrEnergy/lblEnergyLevel", "rtVipGift": "lyrVipGift/rtVipGift",
        "rtVipDiamond": "lyrVipGift/rtVipDiamond", "goStar": "lyrScore/goStar", "lyrDeveloper": "lyrDeveloper",
        "dropdown": "lyrDeveloper/dropdown", "dropdownLevel": "lyrDeveloper/dropdownLevel"})
    return landscape.ui_game(screen("UIGame", dict(type="UIGame", **refs), children))


def at(y, x=0, size=(100, 100), pivot=(0.5, 0.5)):
    """A rect anchored at a fraction of the screen's height, so portrait and landscape both fit."""
    return rect((0.5, y), (x, 0), size, pivot)


def text_button(name, key, rt, method, arg=None, size=36, active=True):
    return node(name, rt, [image(color="#00000001", raycast=True), button(method, arg)],
                [text(name, key, stretch(), size, color=WHITE)], active)


def ui_level_complete():
    level_panel = node("lyrLevel", at(0.55, size=(600, 360)), [image("panel", kind="Sliced")], [
        node("goStar", rect((0.5, 0.5), (-100, 110), (96, 96)), [image("diamond"),
                                                               {"type": "AudioSource", "clip": "coin"}]),
        node("lblLevelScore", rect((0.5, 0.5), (60, 100), (220, 110)),
             [label("0", 84, color=GOLD, align="MiddleLeft", outline=5)]),
        node("goGift", rect((0.5, 0.5), (0, 0), (420, 64)), [], [
            node("Frame", stretch(0, 0, 60, 0), [image("bar_frame")]),
            node("imgBar", stretch(10, 12, 70, 12), [image("bar_fill", kind="Filled", fillAmount=0)]),
            node("lblGiftLevel", stretch(0, 0, 60, 0), [label("%0", 34)]),
            node("Gift", rect((1, 0.5), (-30, 0), (76, 76)), [image("icon_gift")]),
        ]),
        node("imgCurrentTheme", rect((0.5, 0.5), (-245, -105), (104, 78)), [image("theme_0", preserveAspect=True)],
             [node("Mark", rect((1, 0), (-4, 4), (40, 40)), [image("icon_check")])]),
        node("rtBar", rect((0.5, 0.5), (0, -105), (340, 12)), [image(color="#9FB3E8")]),
        menus.completed_strip(rect((0.5, 0.5), (0, -105), (360, 60))),
        node("imgNextTheme", rect((0.5, 0.5), (245, -105), (104, 78)), [image("theme_1", preserveAspect=True)],
             [node("Mark", rect((1, 0), (-4, 4), (40, 40)), [image("lock")])]),
        node("imgEmoji", rect((0.5, 0.5), (-262, 140), (96, 96)), [image("star")]),
    ])
    rows = [menus.mission_row(k, rect((0.5, 0.5), (0, 70 - 95 * k), (540, 84)), title_size=28) for k in range(3)]
    # Larger when wider than tall (landscape.py).
    mission_panel = node("lyrMission", at(0.55, size=(600, 400)), [image("panel", kind="Sliced")], [
        text("MissionCompleted", "MISSION COMPLETED", rect((0.5, 1), (0, -44), (540, 70)), 44, color=INK,
             outline=0, font="Title"),
        node("trnMissions", rect((0.5, 0.5), (0, -20), (560, 320)), [], rows),
    ], active=False)
    claim = node("lyrClaim", stretch(), [], [
        big_button("goClaim2X", "button_green", "CLAIM <size=140%>%X</size>X", at(0.2, size=(480, 116)),
                   "OnClickClaim2X", size=50, active=False, icon="icon_video"),
        big_button("goClaim", "button_green", "CLAIM", at(0.2, size=(380, 116)), "OnClickClaim", False, size=54,
                   active=False),
        text_button("goContinue", "NO THANKS, CONTINUE", at(0.2, 0, (460, 64)) | {"anchoredPosition": [0, -100]},
                    "OnClickClaim", True, active=False),
    ])
    store = [
        big_button("goGetNewSkin", "button_orange", "GET NEW SKIN", at(0.2, size=(480, 116)), "OnClickGetNewSkin",
                   size=44, active=False, icon="icon_store"),
        big_button("goGetNewTheme", "button_orange", "GET NEW THEME", at(0.2, size=(480, 116)),
                   "OnClickGetNewTheme", size=44, active=False, icon="icon_store"),
        text_button("goWithoutSkin", "NO, THANKS", at(0.2, 0, (460, 64)) | {"anchoredPosition": [0, -100]},
                    "OnClickWithoutSkin", active=False),
    ]
    children = [
        text("Title", "LEVEL COMPLETE", rect(TOP, (0, -70), (680, 100)), 76, color=GOLD, outline=6),
        counter("lyrScore", "diamond", "lblScore", rect((1, 1), (-20, -130), (230, 76), (1, 1)), "rtStar"),
        level_panel, mission_panel, claim, *store,
        node("asClaim", rect(), [{"type": "AudioSource", "clip": "success"}]),
    ]
    refs = {
        "lblScore": "lyrScore/lblScore", "lblLevelScore": "lyrLevel/lblLevelScore",
        "lblClaim": "lyrClaim/goClaim2X/txtgoClaim2X", "lblGiftLevel": "lyrLevel/goGift/lblGiftLevel",
        "imgBar": "lyrLevel/goGift/imgBar", "goGift": "lyrLevel/goGift",
        "imgCurrentTheme": "lyrLevel/imgCurrentTheme", "imgNextTheme": "lyrLevel/imgNextTheme",
        "rtBar": "lyrLevel/rtBar", "goClaim": "lyrClaim/goClaim", "goClaim2X": "lyrClaim/goClaim2X",
        "imgClaim2X": "lyrClaim/goClaim2X", "goContinue": "lyrClaim/goContinue", "goGetNewSkin": "goGetNewSkin",
        "goGetNewTheme": "goGetNewTheme", "goWithoutSkin": "goWithoutSkin", "lyrLevel": "lyrLevel",
        "lyrClaim": "lyrClaim", "lyrMission": "lyrMission", "trnMissions": "lyrMission/trnMissions",
        "goStar": "lyrLevel/goStar", "rtStar": "lyrScore/rtStar", "asClaim": "asClaim",
        "imgEmoji": "lyrLevel/imgEmoji"}
    tree = landscape.ui_level_complete(
        screen("UILevelComplete", dict(type="UILevelComplete", anim="", **refs), children, veil=True))
    tree["components"].append(clips.animator("LevelComplete"))
    return menus.rooted(tree)


def ui_game_over():
    cont = big_button("goContinue", "button_green", "CONTINUE", at(0.36, size=(480, 124)), "OnClickContinue",
                      size=54)
    cont["children"] += [
        node("lyrGift", rect((1, 1), (10, 22), (120, 64), (1, 1)), [image("tab", kind="Sliced", color="#FF9F1C")], [
            node("lblGiftCount", stretch(8, 6, 8, 8), [label("1/5", 34)])], active=False),
        node("lyrVideo", rect((1, 1), (10, 22), (80, 80), (1, 1)), [image("icon_video")], active=False),
    ]
    children = [
        text("Title", "LEVEL FAILED!", rect(TOP, (0, -80), (680, 110)), 80, color="#FF5A5A", outline=6),
        node("imgEmoji", at(0.62, size=(190, 190)), [image("star_empty", preserveAspect=True)]),
        cont,
        big_button("goTryAgain", "button_orange", "TRY AGAIN!", at(0.36, size=(480, 124)), "OnClickRestart",
                   size=54, active=False),
        text_button("goNoThanks", "NO THANKS, RESTART", at(0.36, 0, (480, 64)) | {"anchoredPosition": [0, -120]},
                    "OnClickRestart", active=False),
    ]
    refs = {"goContinue": "goContinue", "imgContinue": "goContinue", "goNoThanks": "goNoThanks",
            "goTryAgain": "goTryAgain", "lyrGift": "goContinue/lyrGift", "lblGiftCount": "goContinue/lyrGift/lblGiftCount",
            "lyrVideo": "goContinue/lyrVideo", "imgEmoji": "imgEmoji"}
    return screen("UIGameOver", dict(type="UIGameOver", **refs), children, veil=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    write(os.path.join(OUT, "UIGame.json"), ui_game())
    write(os.path.join(OUT, "UILevelComplete.json"), ui_level_complete())
    write(os.path.join(OUT, "UIGameOver.json"), ui_game_over())
    write(os.path.join(OUT, "UIMission.json"), menus.ui_mission())
    write(os.path.join(OUT, "UIChallenge.json"), menus.ui_challenge())
    write(os.path.join(OUT, "UIBonus.json"), menus.ui_bonus())
    write(os.path.join(OUT, "UIChallengeSpot.json"), menus.ui_challenge_spot())
    write(os.path.join(OUT, "Banner.json"), menus.banner_controller())
    clips.write_all(write)
    menu_art.write_all()
    vip_art.write_all()
    for name, build in list(dialogs.SCREENS.items()) + list(vip.SCREENS.items()):
        write(os.path.join(OUT, name + ".json"), build())
    write(os.path.join(OUT, "UIUnlock.json"), ui_unlock())
    write(os.path.join(OUT, "UIChest.json"), ui_chest())
    write(os.path.join(OUT, "UIStore.json"), ui_store())


if __name__ == "__main__":
    main()
