// The screens around the level loop in the main scene: daily missions, the challenges list, the two
// banners and the progress strip, driven through their buttons and keys as a player would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/Functions.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "level/Level.h"
#include "localisation/Language.h"
#include "persistence/Database.h"
#include "screens/ScreenFixture.h"
#include "screens/UI.h"
#include "screens/UIBonus.h"
#include "screens/UIChallenge.h"
#include "screens/UIChallengeItem.h"
#include "screens/UIChallengeSpot.h"
#include "screens/UICompletedItem.h"
#include "screens/UILevelComplete.h"
#include "screens/UIMission.h"
#include "screens/UIMissionItem.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::Object;

namespace {

const char* const kDone[3] = {"DoneFruit", "DoneLevel", "DoneObject"};

struct Menus : ScreenFixture {
    Menus() : ScreenFixture("menus") { adMode = OXAdvertisementManager::Mode::Finished; }
    void SetMission(int kind, int count, bool done) {
        gm->mission->Set(Database::MissionKey(kind), nrbf::Value(int32_t(count)));
        screens::SetRecordBool(gm->mission, kDone[kind], done);
    }
    void SetDays(int unlocked, int completed) {
        for (size_t d = 0; d < gm->challengeUnlocked->size(); ++d)
            (*gm->challengeUnlocked)[d] = int(d) < unlocked;
        for (size_t d = 0; d < gm->challengeCompleted->size(); ++d)
            (*gm->challengeCompleted)[d] = int(d) < completed;
    }
    UIChallengeItem* Day(UIChallenge& list, int id) {
        Object* row = list.trnDays->FindChild("Day" + std::to_string(id));
        return row ? row->GetComponent<UIChallengeItem>() : nullptr;
    }
    // The level's pay-out and its missions, from the level-complete screen's plain claim to its close.
    void FinishLevel(int levelScore) {
        gm->levelScore = levelScore;
        Ui().ShowLevelComplete();
        Seconds(2.2);
        auto* lc = Screen<UILevelComplete>("UILevelComplete");
        ASSERT_NE(lc, nullptr);
        lc->goContinue.Get()->GetComponent<engine::Button>()->Click();
        Seconds(12);
    }
};

}  // namespace

TEST_F(Menus, MissionRowsShowProgressRewardOrDoneMark) {
    struct Case {
        int kind, count;
        bool done;
        const char* amount;
        float fill;
        bool ok;
    };
    const Case cases[] = {
        {0, 0, false, "0/5", 0.f, false},     {0, 3, false, "3/5", 0.6f, false},
        {1, 12, false, "10/10", 1.f, false},  // complete but not paid yet: the reward stays up
        {1, 12, true, "10/10", 1.f, true},    {2, 1000, true, "1000/1000", 1.f, true},
        {2, -4, false, "0/1000", 0.f, false},  // a damaged count reads as nothing done
    };
    for (const Case& c : cases) {
        SetMission(c.kind, c.count, c.done);
        Ui().ShowStart();
        Frames(1);
        ASSERT_NE(Ui().ShowMission(), nullptr);
        Frames(2);
        Object* row = Ui().FindScreen("UIMission")
                          ->FindChild("lyrPanel")
                          ->FindChild("trnRows")
                          ->FindChild("Row" + std::to_string(c.kind));
        ASSERT_NE(row, nullptr);
        auto* item = row->GetComponent<UIMissionItem>();
        ASSERT_NE(item, nullptr);
        const std::string what = "kind " + std::to_string(c.kind) + " count " + std::to_string(c.count);
        EXPECT_EQ(item->lblAmount->text, c.amount) << what;
        EXPECT_FLOAT_EQ(item->bar->fillAmount, c.fill) << what;
        EXPECT_EQ(Shown(item->lyrOk), c.ok) << what;
        EXPECT_EQ(Shown(item->lyrScore), !c.ok) << what;
        EXPECT_EQ(item->lblTitle->text.find("%X%"), std::string::npos) << what;
    }
}

TEST_F(Menus, MissionRowsFollowTheCountWhileTheScreenIsUp) {
    SetMission(0, 1, false);
    Ui().ShowMission();
    Frames(2);
    auto* item = Ui().FindScreen("UIMission")
                     ->FindChild("lyrPanel")
                     ->FindChild("trnRows")
                     ->FindChild("Row0")
                     ->GetComponent<UIMissionItem>();
    EXPECT_EQ(item->lblTitle->text, "Collect 5 Fruits");
    EXPECT_EQ(item->lblCoin->text, "600");
    SetMission(0, 4, false);
    Frames(1);
    EXPECT_EQ(item->lblAmount->text, "4/5");
}

TEST_F(Menus, TimeLeftTodayCountsDownToTheEndOfTheLocalDay) {
    const auto at = [](const char* when) { return *GameClock::ParseLocal(when); };
    EXPECT_EQ(Functions::Second2Hour(float(UIMission::SecondsLeftToday(at("2026-02-03T23:59") + 58))),
              "00:00:01");
    EXPECT_EQ(Functions::Second2Hour(float(UIMission::SecondsLeftToday(at("2026-02-04T00:00")))), "23:59:59");
    EXPECT_EQ(UIMission::SecondsLeftToday(at("2026-02-03T23:59") + 59), 0);
    EXPECT_EQ(UIMission::SecondsLeftToday(at("2026-02-03T12:00")), 12 * 3600 - 1);
    // On screen: the clock the game runs on.
    GameClock::StartAt(at("2026-02-03T21:30"));
    Ui().ShowMission();
    Frames(2);
    auto* missions = Screen<UIMission>("UIMission");
    ASSERT_NE(missions, nullptr);
    EXPECT_EQ(missions->lblTime->text.substr(0, 5), "02:29");
}

TEST_F(Menus, OpeningTheMissionsClearsItsSignAndBackOrEnterCloses) {
    for (int32_t key : {engine::Input::kKeyEscape, engine::Input::kKeyReturn}) {
        screens::SetRecordBool(gm->tip, "NewMission", true);
        UIGame* hud = Ui().ShowStart();
        Frames(1);
        Tap(hud->btnMission);
        ASSERT_NE(Screen<UIMission>("UIMission"), nullptr);
        EXPECT_FALSE(screens::RecordBool(gm->tip, "NewMission"));
        Press(key);
        Frames(1);
        EXPECT_EQ(Screen<UIMission>("UIMission"), nullptr) << key;
        ASSERT_NE(Screen<UIGame>("UIGame"), nullptr);
        EXPECT_EQ(Screen<UIGame>("UIGame")->type, UIGame::Type::Start);
    }
}

// Each mission pays its diamonds once a day: the day's next levels pay nothing more, a level-complete
// screen closed while the mission's diamonds fly pays the rest once, and the next day's reset lets
// it be won again.
TEST_F(Menus, MissionsPayOncePerDay) {
    gm->level = 5;
    gm->score = 0;
    SetMission(1, 9, false);
    FinishLevel(10);
    EXPECT_EQ(gm->score, 10 + 900);
    EXPECT_TRUE(screens::RecordBool(gm->mission, "DoneLevel"));
    FinishLevel(10);
    EXPECT_EQ(gm->score, 10 + 900 + 10);

    // Closed mid-payout: the rest arrives at once and nothing twice.
    SetMission(0, 5, false);
    gm->score = 0;
    gm->levelScore = 0;
    Ui().ShowLevelComplete();
    Seconds(2.2);
    Screen<UILevelComplete>("UILevelComplete")->goContinue.Get()->GetComponent<engine::Button>()->Click();
    Seconds(3.3);  // the mission panel is up and its diamonds are on their way
    ASSERT_LT(gm->score, 600);
    Ui().ShowStore();
    Seconds(1);
    EXPECT_EQ(gm->score, 600);
    FinishLevel(0);
    EXPECT_EQ(gm->score, 600);

    // The next calendar day starts the missions again.
    GameClock::StartAt(*GameClock::ParseLocal("2026-02-04T09:00"));
    gm->DailyMission();
    EXPECT_FALSE(screens::RecordBool(gm->mission, "DoneLevel"));
    SetMission(1, 9, false);
    gm->score = 0;
    FinishLevel(0);
    EXPECT_EQ(gm->score, 900);
}

TEST_F(Menus, LevelCompleteMissionRowsTickOnceTheirRewardIsPaid) {
    gm->level = 5;
    SetMission(1, 9, false);
    gm->levelScore = 0;
    Ui().ShowLevelComplete();
    Seconds(2.2);
    auto* lc = Screen<UILevelComplete>("UILevelComplete");
    ASSERT_NE(lc, nullptr);
    lc->goContinue.Get()->GetComponent<engine::Button>()->Click();
    Seconds(4.5);
    auto* row = lc->goMissionItem[1].Get()->GetComponent<UIMissionItem>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->lblAmount->text, "10/10");
    EXPECT_EQ(row->lblCoin->text, "0");
    EXPECT_TRUE(Shown(row->lyrOk));
    EXPECT_FALSE(Shown(row->lyrScore));
}

TEST_F(Menus, ChallengeDaysShowLockedUnlockedAndWon) {
    SetDays(4, 2);
    screens::SetRecordBool(gm->tip, "NewChallenge", true);
    Ui().ShowChallenge();
    Frames(2);
    auto* list = Screen<UIChallenge>("UIChallenge");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(screens::RecordBool(gm->tip, "NewChallenge"));
    std::string marks;
    for (int id = 0; id < UIChallenge::DayCount; ++id) {
        UIChallengeItem* day = Day(*list, id);
        ASSERT_NE(day, nullptr) << id;
        EXPECT_EQ(Shown(day->goLocked), !Shown(day->goImage)) << id;
        marks += Shown(day->goSelected) ? 'v' : Shown(day->goLocked) ? 'x' : 'o';
        EXPECT_EQ(day->lblTitle->text, "Day" + std::to_string(id + 1));
    }
    EXPECT_EQ(marks, "vvooxxxxx");
    EXPECT_EQ(Day(*list, 6)->lblInfo->text, "Black Holes");
    EXPECT_EQ(list->SelectedItem(), Day(*list, 3));  // the latest unlocked day: today's
    EXPECT_TRUE(Shown(Day(*list, 3)->goHighlight));
}

// Read right to left, the first day of each row stands on the right, in portrait and landscape rows.
TEST_F(Menus, InArabicTheChallengeDaysRunFromTheRight) {
    world->FindComponent<Language>()->Load("Arabic");
    for (auto [w, h] : {std::pair{600, 1067}, std::pair{600, 338}}) {
        SCOPED_TRACE(w < h ? "portrait" : "landscape");
        world->Sys<engine::UiSystem>().SetScreenSize(w, h);
        Ui().ShowChallenge();
        Frames(2);
        auto* list = Screen<UIChallenge>("UIChallenge");
        ASSERT_NE(list, nullptr);
        const auto x = [&](int id) { return Day(*list, id)->GetObject().Position().x; };
        EXPECT_GT(x(0), x(1));
        EXPECT_GT(x(1), x(2));
        EXPECT_GT(x(w < h ? 6 : 5), x(8));  // the last row too
        Ui().ShowStart();
        Frames(2);
    }
}

TEST_F(Menus, AnUnlockedDayStartsItsChallengeLevelOnceALockedOneNothing) {
    SetDays(3, 0);  // a player in their third day
    Ui().ShowChallenge();
    Frames(2);
    auto* list = Screen<UIChallenge>("UIChallenge");
    ASSERT_NE(list, nullptr);
    Tap(engine::Ref<Object>(&Day(*list, 5)->GetObject()));
    EXPECT_FALSE(gm->isChallenging);
    ASSERT_EQ(Screen<UIChallenge>("UIChallenge"), list);

    // Two days in one frame start one challenge: the first.
    Day(*list, 2)->GetObject().GetComponent<engine::Button>()->Click();
    Day(*list, 1)->GetObject().GetComponent<engine::Button>()->Click();
    Frames(2);
    EXPECT_TRUE(gm->isChallenging);
    EXPECT_EQ(gm->challengeId, 2);
    ASSERT_NE(gm->currentLevel.Get(), nullptr);
    EXPECT_EQ(gm->currentLevel->type, Level::Type::Challenge);
    EXPECT_EQ(gm->currentLevel->id, 3);
    EXPECT_EQ(Screen<UIChallenge>("UIChallenge"), nullptr);
    ASSERT_NE(gm->uiGame.Get(), nullptr);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Challenge);
}

TEST_F(Menus, EnterPlaysTodaysDayAndAWonChallengeEndsOnTheList) {
    SetDays(2, 0);
    Ui().ShowChallenge();
    Frames(2);
    Press(engine::Input::kKeyReturn);
    EXPECT_TRUE(gm->isChallenging);
    EXPECT_EQ(gm->challengeId, 1);
    // Won: the list comes back with the day ticked.
    gm->ChallengeCompleted(true);
    Frames(2);
    auto* list = Screen<UIChallenge>("UIChallenge");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Shown(Day(*list, 1)->goSelected));
    EXPECT_FALSE(gm->isChallenging);
    Press(engine::Input::kKeyEscape);
    EXPECT_EQ(Screen<UIChallenge>("UIChallenge"), nullptr);
    ASSERT_NE(Screen<UIGame>("UIGame"), nullptr);
    EXPECT_EQ(Screen<UIGame>("UIGame")->type, UIGame::Type::Start);
}

TEST_F(Menus, TheStripShowsTheBlockOfSevenAndItsMarks) {
    struct Case {
        int level;  // the level to play next: level - 1 were completed
        const char* checks;
        int sun;            // the slot of the level just completed, -1 for none
        const char* marks;  // b bonus, g gift, . none
    };
    const Case cases[] = {
        {8, "vvvvvvv", 6, "..g.bg."},   // levels 1-7
        {9, "v......", 0, ".gb.g.."},   // levels 8-14
        {16, "v......", 0, "b..g.bg"},  // levels 15-21
        {2, "v......", 0, "..g.bg."},   // the first level
        {1, ".......", -1, "..g.bg."},  // none completed yet: the first block, nothing ticked
    };
    for (const Case& c : cases) {
        gm->level = c.level;
        gm->levelScore = 0;
        Ui().ShowStart();
        Frames(1);
        Ui().ShowLevelComplete();
        Frames(2);
        auto* lc = Screen<UILevelComplete>("UILevelComplete");
        ASSERT_NE(lc, nullptr);
        Object* strip = lc->lyrLevel->FindChild("trnCompleted");
        ASSERT_NE(strip, nullptr);
        std::string checks, marks;
        int sun = -1;
        for (int i = 0; i < 7; ++i) {
            auto* slot = strip->FindChild("Slot" + std::to_string(i))->GetComponent<UICompletedItem>();
            ASSERT_NE(slot, nullptr);
            checks += Shown(slot->goCheck) ? 'v' : '.';
            marks += Shown(slot->goBonus) ? 'b' : Shown(slot->goGift) ? 'g' : '.';
            if (Shown(slot->goSun)) sun = i;
        }
        EXPECT_EQ(checks, c.checks) << "level " << c.level;
        EXPECT_EQ(marks, c.marks) << "level " << c.level;
        EXPECT_EQ(sun, c.sun) << "level " << c.level;
    }
}

TEST_F(Menus, BannersPlayOverTheHudWithTheirSoundAndRemoveThemselves) {
    UIGame* hud = Ui().ShowGame();
    ASSERT_NE(hud, nullptr);
    for (const char* name : {"UIBonus", "UIChallengeSpot"}) {
        Object* first = std::string(name) == "UIBonus" ? Ui().ShowBonus() : Ui().ShowChallengeSpot();
        Object* again = std::string(name) == "UIBonus" ? Ui().ShowBonus() : Ui().ShowChallengeSpot();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, again) << name;  // shown twice while up: one banner
        int copies = 0;
        for (Object* c : Ui().GetObject().Children()) copies += c->name == name;
        EXPECT_EQ(copies, 1) << name;
        Seconds(0.3);
        EXPECT_TRUE(first->ActiveSelf()) << name;
        auto* sound = first->FindChild("Sound")->GetComponent<engine::AudioSource>();
        EXPECT_TRUE(sound->IsPlaying()) << name;
        EXPECT_EQ(Ui().FindScreen("UIGame"), &hud->GetObject()) << "the HUD stays under the banner";
        Seconds(2.5);
        EXPECT_EQ(Ui().FindScreen(name), nullptr) << name;
    }
    EXPECT_EQ(Ui().FindScreen("UIGame"), &hud->GetObject());
}

// Titles drawn in the screens' own display face keep it where the language is written in Latin;
// other scripts take the language's font.
TEST_F(Menus, BannerAndMissionCompletedTitlesKeepTheirFaceInLatinLanguages) {
    Language* lang = world->FindComponent<Language>();
    ASSERT_NE(lang, nullptr);
    for (const char* language : {"German", "Japanese"}) {
        lang->Load(language);
        Ui().ShowStart();
        Frames(1);
        Object* bonus = Ui().ShowBonus();
        Frames(1);
        const auto* title = bonus->GetComponent<UIBonus>()->lblTitle.Get();
        EXPECT_EQ(title->text, lang->Get("BONUS LEVEL"));
        EXPECT_EQ(title->font, lang->isLatinFont ? std::string("Title") : lang->font) << language;
        Ui().ShowLevelComplete();
        Frames(1);
        auto* lc = Screen<UILevelComplete>("UILevelComplete");
        ASSERT_NE(lc, nullptr);
        const auto* done = lc->lyrMission->FindChild("txtMissionCompleted")->GetComponent<engine::Label>();
        EXPECT_EQ(done->font, lang->isLatinFont ? std::string("Title") : lang->font) << language;
        EXPECT_EQ(done->text, lang->Get("MISSION COMPLETED")) << language;
    }
}

// A layout file that is missing leaves a bare screen that still lets the player on: the menus go back
// to the start screen, a banner removes itself.
TEST_F(Menus, BareScreensWithoutTheirLayoutStillMoveOn) {
    const auto bare = [](const char* name, auto add) {
        return screens::LoadScreen(std::string(name) + "-missing",
                                   [name, add](engine::World& w, Object* parent) {
                                       Object* root = engine::CreateUiObject(w, name, parent);
                                       add(*root);
                                       return root;
                                   });
    };
    Ui().preMission = bare("UIMission", [](Object& o) { o.AddComponent<UIMission>(); });
    Ui().preChallenge = bare("UIChallenge", [](Object& o) { o.AddComponent<UIChallenge>(); });
    Ui().preBonus = bare("UIBonus", [](Object& o) { o.AddComponent<UIBonus>(); });
    for (const char* name : {"UIMission", "UIChallenge"}) {
        std::string(name) == "UIMission" ? Ui().ShowMission() : Ui().ShowChallenge();
        const std::string up = std::string(name) + "-missing";  // named after its template
        Frames(2);
        ASSERT_NE(Ui().FindScreen(up), nullptr) << name;
        Seconds(0.3);
        EXPECT_EQ(Ui().FindScreen(up), nullptr) << name;
        ASSERT_NE(Screen<UIGame>("UIGame"), nullptr) << name;
        EXPECT_EQ(Screen<UIGame>("UIGame")->type, UIGame::Type::Start) << name;
    }
    Ui().ShowGame();
    Ui().ShowBonus();
    Seconds(1);
    EXPECT_NE(Ui().FindScreen("UIBonus-missing"), nullptr);
    Seconds(1.5);
    EXPECT_EQ(Ui().FindScreen("UIBonus-missing"), nullptr);
}
