// The level loop and its side paths, run in the main scene with the placeholder level: gates are
// passed or failed by handing them a delivered count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "core/RemoteValues.h"
#include "engine/path/SplineFollower.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/UI.h"
#include "services/EventLog.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::World;

namespace {

// A screen that records the rewarded-video outcomes it is called back with.
class Asker : public engine::ComponentOf<Asker> {
  public:
    std::vector<std::pair<int, uint64_t>> results;  // outcome, frame
    Asker() {
        for (const char* name : {"RewardCallback", "SkipRewardCallback"})
            BindRaw(name, [](engine::Component& c, const engine::MethodArg& a) {
                auto& self = static_cast<Asker&>(c);
                self.results.emplace_back(std::get<int>(a), self.GetTime().frameCount);
            });
    }
};

struct Game : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("rs-gm-" + std::to_string(::getpid()));
    std::unique_ptr<World> world;
    GameManager* gm = nullptr;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::SetDataDirOverride(dir.string());
        RemoteConfig::GetInstance().Clear();
        Services::Install(nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        world.reset();
        GameManager::Instance = nullptr;
        Services::Clear();
        OXAdvertisementManager::Instance().Reset();
        GameClock::UseSystem();
        fs::remove_all(dir);
    }
    // Starts the main scene at local time `now` ("YYYY-MM-DDTHH:MM").
    void Start(const std::string& now = "2026-02-03T09:00") {
        GameClock::StartAt(*GameClock::ParseLocal(now));
        world = std::make_unique<World>();
        auto log = std::make_shared<EventLog>((dir / "events.jsonl").string());
        Services::Install(MakeLogAnalytics(log), MakeLogAttribution(log), MakeLogSocial(log));
        OXAdvertisementManager::Instance().SetWorld(world.get());
        RegisterGameScenes(*world);
        BuildMainScene(*world);
        Frames(2);
        gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(1.f / 60.f);
    }
    void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
    Door* Gate(size_t i) { return gm->currentLevel->GetDoor(i); }
    // Gate `i` has counted `count` balls and the sweeper has arrived; waits until the gate has
    // decided and opened.
    void Deliver(size_t i, int count) {
        Door* d = Gate(i);
        d->collected = count;
        d->isRunning = true;
        d->Invoke("CheckResult", count >= d->goal ? 1.2 : 3.0);
        Seconds(count >= d->goal ? 2.2 : 3.2);
    }
    void PassLevel() {
        if (!gm->IsPlaying()) gm->PlayGame();
        for (size_t i = 0; i < gm->currentLevel->trnDoors.size(); ++i) Deliver(i, 1000);
        gm->LevelIntro();
        gm->LevelComplete();
        Frames(1);
    }
    std::string Up() const {
        std::string s;
        for (engine::Object* c : gm->ui->GetObject().Children())
            if (!c->IsDestroyed()) s += (s.empty() ? "" : " ") + c->name;
        return s;
    }
    std::vector<nlohmann::json> Events(const std::string& call) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["call"] == call) out.push_back(j);
        }
        return out;
    }
    void SetThemePointer(int p) {
        (**gm->crm->Find(std::string("AskUnlockIndex"))->As<nrbf::IntArray>())[4] = p;
    }
    int ThemePointer() const {
        return (**gm->crm->Find(std::string("AskUnlockIndex"))->As<nrbf::IntArray>())[4];
    }
};

}  // namespace

TEST_F(Game, StartsOnTheHomeScreenWithTheFirstLevelBuilt) {
    Start();
    EXPECT_EQ(Up(), "UIGame");
    ASSERT_NE(gm->uiGame.Get(), nullptr);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Home);
    EXPECT_TRUE(gm->IsPlayable());
    EXPECT_FALSE(gm->IsPlaying());
    ASSERT_NE(gm->currentLevel.Get(), nullptr);
    EXPECT_EQ(gm->currentLevel->stageIds, (std::array<int, 3>{1, 9, 52}));
    EXPECT_EQ(gm->energyMax, float(gm->currentLevel->totalBallCount));
    EXPECT_TRUE(gm->IsInvoking("SaveDb"));
    EXPECT_TRUE(fs::exists(dir / "game.save"));
    // A second manager (a reloaded main scene) removes itself; the first goes on.
    GameManager* first = gm;
    BuildMainScene(*world);
    Frames(1);
    EXPECT_EQ(GameManager::Instance, first);
}

TEST_F(Game, RemovingTheLevelsStopsWhatFollowedTheirRoads) {
    Start();
    auto road = std::make_shared<engine::Spline>(std::vector<engine::Vec3>{{0, 0, 0}, {0, 0, 50}});
    auto* onSweeper = gm->sweeper->GetObject().GetComponent<engine::SplineFollower>();
    if (!onSweeper) onSweeper = gm->sweeper->GetObject().AddComponent<engine::SplineFollower>();
    engine::Object* cameraRig = world->CreateObject("CameraRig");
    cameraRig->SetPosition({3, 0, 40});
    auto* onCamera = cameraRig->AddComponent<engine::SplineFollower>();
    gm->cameraSplineFollower = cameraRig;
    for (auto* f : {onSweeper, onCamera}) f->spline = road;
    gm->RemoveAllLevels();
    for (auto* f : {onSweeper, onCamera}) {
        EXPECT_FALSE(f->Enabled());
        EXPECT_EQ(f->spline, nullptr);
    }
    EXPECT_EQ(cameraRig->Position(), engine::Vec3(0, 0, 0));
}

TEST_F(Game, ALevelPlayedThroughAdvancesAndReportsTheFinishedNumber) {
    Start();
    gm->PlayGame();
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Game);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gm->stage, int(i) + 1);
        Deliver(i, 1000);
    }
    gm->LevelIntro();
    EXPECT_EQ(gm->level, 2);
    EXPECT_FALSE(gm->IsPlayable());
    ASSERT_NE(gm->oldLevel.Get(), nullptr);
    EXPECT_EQ(gm->currentLevel->GetObject().Position().z, gm->oldLevel->zScale);  // built behind the old one
    gm->LevelComplete();
    Frames(1);
    EXPECT_EQ(Up(), "UILevelComplete UIAndroidRate");            // the rating prompt follows the first level
    EXPECT_EQ(gm->currentLevel->GetObject().Position().z, 0.f);  // the world shifted back
    EXPECT_EQ(gm->levelWithoutFail, 1);
    auto done = Events("LevelCompleted");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["level"], 1);
    size_t passed = 0;  // the sweeper drives between the gates and may meet pickups, which report too
    for (auto& e : Events("Event")) passed += e["name"] == "phase_passed";
    EXPECT_EQ(passed, 3u);           // phase_passed for each gate
    EXPECT_FALSE(gm->ShowReward());  // level 2: nothing to unlock yet
    gm->StartNextLevel();
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Start);
    EXPECT_TRUE(gm->IsPlayable());
}

// A camera rise can end after the sweeper has driven into the new level and so removed the old one;
// the new level must still move to the origin, or the level after it is built on top of it and the
// sweeper meets that level's end markers at once (levels skipped, a gate failed with nothing in it).
TEST_F(Game, ALevelWhoseOldLevelIsAlreadyGoneStillMovesToTheOrigin) {
    Start();
    for (int n = 0; n < 3; ++n) {
        if (!gm->IsPlaying()) gm->PlayGame();
        for (size_t i = 0; i < gm->currentLevel->trnDoors.size(); ++i) Deliver(i, 1000);
        gm->LevelIntro();
        Level* built = gm->currentLevel.Get();
        Level* finished = gm->oldLevel.Get();
        ASSERT_NE(finished, nullptr);
        EXPECT_GT(built->GetObject().Position().z, finished->GetObject().Position().z + 1);  // beyond it
        gm->RemoveOldLevel();
        Frames(1);
        gm->LevelComplete();
        Frames(1);
        EXPECT_EQ(built->GetObject().Position().z, 0.f) << "level " << gm->level;
        gm->StartNextLevel();
    }
    EXPECT_EQ(gm->level, 4);
}

TEST_F(Game, ShowRewardPriorities) {
    Start();
    struct Case {
        int level, key;
        bool allUnlocked;
        int themePointer;
        bool opens;
        const char* screen;
    };
    const Case cases[] = {
        {1, 0, false, 0, false, ""},           // nothing finished yet
        {2, 3, false, 0, true, "UIChest"},     // three keys: the chest room first
        {4, 3, false, 0, true, "UIChest"},     //   also before an unlock
        {4, 0, false, 0, true, "UIUnlock"},    // every third level
        {4, 0, true, 0, false, ""},            // everything unlocked
        {8, 0, false, 0, true, "UIUnlock"},    // every seventh: a theme on offer
        {8, 0, false, -1, false, ""},          //   none left
        {22, 0, false, -1, true, "UIUnlock"},  // both rules: the 3-level rule first
        {22, 0, true, 2, true, "UIUnlock"},    //   the theme rule when all is unlocked
        {22, 0, true, -1, false, ""},
    };
    for (const Case& c : cases) {
        gm->StartNextLevel();
        Frames(1);
        gm->level = c.level;
        gm->key = c.key;
        gm->unlocked->Set(std::string("All"), nrbf::Value(c.allUnlocked));
        SetThemePointer(c.themePointer);
        EXPECT_EQ(gm->ShowReward(), c.opens) << "level " << c.level;
        Frames(1);
        EXPECT_EQ(Up(), c.opens ? c.screen : "UIGame") << "level " << c.level;
    }
}

TEST_F(Game, GetUnlokedThemeMovesToAnUnownedTheme) {
    Start();
    auto owned = [&](std::initializer_list<int> items) {
        for (size_t i = 27; i <= 35; ++i) (*gm->skins)[i] = false;
        for (int i : items) (*gm->skins)[size_t(i)] = true;
    };
    owned({27, 28});
    SetThemePointer(0);
    gm->GetUnlokedTheme();
    EXPECT_EQ(ThemePointer(), 2);
    owned({27, 28, 29, 30, 31, 32});
    SetThemePointer(4);
    gm->GetUnlokedTheme();
    EXPECT_EQ(ThemePointer(), -1);  // themes 0-5 owned: the search wraps round and gives up
    owned({28, 29, 30, 31, 32, 33});
    SetThemePointer(3);
    gm->GetUnlokedTheme();
    EXPECT_EQ(ThemePointer(), -1);  // themes 1-6 owned: nothing offered
    // Selecting the theme on offer moves the offer on.
    owned({27});
    SetThemePointer(1);
    gm->SetLevelSkin(28);
    EXPECT_EQ(gm->levelSkin, 1);
    EXPECT_EQ(ThemePointer(), 1);  // theme 1 is still not owned
    // Completing level 7 (level becomes 8) runs the search at LevelComplete.
    owned({27, 28});
    SetThemePointer(0);
    gm->level = 7;
    PassLevel();
    EXPECT_EQ(ThemePointer(), 2);
}

TEST_F(Game, ContinueResumesAfterTheFailedGateOrReplaysTheLast) {
    Start();
    gm->PlayGame();
    Deliver(0, 0);
    EXPECT_EQ(Up(), "UIGameOver");
    EXPECT_TRUE(gm->isDied);
    EXPECT_EQ(gm->levelWithFail, 1);
    const float gate1 = gm->currentLevel->trnDoors[0]->Position().z;
    gm->ContinueGame();
    EXPECT_EQ(gm->stage, 2);
    EXPECT_FLOAT_EQ(gm->sweeper->GetObject().Position().z, gate1 + 2);
    EXPECT_FALSE(Gate(0)->cllDoor->Enabled());  // closed: the sweeper drives over it
    EXPECT_EQ(gm->currentLevel->stageIds, (std::array<int, 3>{1, 9, 52}));
    Frames(1);
    EXPECT_EQ(Up(), "UIGame");

    gm->PlayGame();
    Deliver(1, 1000);
    EXPECT_EQ(gm->stage, 3);
    Deliver(2, 0);
    const float gate2 = gm->currentLevel->trnDoors[1]->Position().z;
    gm->ContinueGame();
    EXPECT_EQ(gm->stage, 3);  // stage 3 is played again, from behind gate 2
    EXPECT_FLOAT_EQ(gm->sweeper->GetObject().Position().z, gate2 + 2);
    EXPECT_EQ(Events("LevelFailed").size(), 2u);
    EXPECT_EQ(Events("LevelFailed")[1]["params"]["phase_number"], 3);
}

TEST_F(Game, AChallengeFailedStartsAgainAndACompletedOneReturnsToTheLevel) {
    Start();
    gm->StartChallenge(2);
    EXPECT_EQ(gm->currentLevel->type, Level::Type::Challenge);
    EXPECT_EQ(gm->GetLevelType().level, -1);
    EXPECT_EQ(gm->GetLevelType().type, "daily_challenge_3");
    gm->PlayGame();
    Deliver(0, 0);
    gm->RestartGame();
    EXPECT_TRUE(gm->isChallenging);
    EXPECT_EQ(gm->challengeId, 2);
    EXPECT_EQ(gm->currentLevel->type, Level::Type::Challenge);

    gm->PlayGame();
    Deliver(0, 1000);
    gm->LevelComplete();
    EXPECT_EQ(Events("LevelCompleted").back()["level"], -2);
    EXPECT_FALSE(gm->ShowReward());
    Frames(1);
    EXPECT_FALSE(gm->isChallenging);
    EXPECT_TRUE((*gm->challengeCompleted)[2]);
    EXPECT_EQ(gm->currentLevel->type, Level::Type::Level);
    EXPECT_EQ(gm->level, 1);
    EXPECT_EQ(Up(), "UIChallenge");
    EXPECT_EQ(Events("Event").back()["name"], "second_chance_skipped");
}

TEST_F(Game, ARewardedBonusLevelLeavesTheLevelNumber) {
    Start();
    gm->level = 6;
    gm->StartRewardedLevel();
    EXPECT_EQ(gm->currentLevel->type, Level::Type::Bonus);
    EXPECT_EQ(gm->GetLevelType().level, -2);
    EXPECT_EQ(gm->GetLevelType().type, "rw_bonus_level");
    PassLevel();
    EXPECT_EQ(gm->level, 6);
    EXPECT_FALSE(gm->isRewardedLevel);
    EXPECT_EQ(gm->GetLevelType().type, "normal_level");
    gm->level = 10;
    EXPECT_EQ(gm->GetLevelType().type, "bonus_level");
}

TEST_F(Game, ABonusLevelKeepsItsDoubledScoopWhenItsScoopIsMadeAgain) {
    Start();
    gm->level = 9;  // a bonus level of the level order
    gm->RestartGame(true);
    ASSERT_EQ(gm->currentLevel->type, Level::Type::Bonus);
    EXPECT_TRUE(gm->sweeper->isPowerUp);
    gm->SetSweeper(3);  // another scoop chosen on the home screen
    EXPECT_TRUE(gm->sweeper->isPowerUp);
    gm->level = 10;
    gm->RestartGame(true);
    EXPECT_FALSE(gm->sweeper->isPowerUp);  // a normal level's scoop starts plain
}

TEST_F(Game, SkipsAndStartPowerUps) {
    Start();
    gm->isDied = true;
    gm->SkipLevel();
    EXPECT_EQ(gm->level, 2);
    EXPECT_FALSE(gm->isDied);
    gm->SkipLevel(false);
    gm->SkipLevel(false);
    EXPECT_EQ(gm->level, 1);  // never below the first level
    gm->startPowerUp = 1;
    gm->StartWithPowerUp();
    EXPECT_EQ(gm->sweeperId, 1);
    EXPECT_TRUE(gm->sweeper->isStartPowerUp);
    gm->SetSweeper();  // a start power-up lasts one level
    EXPECT_EQ(gm->sweeperId, 0);
    gm->startPowerUp = 3;
    gm->StartWithPowerUp();
    EXPECT_TRUE(gm->sweeper->isFixPowerUp);
    EXPECT_TRUE(gm->sweeper->isPowerUp);
    for (auto& slot : gm->currentLevel->trnBalls) {  // every stage's power-up pad is gone
        engine::Object* pad = slot.Get() && !slot->Children().empty()
                                  ? slot->Children().front()->FindChild("PowerUp")
                                  : nullptr;
        EXPECT_TRUE(!pad || !pad->ActiveSelf());
    }
    gm->unlockPowerUp = "Magnet";
    gm->StartNextLevel();
    EXPECT_TRUE(gm->sweeper->isMagnetize);
    EXPECT_FALSE(gm->unlockPowerUp);
}

TEST_F(Game, NoVideoFailsAtOnceExceptTheSkipOfferAfterOneSecond) {
    OXAdvertisementManager::Instance().SetMode(OXAdvertisementManager::Mode::Unavailable);
    Start();
    auto* asker = world->CreateObject("Asker")->AddComponent<Asker>();
    gm->ShowRewarded(9, asker, "RewardCallback");
    ASSERT_EQ(asker->results.size(), 1u);
    EXPECT_EQ(asker->results[0].first, int(Global::RewardedResult::Failed));
    const uint64_t asked = world->GetTime().frameCount;
    gm->ShowRewarded(14, asker, "SkipRewardCallback");
    EXPECT_EQ(asker->results.size(), 1u);
    Seconds(0.9);
    EXPECT_EQ(asker->results.size(), 1u);
    Seconds(0.2);
    ASSERT_EQ(asker->results.size(), 2u);
    EXPECT_EQ(asker->results[1].first, int(Global::RewardedResult::Failed));
    EXPECT_GE(asker->results[1].second - asked, 59u);
    EXPECT_TRUE(Events("Track").empty());  // nothing played, nothing reported
}

TEST_F(Game, AFinishedVideoReportsItsPlacementAndCallsBackLater) {
    OXAdvertisementManager::Instance().SetMode(OXAdvertisementManager::Mode::Finished);
    Start();
    auto* asker = world->CreateObject("Asker")->AddComponent<Asker>();
    gm->ShowRewarded(9, asker, "RewardCallback");
    EXPECT_TRUE(asker->results.empty());
    Frames(3);
    ASSERT_EQ(asker->results.size(), 1u);
    EXPECT_EQ(asker->results[0].first, int(Global::RewardedResult::Finished));
    gm->ShowRewarded(255, asker, "RewardCallback");  // outside the placements: only the general report
    Frames(3);
    auto tracks = Events("Track");
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0]["name"], Global::attributionToken[6]);
    EXPECT_EQ(tracks[1]["name"], Global::attributionToken[9]);
    EXPECT_EQ(tracks[2]["name"], Global::attributionToken[6]);
}

TEST_F(Game, DailyCyclesAtStart) {
    Start("2026-02-03T09:00");
    const int64_t install = gm->installDate;
    EXPECT_EQ(gm->vipGiftDate, 3);
    world.reset();
    GameManager::Instance = nullptr;

    struct Case {
        int64_t after;  // seconds after the first start
        int unlockedDays;
    };
    const Case cases[] = {{17 * 3600, 1}, {18 * 3600, 2}, {10 * 24 * 3600, 10}, {40 * 24 * 3600, 10}};
    for (const Case& c : cases) {
        GameClock::StartAt(install + c.after);
        world = std::make_unique<World>();
        RegisterGameScenes(*world);
        BuildMainScene(*world);
        Frames(2);
        gm = GameManager::Instance;
        int days = 0;
        for (bool b : *gm->challengeUnlocked) days += b;
        EXPECT_EQ(days, c.unlockedDays) << c.after / 3600 << " h";
        world.reset();
        GameManager::Instance = nullptr;
    }
}

TEST_F(Game, MissionsAndTheGiftRenewByDayOfTheMonth) {
    Start("2026-02-03T09:00");
    auto& mission = *gm->mission;
    mission.Set(std::string("Played"), nrbf::Value(int32_t(4)));
    mission.Set(std::string("DoneFruit"), nrbf::Value(true));
    gm->DailyMission();  // later the same day: nothing changes
    EXPECT_EQ(*mission.Find(std::string("Played"))->As<int32_t>(), 4);

    GameClock::StartAt(*GameClock::ParseLocal("2026-03-03T09:00"));  // same day of the next month
    gm->DailyMission();
    const int before = gm->score;
    gm->DailyVipGift();
    EXPECT_EQ(*mission.Find(std::string("Played"))->As<int32_t>(), 4);
    EXPECT_EQ(gm->score, before);

    GameClock::StartAt(*GameClock::ParseLocal("2026-03-04T09:00"));
    gm->vipGiftCount = 3;
    gm->DailyMission();
    gm->DailyVipGift();
    EXPECT_EQ(*mission.Find(std::string("Played"))->As<int32_t>(), 0);
    EXPECT_FALSE(*mission.Find(std::string("DoneFruit"))->As<bool>());
    EXPECT_TRUE(*gm->tip->Find(std::string("NewMission"))->As<bool>());
    EXPECT_EQ(gm->vipGiftCount, 0);
    EXPECT_EQ(gm->score, before + 1000);
    auto gifts = Events("Transaction");
    EXPECT_EQ(gifts.back()["source"], "vip_daily");
    EXPECT_EQ(gifts.back()["finalAmount"], before);  // the count before the gift
}

TEST_F(Game, TheSeedDecidesTheRandomStages) {
    auto stagesAt51 = [&](uint64_t seed) {
        world.reset();
        GameManager::Instance = nullptr;
        world = std::make_unique<World>();
        world->GetRandom().Seed(seed);
        RegisterGameScenes(*world);
        BuildMainScene(*world);
        Frames(2);
        gm = GameManager::Instance;
        gm->level = 51;  // past the level order: stages drawn at random
        gm->RestartGame(true);
        return gm->currentLevel->stageIds;
    };
    Start();
    EXPECT_EQ(stagesAt51(7), stagesAt51(7));
    EXPECT_NE(stagesAt51(7), stagesAt51(8));
}

TEST_F(Game, ResetStartsANewPlayerInAFreshMainScene) {
    Start();
    gm->level = 12;
    gm->score = 900;
    gm->Haptic(false);
    gm->Reset();
    Frames(3);
    GameManager* fresh = GameManager::Instance;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->level, 1);
    EXPECT_EQ(fresh->score, 1000);  // a new player, with the first day's gift
    EXPECT_TRUE(fresh->Haptic());
    ASSERT_NE(fresh->uiGame.Get(), nullptr);
    EXPECT_EQ(fresh->uiGame->type, UIGame::Type::Home);
    EXPECT_EQ(world->FindAllWithTag("Sweeper").size(), 1u);
}

// A full screen the game does not build yet never strands the player: the reward screens move on to
// the next level, the menus go back to the start screen.
