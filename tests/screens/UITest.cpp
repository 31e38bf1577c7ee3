/*
 * Drives the UI component through its show and hide calls and checks which screens stand under the
 * canvas, in what order, and whether play is allowed. The fixture holds a small world with one UI
 * and catches its setPlayable calls in a flag; the last test uses a GameManager instead. A removed
 * screen is marked destroyed at once but stays a child until the world runs a frame, so many
 * checks compare the child list before and after Frame().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

#include "engine/scene/World.h"
#include "screens/UI.h"
#include "screens/UIAd.h"

using engine::Object;
using engine::World;

namespace {

struct UIFixture : ::testing::Test {
    World world;
    UI* ui = nullptr;
    bool playable = true;
    int playableCalls = 0;

    // gtest builds a new fixture for each test, so no screens carry over from one to the next.
    void SetUp() override {
        Object* root = world.CreateObject("Canvas");
        ui = root->AddComponent<UI>();
        ui->setPlayable = [this](bool p) {
            playable = p;
            ++playableCalls;
        };
    }
    // Names of the screens up, in order, with a '-' for those removed at the end of this frame.
    std::string Up() const {
        // A space goes in only once the string has content, so an empty canvas gives an empty
        // string and the first name has no space before it.
        std::string s;
        for (Object* c : ui->GetObject().Children())
            s += (s.empty() ? "" : " ") + std::string(c->IsDestroyed() ? "-" : "") + c->name;
        return s;
    }
    // One step is a sixtieth of a second, so 60 calls make the 1 s that the ad notice test counts
    // on. The step also drops the screens marked destroyed.
    void Frame() { world.Frame(1.f / 60.f); }
};

}  // namespace

TEST_F(UIFixture, AFullScreenReplacesEverythingButTheCrossPromotion) {
    // This object has no component, only its name and its parent, and it is made first so that it
    // heads the list throughout.
    world.CreateObject(UI::CrossPromoCanvas, &ui->GetObject());
    UIGame* home = ui->ShowHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->type, UIGame::Type::Home);
    Frame();
    ui->ShowStore();
    // No frame has run since ShowStore, so the old HUD is still listed, marked as destroyed, ahead
    // of its replacement.
    EXPECT_EQ(Up(), "CrossPromoCanvas -UIGame UIStore");
    Frame();
    EXPECT_EQ(Up(), "CrossPromoCanvas UIStore");
    // Closing the store brings a fresh HUD, not the old one.
    UIGame* start = ui->ShowStart();
    Frame();
    EXPECT_EQ(Up(), "CrossPromoCanvas UIGame");
    EXPECT_EQ(start->type, UIGame::Type::Start);
    // A count of 1 proves the HUD is new: the one shown by ShowHome would have gone on to 2.
    EXPECT_EQ(start->showCount, 1);
}

TEST_F(UIFixture, TheFirstDragKeepsTheHudObjectAndOnlyChangesItsMode) {
    UIGame* start = ui->ShowStart();
    Frame();
    UIGame* game = ui->ShowGame();
    EXPECT_EQ(game, start);
    EXPECT_EQ(game->type, UIGame::Type::Game);
    EXPECT_EQ(game->showCount, 2);
    // Read without a frame in between: a HUD that had been replaced would still show here as
    // "-UIGame".
    EXPECT_EQ(Up(), "UIGame");
}

TEST_F(UIFixture, OverlaysLieOverTheScreenAndComeOnce) {
    ui->ShowGame();
    Object* bonus = ui->ShowBonus();
    // The second request returns the standing overlay, so the list below names it once, in its
    // first place.
    EXPECT_EQ(ui->ShowBonus(), bonus);
    ui->ShowChallengeSpot();
    ui->ShowUpdate();
    ui->ShowAd(true);
    ui->ShowAndroidRate();
    Frame();
    EXPECT_EQ(Up(), "UIGame UIBonus UIChallengeSpot UIUpdate UIAd UIAndroidRate");
    // A full screen takes the overlays with it.
    ui->ShowGameOver();
    Frame();
    EXPECT_EQ(Up(), "UIGameOver");
}

TEST_F(UIFixture, AScreenRemovedThisFrameIsStillFoundAndHandedBack) {
    // A won daily challenge: the start screen, then at once the challenges list, then the
    // level-complete screen's own close path asks for the start screen again in the same frame.
    ui->ShowLevelComplete();
    Frame();
    UIGame* start = ui->ShowStart();
    ui->ShowChallenge();
    // ShowChallenge has already marked the start screen destroyed, but the lookup still finds it
    // among the children. It is returned without being revived, and the challenges list stays.
    // Were a new start screen made instead, it would replace the list the player should see.
    EXPECT_EQ(ui->ShowStart(), start);
    EXPECT_EQ(Up(), "-UILevelComplete -UIGame UIChallenge");
    Frame();
    EXPECT_EQ(Up(), "UIChallenge");
    // Two requests for one full screen in a frame make one copy.
    Object* a = ui->ShowMission();
    EXPECT_EQ(ui->ShowMission(), a);
    Frame();
    EXPECT_EQ(Up(), "UIMission");
}

TEST_F(UIFixture, HideRemovesOnlyItsScreenAndIgnoresOneThatIsNotUp) {
    ui->ShowGame();
    ui->ShowBonus();
    // Neither the challenge spot nor, two lines down, the ad notice was ever shown, so both calls
    // must leave the HUD alone.
    ui->Hide(ui->preChallengeSpot);
    ui->Hide(ui->preBonus);
    ui->HideAd();
    Frame();
    EXPECT_EQ(Up(), "UIGame");
}

TEST_F(UIFixture, ScreensSetPlayableAsTheirKindSays) {
    struct Case {
        const char* name;
        std::function<void()> show;
        int expected;  // 1 playable, 0 not, -1 unchanged
    };
    const std::vector<Case> cases = {
        {"Home", [&] { ui->ShowHome(); }, 1},
        {"Start", [&] { ui->ShowStart(); }, 1},
        {"Game", [&] { ui->ShowGame(); }, 1},
        {"ChallegeStart", [&] { ui->ShowChallegeStart(); }, 1},
        {"GameOver", [&] { ui->ShowGameOver(); }, 0},
        {"LevelComplete", [&] { ui->ShowLevelComplete(); }, 0},
        {"Unlock", [&] { ui->ShowUnlock(); }, 0},
        {"Chest", [&] { ui->ShowChest(); }, 0},
        {"Store", [&] { ui->ShowStore(); }, 0},
        {"Vip", [&] { ui->ShowVip(); }, 0},
        {"Challenge", [&] { ui->ShowChallenge(); }, 0},
        {"Mission", [&] { ui->ShowMission(); }, 0},
        {"GDPR", [&] { ui->ShowGDPR(); }, 0},
        {"AndroidRate", [&] { ui->ShowAndroidRate(); }, 0},
        {"Bonus", [&] { ui->ShowBonus(); }, -1},
        {"ChallengeSpot", [&] { ui->ShowChallengeSpot(); }, -1},
        {"Update", [&] { ui->ShowUpdate(); }, -1},
        {"Ad", [&] { ui->ShowAd(false); }, -1},
    };
    for (const Case& c : cases)
        for (bool before : {false, true}) {
            // Each case runs from both earlier values. Bonus must leave true as true and false as
            // false, while Home must turn false into true; one starting value alone could not tell
            // "set" from "unchanged".
            playable = before;
            c.show();
            EXPECT_EQ(playable, c.expected < 0 ? before : c.expected == 1) << c.name;
            // The canvas is emptied so that the next case makes its screen anew instead of getting
            // one already up.
            ui->HideAll();
            Frame();
        }
}

TEST_F(UIFixture, TheAdNoticeClosesItselfAndAFailureNeverLengthensIt) {
    ui->ShowAd(true);
    Object* notice = ui->FindScreen("UIAd");
    ASSERT_NE(notice, nullptr);
    auto* ad = notice->GetComponent<UIAd>();
    EXPECT_EQ(ad->lblTitle->text, "LOADING AD...");
    for (int i = 0; i < 60; ++i) Frame();  // 1 s into the 2 s of the loading notice
    ASSERT_NE(ui->FindScreen("UIAd"), nullptr);
    ui->ShowAd(false);  // the same notice turns into the failure notice, with 1 s left either way
    EXPECT_EQ(ui->FindScreen("UIAd"), notice);
    EXPECT_EQ(ad->lblTitle->text, "AD FAILED TO LOAD \n:(");
    // 60 + 55 frames are about 1.92 s, just short of the 2 s; the 10 frames after them reach about
    // 2.08 s. The margins keep the check clear of rounding in the summed frame times.
    for (int i = 0; i < 55; ++i) Frame();
    EXPECT_NE(ui->FindScreen("UIAd"), nullptr);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(ui->FindScreen("UIAd"), nullptr);
    // A lone failure notice goes after 1 s.
    ui->ShowAd(false);
    for (int i = 0; i < 65; ++i) Frame();
    EXPECT_EQ(ui->FindScreen("UIAd"), nullptr);
}

TEST(UIInTheGame, ScreensSetTheGameManagersIsPlayable) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("rs-ui-gm-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::SetDataDirOverride(dir.string());
    engine::LogSink old = engine::SetLogSink([](engine::LogLevel, const std::string&) {});
    {
        // The world lives in an inner block so that it is gone before the log sink and the data
        // folder are put back.
        World world;
        world.BeginBatch();
        Object* root = world.CreateObject("Main");
        auto* gm = world.CreateObject("GameManager", root)->AddComponent<GameManager>();
        UI* ui = world.CreateObject("Canvas", root)->AddComponent<UI>();
        // No setPlayable is assigned in this test: the checks below rely on the game's own link
        // between the UI and the manager.
        gm->ui = ui;
        world.EndBatch();
        ui->ShowGameOver();
        EXPECT_FALSE(gm->isPlayable);
        ui->ShowBonus();
        EXPECT_FALSE(gm->isPlayable);
        ui->ShowStart();
        EXPECT_TRUE(gm->isPlayable);
        ui->ShowAndroidRate();
        EXPECT_FALSE(gm->isPlayable);
    }
    // The manager went with the world above, so the static pointer must not be left for later
    // tests in this process.
    GameManager::Instance = nullptr;
    engine::SetLogSink(old);
    engine::SetDataDirOverride("");
    fs::remove_all(dir);
}
