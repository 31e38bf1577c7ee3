// The level loop's screens in the main scene: the HUD's modes and refresh, the level-complete payout
// and the game-over continues, driven through their buttons as a player would press them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "actors/Sweeper.h"
#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "level/Level.h"
#include "persistence/Database.h"
#include "screens/ScreenFixture.h"
#include "screens/UI.h"
#include "screens/UIGameOver.h"
#include "screens/UILevelComplete.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::Object;
using Mode = OXAdvertisementManager::Mode;

namespace {

struct Loop : ScreenFixture {
    Loop() : ScreenFixture("loop") { adMode = Mode::Finished; }
    void SetUp() override {
        ScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        gm->haptic = true;
    }
    int ClaimX() { return screens::RecordInt(gm->crm, "ClaimX"); }
    static int Selections() {
        int n = 0;
        for (auto k : engine::Haptics::Record()) n += k == engine::Haptics::Kind::Selection;
        return n;
    }
    // The HUD's switched layers that are shown, by name.
    std::string Layers(const UIGame& hud) {
        std::string s;
        const std::pair<const char*, const engine::Ref<Object>*> layers[] = {
            {"stage", &hud.lyrStageBar},
            {"buttons", &hud.lyrButtons},
            {"setting", &hud.lyrSetting},
            {"logo", &hud.lyrLogo},
            {"hand", &hud.lyrHand},
            {"storeInfo", &hud.lyrStoreInfo},
            {"challengeInfo", &hud.lyrChallengeInfo},
            {"energy", &hud.lyrEnergy},
            {"home", &hud.btnHome},
            {"bonus", &hud.btnBonus},
            {"powerUp", &hud.btnPowerUp},
            {"skip", &hud.btnSkipLevel}};
        for (const auto& [name, ref] : layers)
            if (Shown(*ref)) s += (s.empty() ? "" : " ") + std::string(name);
        return s;
    }
};

}  // namespace

TEST_F(Loop, HudModesShowTheirLayers) {
    struct Case {
        UIGame::Type mode;
        int level, score;
        bool died, challenging, rewarded;
        const char* shown;
    };
    const Case cases[] = {
        {UIGame::Type::Home, 2, 0, false, false, false, "setting logo hand"},
        {UIGame::Type::Home, 3, 0, false, false, false, "buttons setting logo hand"},
        {UIGame::Type::Start, 2, 0, false, false, false, "stage buttons setting hand"},
        {UIGame::Type::Start, 6, 0, false, false, false, "stage buttons setting hand bonus"},
        {UIGame::Type::Start, 6, 5000, false, false, false, "stage buttons setting hand storeInfo bonus"},
        // The store info was given once; the challenge info waits for level 12 and its own turn.
        {UIGame::Type::Start, 12, 5000, false, false, false,
         "stage buttons setting hand challengeInfo bonus"},
        {UIGame::Type::Start, 12, 5000, false, false, false, "stage buttons setting hand bonus"},
        // After a failure: no bonus, no info; the start power-up on stage 1.
        {UIGame::Type::Start, 6, 0, true, false, false, "stage buttons setting hand powerUp"},
        {UIGame::Type::Start, 6, 0, false, true, false, "stage buttons setting hand"},
        {UIGame::Type::Start, 6, 0, false, false, true, "setting hand bonus"},
        {UIGame::Type::Challenge, 6, 0, false, true, false, "hand home"},
        {UIGame::Type::Game, 6, 0, false, false, false, "stage energy"},
        {UIGame::Type::Game, 6, 0, false, true, false, "energy"},
    };
    for (const Case& c : cases) {
        gm->level = c.level;
        gm->score = c.score;
        gm->isDied = c.died;
        gm->isChallenging = c.challenging;
        gm->isRewardedLevel = c.rewarded;
        gm->stage = 1;
        gm->currentLevel->isHasEnergy = true;
        UIGame* hud = Ui().ShowGameUI(c.mode);
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(Layers(*hud), c.shown) << "mode " << int(c.mode) << " level " << c.level;
    }
}

TEST_F(Loop, HudRefreshesLabelsMarksAndEnergy) {
    UIGame* hud = gm->uiGame.Get();
    ASSERT_NE(hud, nullptr);
    const auto marks = [&] {
        std::string s;
        for (auto& m : hud->imgStage) s += m->sprite && m->sprite->name == "stage_mark" ? "o" : "x";
        return s;
    };
    ASSERT_TRUE(hud->imgStage[0]->sprite);
    EXPECT_EQ(hud->lblEnergyLevel->text, "%0");
    gm->level = 7;
    gm->score = 1234;
    gm->stage = 3;
    Frames(1);
    EXPECT_EQ(hud->lblLevel->text, "7");
    EXPECT_EQ(hud->lblNextLevel->text, "8");
    EXPECT_EQ(hud->lblScore->text, "1234");
    EXPECT_EQ(marks(), "xxo");
    gm->stage = 1;
    Frames(1);
    EXPECT_EQ(marks(), "ooo");
    // A one-gate level shows every mark passed once past its gate.
    gm->currentLevel->doors.resize(1);
    gm->stage = 2;
    Frames(1);
    EXPECT_EQ(marks(), "xxx");
    gm->energyMax = 4;
    gm->energyCount = 1;
    Frames(1);
    EXPECT_EQ(hud->lblEnergyLevel->text, "%25");
    gm->energyCount = 9;
    Frames(1);
    EXPECT_EQ(hud->lblEnergyLevel->text, "%100");
    // Keys: one icon per key held.
    gm->key = 2;
    hud->SetKeys();
    EXPECT_TRUE(Shown(hud->activeKeys[1]));
    EXPECT_FALSE(Shown(hud->activeKeys[2]));
}

TEST_F(Loop, PlainClaimPaysTheLevelInTenDiamonds) {
    gm->level = 5;
    gm->score = 100;
    gm->levelScore = 95;
    Ui().ShowLevelComplete();
    Frames(1);
    auto* lc = Screen<UILevelComplete>("UILevelComplete");
    ASSERT_NE(lc, nullptr);
    EXPECT_TRUE(Shown(lc->goClaim2X));
    EXPECT_FALSE(Shown(lc->goClaim));
    EXPECT_EQ(lc->lblGiftLevel->text, "%33");
    EXPECT_EQ(lc->lblClaim->text.find("%X"), std::string::npos);
    Seconds(1.5);
    EXPECT_FALSE(Shown(lc->goContinue));  // "no thanks" waits 2 s
    Seconds(0.6);
    engine::Haptics::ClearRecord();
    // Turning the multiplier down twice in one frame takes one plain claim.
    Click(lc->goContinue);
    lc->OnClickClaim(true);
    EXPECT_EQ(ClaimX(), 3);
    Seconds(3);
    EXPECT_EQ(gm->score, 195);
    EXPECT_EQ(Selections(), 10);
    EXPECT_EQ(screens::RecordInt(gm->crm, "NonFailCounter"), 1);
    Seconds(1);
    EXPECT_EQ(Screen<UILevelComplete>("UILevelComplete"), nullptr);  // on to the next level's start
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Start);
}

TEST_F(Loop, RichPlayersAreOfferedTheStoreOnce) {
    for (int round = 0; round < 2; ++round) {
        gm->level = 5;
        gm->score = 3500;
        gm->levelScore = 0;
        Ui().ShowLevelComplete();
        Seconds(2.2);
        auto* lc = Screen<UILevelComplete>("UILevelComplete");
        ASSERT_NE(lc, nullptr);
        Click(lc->goContinue);
        Seconds(3);
        if (round == 0) {
            ASSERT_EQ(Screen<UILevelComplete>("UILevelComplete"), lc);
            EXPECT_TRUE(Shown(lc->goGetNewSkin));
            EXPECT_FALSE(Shown(lc->goGetNewTheme));
            Click(lc->goWithoutSkin);
            Frames(1);
        }
        EXPECT_EQ(Screen<UILevelComplete>("UILevelComplete"), nullptr) << "round " << round;
    }
}

TEST_F(Loop, MultipliedClaimIsCappedForBigLevelsAndPaysOnce) {
    gm->level = 5;
    gm->score = 0;
    gm->levelScore = 150;
    screens::SetRecordInt(gm->crm, "ClaimX", 6);
    Ui().ShowLevelComplete();
    Frames(1);
    auto* lc = Screen<UILevelComplete>("UILevelComplete");
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(ClaimX(), 4);
    EXPECT_EQ(UILevelComplete::PlacementFor(ClaimX()), 28);
    Click(lc->goClaim2X);
    lc->OnClickClaim2X();    // a second press in the same frame
    lc->OnClickClaim(true);  // and the plain claim while the video plays
    const engine::Ref<UILevelComplete> screen(lc);
    Seconds(4);
    EXPECT_EQ(gm->score, 600);
    EXPECT_EQ(ClaimX(), 4);
    // A late second answer pays nothing, whether the screen is still up or has moved on.
    if (UILevelComplete* still = screen.Get()) still->RewardCallback(int(Global::RewardedResult::Finished));
    Seconds(1);
    EXPECT_EQ(gm->score, 600);
}

TEST_F(Loop, SkippedMultiplierVideoLeavesTheOfferOpen) {
    OXAdvertisementManager::Instance().SetMode(Mode::Skipped);
    gm->level = 5;
    gm->levelScore = 20;
    gm->score = 0;
    Ui().ShowLevelComplete();
    Frames(1);
    auto* lc = Screen<UILevelComplete>("UILevelComplete");
    ASSERT_NE(lc, nullptr);
    Click(lc->goClaim2X);
    Seconds(0.5);
    EXPECT_TRUE(Shown(lc->goContinue));
    EXPECT_TRUE(Shown(lc->goClaim2X));
    EXPECT_EQ(gm->levelScore, 20);
    Click(lc->goContinue);
    Seconds(3);
    EXPECT_EQ(gm->score, 20);
}

TEST_F(Loop, ChallengeAndBonusOfferOnlyThePlainClaim) {
    gm->isChallenging = true;
    gm->levelScore = 30;
    Ui().ShowLevelComplete();
    Frames(1);
    auto* lc = Screen<UILevelComplete>("UILevelComplete");
    ASSERT_NE(lc, nullptr);
    EXPECT_TRUE(Shown(lc->goClaim));
    EXPECT_FALSE(Shown(lc->goClaim2X));
    EXPECT_FALSE(Shown(lc->goGift));
    const int before = ClaimX();
    Click(lc->goClaim);
    EXPECT_EQ(ClaimX(), before);
}

TEST_F(Loop, ClosingMidPayoutPaysWhatWasWon) {
    gm->level = 5;
    gm->score = 0;
    gm->levelScore = 95;
    Ui().ShowLevelComplete();
    Seconds(2.2);
    auto* lc = Screen<UILevelComplete>("UILevelComplete");
    ASSERT_NE(lc, nullptr);
    Click(lc->goContinue);
    Seconds(0.8);  // a few diamonds on their way
    Ui().ShowStore();
    Seconds(3);
    EXPECT_EQ(gm->score, 95);
    EXPECT_EQ(gm->levelScore, 0);
}

TEST_F(Loop, CompletedMissionsArePaidOnce) {
    gm->level = 5;
    gm->score = 0;
    gm->levelScore = 10;
    // One level short of the level mission, the object mission already paid today.
    gm->mission->Set(Database::MissionKey(1), nrbf::Value(int32_t(9)));
    gm->mission->Set(Database::MissionKey(2), nrbf::Value(int32_t(5000)));
    screens::SetRecordBool(gm->mission, "DoneObject", true);
    Ui().ShowLevelComplete();
    Seconds(2.2);
    Click(Screen<UILevelComplete>("UILevelComplete")->goContinue);
    Seconds(12);
    EXPECT_EQ(gm->score, 10 + 900);
    EXPECT_TRUE(screens::RecordBool(gm->mission, "DoneLevel"));
}

TEST_F(Loop, GameOverFreeContinuesThenVideo) {
    gm->PlayGame();
    gm->vipGiftCount = 0;
    Ui().ShowGameOver();
    Frames(1);
    auto* go = Screen<UIGameOver>("UIGameOver");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(Shown(go->lyrGift));
    EXPECT_EQ(go->lblGiftCount->text, "1/5");
    EXPECT_FALSE(Shown(go->goNoThanks));
    Seconds(2.1);
    EXPECT_TRUE(Shown(go->goNoThanks));
    Click(go->goContinue);
    go->OnClickContinue();  // twice in one frame: one free continue
    EXPECT_EQ(gm->vipGiftCount, 1);
    EXPECT_EQ(gm->stage, 2);
    Frames(1);
    EXPECT_EQ(Screen<UIGameOver>("UIGameOver"), nullptr);

    gm->vipGiftCount = UIGameOver::FreeContinues;
    OXAdvertisementManager::Instance().SetMode(Mode::Skipped);
    Ui().ShowGameOver();
    Frames(1);
    go = Screen<UIGameOver>("UIGameOver");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(Shown(go->lyrVideo));
    EXPECT_FALSE(Shown(go->lyrGift));
    Click(go->goContinue);
    Seconds(0.5);
    EXPECT_EQ(gm->stage, 2);  // skipped: nothing
    ASSERT_EQ(Screen<UIGameOver>("UIGameOver"), go);
    OXAdvertisementManager::Instance().SetMode(Mode::Finished);
    Click(go->goContinue);
    Seconds(0.5);
    EXPECT_EQ(gm->stage, 3);
    EXPECT_EQ(screens::RecordInt(gm->crm, "FailCounter"), 2);
    EXPECT_EQ(screens::RecordInt(gm->crm, "NonFailCounter"), 0);
}

TEST_F(Loop, GameOverWithoutAContinueOffersTryAgain) {
    gm->PlayGame();
    gm->currentLevel->doors.resize(1);
    Ui().ShowGameOver();
    Frames(1);
    auto* go = Screen<UIGameOver>("UIGameOver");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(Shown(go->goTryAgain));
    EXPECT_FALSE(Shown(go->goContinue));
    gm->stage = 2;
    Click(go->goTryAgain);
    Frames(1);
    EXPECT_EQ(gm->stage, 1);
    EXPECT_EQ(Screen<UIGameOver>("UIGameOver"), nullptr);
}

TEST_F(Loop, SettingsOpenedTwiceQuicklyStayClosed) {
    UIGame* hud = Ui().ShowStart();
    ASSERT_NE(hud, nullptr);
    hud->OnClickSettings();
    hud->OnClickSettings();
    Seconds(0.2);
    EXPECT_FALSE(hud->btnHaptic->GetObject().ActiveSelf());
    EXPECT_FALSE(hud->btnSound->GetObject().ActiveSelf());
    hud->OnClickSettings();
    Seconds(0.2);
    EXPECT_TRUE(hud->btnSound->GetObject().ActiveInHierarchy());
    const bool sound = gm->sound;
    Click(&hud->btnSound->GetObject());
    EXPECT_EQ(gm->sound, !sound);
}

TEST_F(Loop, SkipLevelOfferStopsTheSweeperUntilTheVideoAnswers) {
    OXAdvertisementManager::Instance().SetMode(Mode::Unavailable);
    gm->isDied = true;
    gm->sweeper->Play();
    UIGame* hud = gm->uiGame.Get();
    ASSERT_NE(hud, nullptr);
    Seconds(1.1);
    ASSERT_TRUE(Shown(hud->btnSkipLevel));
    Click(hud->btnSkipLevel);
    EXPECT_FALSE(gm->sweeper->play);
    Seconds(1.5);  // no video: the sweeper drives on
    EXPECT_TRUE(gm->sweeper->play);
    EXPECT_EQ(gm->level, 1);

    OXAdvertisementManager::Instance().SetMode(Mode::Finished);
    hud->ShowSkipLevel();
    Click(hud->btnSkipLevel);
    Seconds(0.5);
    EXPECT_EQ(gm->level, 2);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Start);
}

TEST_F(Loop, EnterAndEscapePressTheMainAndBackControls) {
    const auto press = [&](int32_t key) {
        world->GetInput().FeedKey(key, true);
        Frames(1);
        world->GetInput().FeedKey(key, false);
        Frames(1);
    };
    gm->level = 5;
    gm->score = 0;
    gm->levelScore = 40;
    Ui().ShowLevelComplete();
    Seconds(2.2);
    press(engine::Input::kKeyEscape);  // "no thanks": the plain claim, the multiplier turned down
    Seconds(3);
    EXPECT_EQ(gm->score, 40);
    EXPECT_EQ(ClaimX(), 3);

    gm->stage = 1;
    gm->vipGiftCount = 0;
    Ui().ShowGameOver();
    Frames(1);
    press(engine::Input::kKeyReturn);  // continue
    EXPECT_EQ(gm->stage, 2);
    EXPECT_EQ(gm->vipGiftCount, 1);

    // On the start screen Escape closes the store's info pop-up.
    gm->level = 6;
    gm->score = 3500;
    screens::SetRecordBool(gm->tip, "Store", false);
    UIGame* start = Ui().ShowStart();
    ASSERT_NE(start, nullptr);
    Frames(2);
    ASSERT_TRUE(screens::IsShown(start->lyrStoreInfo));
    press(engine::Input::kKeyEscape);
    EXPECT_FALSE(screens::IsShown(start->lyrStoreInfo));
}

TEST_F(Loop, AFingerOnTheTapTargetMovesTheLoopOn) {
    const auto tap = [&] {
        const engine::RectF r = screens::LoopTapTarget(*world);
        ASSERT_GT(r.width, 0.f);
        world->GetInput().FeedPointer(true, r.Center());
        Frames(2);
        world->GetInput().FeedPointer(false, r.Center());
        Frames(2);
    };
    gm->stage = 1;
    gm->vipGiftCount = 0;
    Ui().ShowGameOver();
    Frames(1);
    tap();
    EXPECT_EQ(gm->vipGiftCount, 1);  // the free continue, not the restart below it
    EXPECT_EQ(gm->stage, 2);

    gm->level = 5;
    gm->levelScore = 30;
    gm->score = 0;
    Ui().ShowLevelComplete();
    Frames(1);
    tap();  // the multiplied claim; the video finishes
    Seconds(4);
    EXPECT_EQ(gm->score, 60);
}

TEST_F(Loop, DailyGiftCountsToAThousandAndEndsHidden) {
    UIGame* hud = gm->uiGame.Get();
    ASSERT_NE(hud, nullptr);
    const int before = gm->score;
    hud->VipGiftAnim();
    Seconds(1.5);
    EXPECT_TRUE(Shown(hud->lyrVipGift));
    Seconds(3);
    EXPECT_EQ(hud->lblVipGift->text, "+1000");
    EXPECT_FALSE(Shown(hud->lyrVipGift));
    EXPECT_EQ(gm->score, before);  // the manager pays the gift; the animation only shows it
}

TEST_F(Loop, KeysFlyToTheirOwnSlotsAndEndingDiamondsPayOnce) {
    UIGame* hud = Ui().ShowGame();
    ASSERT_NE(hud, nullptr);
    Frames(1);
    // Two keys collected in quick succession: each icon ends on its own slot.
    for (int k = 1; k <= 2; ++k) {
        gm->key = k;
        hud->AnimateKey({0, 0, 10});
        Frames(5);
    }
    Seconds(3);
    for (int i = 0; i < 2; ++i) {
        Object* icon = hud->activeKeys[size_t(i)].Get();
        Object* slot = hud->passiveKeys[size_t(i)].Get();
        ASSERT_TRUE(icon && slot);
        EXPECT_TRUE(icon->ActiveInHierarchy());
        EXPECT_NEAR(icon->Position().x, slot->Position().x, 1.5f) << "key " << i;
        EXPECT_NEAR(icon->LocalScale().x, 1.f, 0.01f);
    }
    gm->key = 4;  // a key beyond the icons is ignored
    hud->AnimateKey({0, 0, 10});

    const int before = gm->score;
    hud->AnimateEndingDiamonds({0, 0, 10}, 250);
    Seconds(1.8);
    EXPECT_EQ(gm->score, before);
    Seconds(0.4);
    EXPECT_EQ(gm->score, before + 250);
    Seconds(2);
    EXPECT_EQ(gm->score, before + 250);
    for (auto& star : hud->starPool) EXPECT_FALSE(star.Get()->ActiveSelf());
}

TEST_F(Loop, AMissingScreenFileLogsOnceAndItsBareScreenStillMovesOn) {
    std::vector<std::string> warnings;
    engine::LogSink previous = engine::SetLogSink([&](engine::LogLevel level, const std::string& m) {
        if (level == engine::LogLevel::Warn) warnings.push_back(m);
    });
    engine::TemplatePtr bare =
        screens::LoadScreen("UILevelComplete-missing", [](engine::World& w, Object* parent) {
            Object* root = engine::CreateUiObject(w, "UILevelComplete", parent);
            root->AddComponent<UILevelComplete>();
            return root;
        });
    engine::SetLogSink(previous);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Screens/UILevelComplete-missing"), std::string::npos);
    Ui().preLevelComplete = bare;
    gm->level = 5;
    gm->score = 0;
    gm->levelScore = 12;
    Ui().ShowLevelComplete();
    Seconds(4);
    EXPECT_EQ(gm->score, 12);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Start);
}
