// The small dialogs in the main scene: the ad notice's texts and lifetimes, the rating prompt, the
// update notice's pause and the consent dialog, driven by taps at their controls' positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "bot/Bot.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "localisation/Language.h"
#include "screens/ScreenFixture.h"
#include "screens/UI.h"
#include "screens/UIAd.h"
#include "screens/UIAndroidRate.h"
#include "screens/UIGDPR.h"
#include "screens/UILevelComplete.h"
#include "screens/UIUpdate.h"
#include "services/EventLog.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::Object;

namespace {

struct Dialogs : ScreenFixture {
    std::vector<std::string> opened;  // URLs handed to the platform's opener

    Dialogs() : ScreenFixture("dialogs") { adMode = OXAdvertisementManager::Mode::Finished; }
    void InstallServices() override {
        engine::Device::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        auto log = std::make_shared<EventLog>((dir / "events.jsonl").string());
        Services::Install(MakeLogAnalytics(log), MakeLogAttribution(log), MakeLogSocial(log));
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        engine::Device::SetOpener(nullptr);
    }
    // A finger's tap at the middle of a control.
    void Tap(const engine::Ref<Object>& control) { ScreenFixture::Tap(control, 1); }
    std::string Events() const {
        std::ifstream in(dir / "events.jsonl");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace

TEST_F(Dialogs, AdNoticeTextsAndLifetimes) {
    // (first call, second call and when it came, when the notice must be gone), seconds.
    struct Case {
        bool first;
        bool second;
        double secondAt;
        double goneAt;
    };
    const Case cases[] = {
        {true, true, -1, 2.0},    // loading alone: 2 s
        {false, false, -1, 1.0},  // failed alone: 1 s
        {true, false, 0.5, 1.5},  // a failure 0.5 s into loading: 1 s more (shorter than 1.5 s left)
        {true, false, 1.5, 2.0},  // a failure 1.5 s into loading: the 0.5 s left of loading
    };
    for (const Case& c : cases) {
        Ui().ShowStart();
        Frames(2);
        double t = 0;
        Ui().ShowAd(c.first);
        if (c.secondAt >= 0) {
            Seconds(c.secondAt);
            t = c.secondAt;
            Ui().ShowAd(c.second);
        }
        UIAd* ad = Screen<UIAd>("UIAd");
        ASSERT_NE(ad, nullptr);
        if (!c.second || !c.first) {
            EXPECT_EQ(ad->lblTitle->text, "AD FAILED TO LOAD \n:(");  // one line, then ":(" below
            EXPECT_FALSE(screens::IsShown(ad->goSpinner));
        } else {
            EXPECT_EQ(ad->lblTitle->text, "LOADING AD...");
        }
        Seconds(c.goneAt - t - 0.1);
        EXPECT_NE(Screen<UIAd>("UIAd"), nullptr) << "gone too soon, case gone at " << c.goneAt;
        Seconds(0.2);
        EXPECT_EQ(Screen<UIAd>("UIAd"), nullptr) << "still up, case gone at " << c.goneAt;
    }
}

// A finger on the ad notice puts it away at once and the store item under it takes nothing of the tap;
// over the level-complete screen the bot's tap goes to the notice first, then to the claim.
TEST_F(Dialogs, ATapPutsTheAdNoticeAwayAndReachesNothingBelow) {
    (*gm->skins)[4] = true;  // the store's middle card: a tap reaching it would equip it
    gm->skin = 0;
    Ui().ShowStore();
    Frames(30);
    for (bool loading : {false, true}) {
        SCOPED_TRACE(loading ? "loading" : "failed");
        Ui().ShowAd(loading);
        Frames(2);
        UIAd* ad = Screen<UIAd>("UIAd");
        ASSERT_NE(ad, nullptr);
        ScreenFixture::Tap(ad->TapRect(), 1);
        EXPECT_EQ(Screen<UIAd>("UIAd"), nullptr);
        EXPECT_EQ(gm->skin, 0) << "the card under the notice took the tap";
    }
    gm->levelScore = 20;
    Ui().ShowLevelComplete();
    Frames(150);  // the claim buttons are in place
    auto* done = Screen<UILevelComplete>("UILevelComplete");
    ASSERT_NE(done, nullptr);
    Ui().ShowAd(false);
    Frames(2);
    ASSERT_NE(Screen<UIAd>("UIAd"), nullptr);
    EXPECT_EQ(screens::LoopTapTarget(*world), Screen<UIAd>("UIAd")->TapRect());
    ScreenFixture::Tap(screens::LoopTapTarget(*world), 1);
    EXPECT_EQ(Screen<UIAd>("UIAd"), nullptr);
    EXPECT_EQ(screens::LoopTapTarget(*world), done->MainButtonRect());

    // Escape puts the notice away too, and only the notice: the claim under it waits.
    Ui().ShowAd(false);
    Frames(2);
    ASSERT_NE(Screen<UIAd>("UIAd"), nullptr);
    const int score = gm->score;
    Press(engine::Input::kKeyEscape);
    EXPECT_EQ(Screen<UIAd>("UIAd"), nullptr);
    Seconds(3);
    EXPECT_EQ(gm->score, score);
    EXPECT_NE(Screen<UILevelComplete>("UILevelComplete"), nullptr);
}

// The autoplay bot reads the failure notice over the level-complete screen for a moment, then taps
// it away, before the second it would stay by itself.
TEST_F(Dialogs, TheBotTapsTheAdNoticeAway) {
    gm->levelScore = 20;
    Ui().ShowLevelComplete();
    Frames(150);
    auto bot = std::make_shared<app::Bot>();
    world->GetInput().SetScript([this, bot](uint64_t, engine::Input::PointerSample& s) {
        bot->Sample(*world, s);
        return true;
    });
    Ui().ShowAd(false);
    Frames(1);
    ASSERT_NE(Screen<UIAd>("UIAd"), nullptr);
    Seconds(0.8);
    EXPECT_EQ(Screen<UIAd>("UIAd"), nullptr);
    EXPECT_NE(Screen<UILevelComplete>("UILevelComplete"), nullptr);
    world->GetInput().SetScript(nullptr);
}

TEST_F(Dialogs, RatingOpensTheStoreFromFourStarsAndClosesHalfASecondLater) {
    for (int rating : {3, 4, 5}) {
        opened.clear();
        Ui().ShowAndroidRate();
        Frames(20);
        UIAndroidRate* rate = Screen<UIAndroidRate>("UIAndroidRate");
        ASSERT_NE(rate, nullptr);
        Object* star = rate->trnStars->FindChild("Star" + std::to_string(rating));
        ASSERT_NE(star, nullptr);
        Tap(star);
        Tap(rate->trnStars->FindChild("Star1"));  // a second tap changes nothing
        EXPECT_EQ(rate->selectedStar, rating);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(screens::IsShown(rate->goStar[size_t(i)]), i < rating);
        if (rating >= 4)
            EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=" + engine::Device::PackageId()});
        else
            EXPECT_TRUE(opened.empty());
        Seconds(0.3);
        EXPECT_NE(Screen<UIAndroidRate>("UIAndroidRate"), nullptr);
        Seconds(0.3);
        EXPECT_EQ(Screen<UIAndroidRate>("UIAndroidRate"), nullptr);
    }
    Ui().ShowAndroidRate();
    Frames(2);
    Press(engine::Input::kKeyEscape);
    EXPECT_EQ(Screen<UIAndroidRate>("UIAndroidRate"), nullptr);
    EXPECT_TRUE(opened.empty() || opened.size() == 1);
}

TEST_F(Dialogs, TheFirstLevelsCompleteScreenAsksForARatingAndTheBotClosesIt) {
    gm->level = 3;
    gm->levelScore = 20;
    Ui().ShowLevelComplete();
    Frames(2);
    EXPECT_EQ(Screen<UIAndroidRate>("UIAndroidRate"), nullptr);

    gm->level = 2;
    Ui().HideAll();
    Frames(1);
    Ui().ShowLevelComplete();
    Frames(20);
    UIAndroidRate* rate = Screen<UIAndroidRate>("UIAndroidRate");
    ASSERT_NE(rate, nullptr);
    // The prompt lies over the claim: a finger goes to its close button first, then to the claim.
    const engine::RectF target = screens::LoopTapTarget(*world);
    EXPECT_EQ(target.x, rate->CloseButtonRect().x);
    world->GetInput().FeedPointer(true, target.Center());
    Frames(2);
    world->GetInput().FeedPointer(false, target.Center());
    Frames(2);
    EXPECT_EQ(Screen<UIAndroidRate>("UIAndroidRate"), nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_GT(screens::LoopTapTarget(*world).width, 0.f);
}

TEST_F(Dialogs, UpdateNoticeStopsGameTimeWhileItIsUp) {
    Ui().ShowStart();
    Frames(2);
    Ui().ShowUpdate();
    Frames(2);
    UIUpdate* notice = Screen<UIUpdate>("UIUpdate");
    ASSERT_NE(notice, nullptr);
    const double t = world->GetTime().time;
    Seconds(1);
    EXPECT_EQ(world->GetTime().timeScale, 0.f);
    EXPECT_EQ(world->GetTime().time, t) << "game time stands still";
    Tap(notice->goClose);
    Frames(1);
    EXPECT_EQ(Screen<UIUpdate>("UIUpdate"), nullptr);
    EXPECT_EQ(world->GetTime().timeScale, 1.f);
    EXPECT_TRUE(opened.empty());

    // The store button (Enter) reports the click with the version and opens the configured page.
    gm->version = "1.4.2";
    Ui().ShowUpdate();
    Frames(2);
    Press(engine::Input::kKeyReturn);
    EXPECT_EQ(Screen<UIUpdate>("UIUpdate"), nullptr);
    EXPECT_EQ(world->GetTime().timeScale, 1.f);
    EXPECT_EQ(opened, std::vector<std::string>{Global::IosUrl});
    EXPECT_FALSE(Global::IosUrl.empty());
    EXPECT_NE(Events().find("\"ClickUpdate\""), std::string::npos) << Events();
    EXPECT_NE(Events().find("1.4.2"), std::string::npos);

    // A full screen that replaces the notice ends the pause too.
    Ui().ShowUpdate();
    Frames(2);
    Ui().ShowGameOver();
    Frames(2);
    EXPECT_EQ(world->GetTime().timeScale, 1.f);
}

TEST_F(Dialogs, ConsentNeedsTheBoxAndOffersCloseAfterEightSeconds) {
    Ui().ShowGDPR();
    Frames(20);
    UIGDPR* gdpr = Screen<UIGDPR>("UIGDPR");
    ASSERT_NE(gdpr, nullptr);
    ASSERT_NE(gdpr->btnOk.Get(), nullptr);
    Tap(&gdpr->btnOk->GetObject());  // not yet: the box is empty
    Press(engine::Input::kKeyReturn);
    Press(engine::Input::kKeyEscape);  // no close button yet
    EXPECT_EQ(Screen<UIGDPR>("UIGDPR"), gdpr);
    EXPECT_FALSE(screens::IsShown(gdpr->goClose));

    Tap(&gdpr->tglConsent->GetObject());
    EXPECT_TRUE(gdpr->btnOk->interactable);
    Tap(&gdpr->tglConsent->GetObject());  // unchecked again
    EXPECT_FALSE(gdpr->btnOk->interactable);

    Tap(gdpr->GetObject().FindChild("imgPanel")->FindChild("btnPrivacy"));
    EXPECT_EQ(opened, std::vector<std::string>{Global::PrivacyUrl});
    EXPECT_FALSE(Global::PrivacyUrl.empty());

    Seconds(8);
    EXPECT_TRUE(screens::IsShown(gdpr->goClose));
    Tap(gdpr->goClose);
    Frames(1);
    EXPECT_EQ(Screen<UIGDPR>("UIGDPR"), nullptr);
    ASSERT_NE(gm->uiGame.Get(), nullptr);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Home);

    Ui().ShowGDPR();
    Frames(2);
    gdpr = Screen<UIGDPR>("UIGDPR");
    ASSERT_NE(gdpr, nullptr);
    Tap(&gdpr->tglConsent->GetObject());
    Press(engine::Input::kKeyReturn);  // Enter presses OK once it can be pressed
    Frames(1);
    EXPECT_EQ(Screen<UIGDPR>("UIGDPR"), nullptr);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Home);
}

TEST_F(Dialogs, KeysOverTheLevelCompleteScreenReachOnlyTheRatingPrompt) {
    gm->level = 2;
    gm->levelScore = 20;
    const int score = gm->score;
    Ui().ShowLevelComplete();
    Seconds(2.5);  // the level-complete screen's "no thanks" is up under the prompt
    ASSERT_NE(Screen<UIAndroidRate>("UIAndroidRate"), nullptr);
    Press(engine::Input::kKeyReturn);  // the prompt has no main button; the claim under it waits
    Press(engine::Input::kKeyEscape);
    EXPECT_EQ(Screen<UIAndroidRate>("UIAndroidRate"), nullptr);
    Seconds(2);
    EXPECT_EQ(gm->score, score) << "a key reached the screen under the prompt";
    EXPECT_EQ(gm->levelScore, 20);
}

// Read right to left, the consent box stands on the right of its "I Accept", in both orientations,
// and a tap on it still ticks it.
TEST_F(Dialogs, InArabicTheConsentBoxStandsRightOfItsText) {
    world->FindComponent<Language>()->Load("Arabic");
    for (auto [w, h] : {std::pair{600, 1067}, std::pair{600, 338}}) {
        SCOPED_TRACE(w < h ? "portrait" : "landscape");
        world->Sys<engine::UiSystem>().SetScreenSize(w, h);
        Ui().ShowGDPR();
        Frames(30);
        UIGDPR* gdpr = Screen<UIGDPR>("UIGDPR");
        ASSERT_NE(gdpr, nullptr);
        const engine::RectF box = screens::PointerRect(engine::Ref<Object>(&gdpr->tglConsent->GetObject()));
        const engine::RectF text = screens::PointerRect(gdpr->goPanel->FindChild("txtAccept"));
        EXPECT_GT(box.x, text.x + text.width * 0.5f);
        Tap(engine::Ref<Object>(&gdpr->tglConsent->GetObject()));
        EXPECT_TRUE(gdpr->tglConsent->isOn);
        Ui().ShowStart();
        Frames(2);
    }
}
