// The reward screens after a level in the main scene: the unlock offer's rotation and grants, the chest
// room's keys, chests and best reward, and the faults around their videos, driven through their
// buttons and by pointer taps as a player would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "actors/Sweeper.h"
#include "ads/OXAdvertisementManager.h"
#include "ads/OrvexAdaptor.h"
#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "screens/ScreenFixture.h"
#include "screens/StoreArt.h"
#include "screens/UI.h"
#include "screens/UIChest.h"
#include "screens/UIChestItem.h"
#include "screens/UIUnlock.h"
#include "screens/UnlockRewardKeeper.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::Object;
using Mode = OXAdvertisementManager::Mode;

namespace {

// Keeps the names of the analytics events reported.
class EventNames final : public AnalyticsClient {
  public:
    std::vector<std::string> names;
    void LevelStarted(int, const Params&) override {}
    void LevelCompleted(int, const Params&) override {}
    void LevelFailed(int, const Params&) override {}
    void Event(const std::string& name, int, const std::optional<Params>&) override { names.push_back(name); }
    void Transaction(const std::string&, int, int64_t, int64_t, const std::string&) override {}
    int Count(const std::string& name) const { return int(std::count(names.begin(), names.end(), name)); }
};

struct Rewards : ScreenFixture {
    std::shared_ptr<EventNames> events = std::make_shared<EventNames>();

    Rewards() : ScreenFixture("rewards") { adMode = Mode::Finished; }
    void InstallServices() override { Services::Install(events, nullptr, nullptr); }
    void SetUp() override {
        ScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // A player who owns nothing but the first theme.
        gm->skins = std::make_shared<std::vector<bool>>(50, false);
        (*gm->skins)[27] = true;
    }
    std::vector<int32_t>& Crm(const char* key) {
        return **gm->crm->Find(std::string(key))->As<nrbf::IntArray>();
    }
    // The unlock screen after finishing level `finished`, on its first frame.
    UIUnlock* Offer(int finished) {
        Ui().HideAll();
        Frames(1);
        gm->level = finished + 1;
        Ui().ShowUnlock();
        Frames(1);
        return Screen<UIUnlock>("UIUnlock");
    }
    bool Started() {
        return gm->uiGame.Get() && gm->uiGame->type == UIGame::Type::Start && !Screen<UIUnlock>("UIUnlock");
    }
    void Own(int from, int to) {
        for (int i = from; i <= to; ++i) (*gm->skins)[size_t(i)] = true;
    }
};

}  // namespace

TEST_F(Rewards, DeclinedOffersFollowTheRotation) {
    // Two power-ups, then a hero, an animal decoration and a skin; then the cycle starts over.
    const char* expected[] = {"Powerup_Blade", "Powerup_Arm", "Hero_0",
                              "Sweeper_18",    "Skin_0",      "Powerup_Magnet"};
    int finished = 3;
    for (const char* name : expected) {
        UIUnlock* u = Offer(finished);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->GetNameForMallow(), name) << "after level " << finished;
        u->OnClickThanks();
        Frames(2);
        EXPECT_TRUE(Started());
        finished += finished + 3 == 21 ? 6 : 3;  // 21 is a theme's level
    }
    EXPECT_EQ(Crm("AskUnlockIndex"), (std::vector<int32_t>{3, 1, 1, 1, 1}));
    EXPECT_EQ(events->Count("lose_it_tapped"), 6);
}

TEST_F(Rewards, ATakenHeroIsOfferedAgainAndAThemeWinsOnItsLevel) {
    Crm("AskUnlockCount")[0] = 2;  // both power-up offers of the cycle made
    UIUnlock* u = Offer(9);
    ASSERT_EQ(u->type, UIUnlock::Type::Hero);
    EXPECT_EQ(u->lblTitle->text, "UNLOCKED HERO FOR SWEEPER");  // the table's text, never an empty title
    Click(u->goUnlock);
    Frames(3);
    EXPECT_TRUE((*gm->skins)[36]);
    EXPECT_EQ(gm->skin, 36);
    u = Offer(12);
    EXPECT_EQ(u->GetNameForMallow(), "Hero_1");

    // Level 21 is a multiple of 3 and of 7: the theme wins; the other searches' pointers move on.
    const std::vector<int32_t> count = Crm("AskUnlockCount");
    u = Offer(21);
    ASSERT_EQ(u->type, UIUnlock::Type::Theme);
    EXPECT_EQ(u->theme, 1);
    EXPECT_EQ(Crm("AskUnlockCount"), count);
    Click(u->goUnlock);
    Frames(3);
    EXPECT_TRUE((*gm->skins)[28]);
    EXPECT_EQ(gm->levelSkin, 1);  // equipped at once
}

TEST_F(Rewards, TakingAnOfferGrantsAndEquipsIt) {
    UIUnlock* u = Offer(3);
    Click(u->goUnlock);
    Frames(3);
    EXPECT_TRUE(screens::RecordBool(gm->unlocked, "Blade"));
    EXPECT_TRUE(gm->sweeper->isPowerUp);  // the next level starts with it
    EXPECT_TRUE(screens::RecordBool(gm->crm, "UnlockPowerUp"));
    EXPECT_EQ(Crm("AskUnlockCount")[0], 0);
    EXPECT_TRUE(Started());

    Crm("AskUnlockCount") = {2, 0, 1, 1, 0};  // only the skin offer is left in this cycle
    u = Offer(6);
    ASSERT_EQ(u->type, UIUnlock::Type::Skin);
    Click(u->goUnlock);
    Frames(3);
    EXPECT_EQ(gm->skin, 0);
    EXPECT_TRUE((*gm->skins)[0]);

    // A skipped video grants nothing and still moves on; a failed one keeps the offer open.
    OXAdvertisementManager::Instance().SetMode(Mode::Skipped);
    u = Offer(9);
    Click(u->goUnlock);
    Frames(3);
    EXPECT_TRUE(Started());
    EXPECT_EQ(events->Count("item_unlocked"), 3);
    OXAdvertisementManager::Instance().SetMode(Mode::Failed);
    u = Offer(12);
    Click(u->goUnlock);
    Frames(3);
    EXPECT_EQ(Screen<UIUnlock>("UIUnlock"), u);
    EXPECT_TRUE(u->Offering());
}

TEST_F(Rewards, NothingLeftButAHeroAlreadyOfferedClosesAndStopsTheOffers) {
    for (const char* p : UIUnlock::PowerUps) screens::SetRecordBool(gm->unlocked, p, true);
    Own(0, 7);
    Own(18, 24);
    Crm("AskUnlockCount") = {0, 0, 0, 1, 0};
    Offer(3);
    Frames(2);
    EXPECT_TRUE(screens::RecordBool(gm->unlocked, "All"));
    EXPECT_TRUE(Started());
    EXPECT_FALSE(gm->ShowReward());  // the every-third-level offer is over
}

TEST_F(Rewards, ADamagedRotationRecordStillGivesAnOffer) {
    // A missing array, a short one and pointers out of range (as a damaged save may hold).
    gm->crm->Set(std::string("AskUnlockCount"), nrbf::Value(std::make_shared<std::vector<int32_t>>(2, 0)));
    gm->crm->Set(std::string("AskUnlockIndex"), nrbf::Value(int32_t(7)));
    UIUnlock* u = Offer(3);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetNameForMallow(), "Powerup_Blade");
    EXPECT_EQ(Crm("AskUnlockCount").size(), 5u);
    Crm("AskUnlockIndex") = {-9, 123, 0, 0, 1};
    Crm("AskUnlockCount") = {2, 0, 1, 1, 0};
    u = Offer(6);
    EXPECT_EQ(u->type, UIUnlock::Type::Skin);
    EXPECT_EQ(u->skin, 123 % 8);
}

TEST_F(Rewards, ADoubleTapOrATapDuringTheVideoActsOnce) {
    UIUnlock* u = Offer(3);
    Seconds(2.1);
    u->OnClickAd();
    u->OnClickAd();      // the same frame
    u->OnClickThanks();  // declining while the video plays
    EXPECT_TRUE(u->MainButtonRect().width == 0);
    Frames(3);
    EXPECT_EQ(events->Count("get_it_tapped"), 1);
    EXPECT_EQ(events->Count("lose_it_tapped"), 0);
    EXPECT_EQ(events->Count("item_unlocked"), 1);
    EXPECT_TRUE(screens::RecordBool(gm->unlocked, "Blade"));
    EXPECT_TRUE(Started());
}

TEST_F(Rewards, AVideoAnsweredAfterTheScreenClosedGrantsOnce) {
    UIUnlock* u = Offer(3);
    u->OnClickAd();
    Ui().ShowStore();  // something else takes the screen while the video plays
    Frames(3);
    EXPECT_TRUE(screens::RecordBool(gm->unlocked, "Blade"));
    EXPECT_EQ(events->Count("item_unlocked"), 1);
    EXPECT_EQ(gm->GetObject().GetComponent<UnlockRewardKeeper>(), nullptr);  // gone after its answer
    // A repeated answer reaches nothing.
    OrvexAdaptor* ads = gm->adAdaptor.Get();
    ads->RewardedAdResultCallback(OXRewardedAdResult::Finished);
    Frames(2);
    EXPECT_EQ(events->Count("item_unlocked"), 1);
}

TEST_F(Rewards, ClosingDuringTheRevealLeavesNothingBehind) {
    Offer(3);
    Frames(5);
    Ui().ShowStore();
    Seconds(3);  // the reveal's tweens and the delayed decline button would have run by now
    EXPECT_EQ(Screen<UIUnlock>("UIUnlock"), nullptr);
    EXPECT_EQ(events->Count("lose_it_tapped"), 0);
}

TEST_F(Rewards, EscapeDeclinesAndEnterTakes) {
    const auto press = [&](int32_t key) {
        world->GetInput().FeedKey(key, true);
        Frames(1);
        world->GetInput().FeedKey(key, false);
        Frames(2);
    };
    Offer(3);
    press(engine::Input::kKeyEscape);  // the decline is not shown yet
    EXPECT_NE(Screen<UIUnlock>("UIUnlock"), nullptr);
    Seconds(2.1);
    press(engine::Input::kKeyEscape);
    EXPECT_TRUE(Started());
    EXPECT_EQ(events->Count("lose_it_tapped"), 1);
    Offer(6);
    press(engine::Input::kKeyReturn);
    Frames(2);
    EXPECT_TRUE(screens::RecordBool(gm->unlocked, "Arm"));
}

namespace {

struct Room : Rewards {
    UIChest* Enter(int level) {
        Ui().HideAll();
        Frames(1);
        gm->level = level;
        gm->key = 3;
        gm->keyLevel = 3;
        EXPECT_TRUE(gm->ShowReward());
        Frames(1);
        return Screen<UIChest>("UIChest");
    }
    // Opens `n` closed chests and lets their diamonds arrive.
    void Open(UIChest* room, int n) {
        for (UIChestItem* c : room->Chests())
            if (n > 0 && !c->isOpened) c->OnClick(), --n, Frames(1);
        Seconds(3);
    }
    static int Opened(UIChest* room) {
        int n = 0;
        for (UIChestItem* c : room->Chests()) n += c->isOpened;
        return n;
    }
};

}  // namespace

TEST_F(Room, WithoutAVideoThreeChestsOpenAndDecliningMovesOn) {
    UIChest* room = Enter(5);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(gm->key, 0);  // spent on entering
    std::vector<int> values;
    for (UIChestItem* c : room->Chests()) values.push_back(c->value);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{10, 20, 40, 60, 80, 100, 120, 140, 160}));

    const int before = gm->score;
    Open(room, 4);  // the fourth tap finds no key
    EXPECT_EQ(Opened(room), 3);
    int earned = 0;
    for (UIChestItem* c : room->Chests())
        if (c->isOpened) earned += c->value;
    EXPECT_EQ(gm->score - before, earned);
    EXPECT_TRUE(screens::IsShown(room->adButton));
    EXPECT_TRUE(screens::IsShown(room->noThanks));
    Click(room->noThanks);
    Frames(3);
    EXPECT_TRUE(Started());
    EXPECT_EQ(events->Count("get6key_skipped"), 1);
    for (auto& k : gm->uiGame->activeKeys) EXPECT_FALSE(screens::IsShown(k));  // the HUD's key row is empty
}

TEST_F(Room, AVideoGivesSixKeysAndExactlyOneBestReward) {
    UIChest* room = Enter(5);
    const int best = room->best;
    ASSERT_GE(best, 18);
    const int before = gm->score;
    Open(room, 3);
    Click(room->adButton);
    Frames(3);
    EXPECT_TRUE(screens::IsShown(room->goX2));
    Open(room, 3);
    int bests = 0;
    for (UIChestItem* c : room->Chests()) bests += c->HeldBest();
    EXPECT_EQ(bests, 0);  // never in the first extra set
    Open(room, 4);
    EXPECT_EQ(Opened(room), 9);
    int bestValue = 0;
    for (size_t i = 0; i < room->Chests().size(); ++i) {
        UIChestItem* c = room->Chests()[i];
        if (c->HeldBest()) ++bests, bestValue = c->value;
    }
    EXPECT_EQ(bests, 1);
    EXPECT_EQ(gm->score - before, 730 - bestValue);
    EXPECT_TRUE((*gm->skins)[size_t(best)]);
    EXPECT_EQ(gm->skin, best);
    EXPECT_TRUE(screens::IsShown(room->goContinue));
    Click(room->goContinue);
    Frames(3);
    EXPECT_TRUE(Started());
}

TEST_F(Room, ASecondOfferTapAfterASkippedVideoTakesTheNextPlacement) {
    UIChest* room = Enter(5);
    Open(room, 3);
    OXAdvertisementManager::Instance().SetMode(Mode::Skipped);
    Click(room->adButton);
    Frames(3);
    EXPECT_TRUE(screens::IsShown(room->adButton));
    EXPECT_EQ(gm->adAdaptor->lastRewardedPlacement, 22);
    OXAdvertisementManager::Instance().SetMode(Mode::Finished);
    room->OnClickAd();
    room->OnClickAd();  // the same frame: one request
    Frames(3);
    EXPECT_EQ(gm->adAdaptor->lastRewardedPlacement, 23);
    EXPECT_EQ(room->addClickCount, 2);
    EXPECT_EQ(room->key, 3);
}

TEST_F(Room, ClosingLeadsToTheOfferDueAndPaysDiamondsStillFlying) {
    struct Case {
        int level;
        const char* next;
    };
    for (const Case& c : {Case{4, "UIUnlock"}, Case{5, "UIGame"}, Case{8, "UIUnlock"}}) {
        UIChest* room = Enter(c.level);
        const int before = gm->score;
        room->Chests()[0]->OnClick();
        Seconds(0.8);  // some diamonds on their way
        const int value = room->Chests()[0]->value;
        EXPECT_LT(gm->score - before, value);
        room->Close(false);
        Frames(3);
        EXPECT_NE(Ui().FindScreen(c.next), nullptr) << "after level " << c.level - 1;
        Seconds(2);
        EXPECT_EQ(gm->score - before, value) << "after level " << c.level - 1;
    }
}

TEST_F(Rewards, AFingerOnTheTapTargetOpensChestsAndTakesTheOffer) {
    gm->level = 5;
    gm->key = 3;
    Ui().ShowChest();
    Frames(1);
    UIChest* room = Screen<UIChest>("UIChest");
    Tap(screens::LoopTapTarget(*world));
    EXPECT_EQ(room->key, 2);
    // Every other offer is taken, the others declined once the decline shows.
    Offer(3);
    Tap(screens::LoopTapTarget(*world));
    Frames(3);
    EXPECT_EQ(Screen<UIUnlock>("UIUnlock"), nullptr);
    EXPECT_TRUE(screens::RecordBool(gm->unlocked, "Blade"));
    Offer(6);
    EXPECT_EQ(screens::LoopTapTarget(*world).width, 0.f);
    Seconds(2.1);
    Tap(screens::LoopTapTarget(*world));
    EXPECT_EQ(events->Count("lose_it_tapped"), 1);
    EXPECT_TRUE(Started());
}

TEST_F(Room, WithNoAnimalLeftTheVideoStillGivesKeysAndNoChestHoldsABestReward) {
    Own(18, 24);
    UIChest* room = Enter(5);
    EXPECT_EQ(room->best, -1);
    EXPECT_FALSE(screens::IsShown(room->goBest));
    EXPECT_EQ(room->lblPlus->text, "+ 6");
    const int before = gm->score;
    Open(room, 3);
    Click(room->adButton);
    Frames(3);
    Open(room, 6);
    EXPECT_EQ(Opened(room), 9);
    for (UIChestItem* c : room->Chests()) EXPECT_FALSE(c->HeldBest());
    EXPECT_EQ(gm->score - before, 730);
}

TEST_F(Room, EnterTakesTheKeyOfferAndEscapeDeclinesIt) {
    const auto press = [&](int32_t key) {
        world->GetInput().FeedKey(key, true);
        Frames(1);
        world->GetInput().FeedKey(key, false);
        Frames(2);
    };
    UIChest* room = Enter(5);
    Open(room, 3);
    press(engine::Input::kKeyReturn);
    EXPECT_EQ(room->key, 3);  // the video gave the next set
    Open(room, 6);
    press(engine::Input::kKeyEscape);  // the only control left: continue
    EXPECT_TRUE(Started());

    room = Enter(5);
    Open(room, 3);
    press(engine::Input::kKeyEscape);
    EXPECT_TRUE(Started());
    EXPECT_EQ(events->Count("get6key_skipped"), 1);
}

namespace {

// Gives the default atlas small drawn pictures of the store items `ids` (in place of the slow render
// of every model), and puts the usual atlas back afterwards.
struct DrawnItems {
    explicit DrawnItems(std::vector<int> ids) {
        engine::SpriteAtlas::SetDrawnPictures([ids] {
            std::map<std::string, engine::RgbaPicture> out;
            for (int id : ids) out[storeart::ItemSprite(id)] = {4, 4, std::vector<uint8_t>(64, 200)};
            return out;
        });
        engine::SpriteAtlas::SetDefault(nullptr);
    }
    ~DrawnItems() {
        engine::SpriteAtlas::SetDrawnPictures(nullptr);
        engine::SpriteAtlas::SetDefault(nullptr);
    }
    static engine::SpritePtr Find(const std::string& name) {
        return engine::SpriteAtlas::Default().Find(name);
    }
};

}  // namespace

TEST_F(Rewards, TheOfferShowsTheStoresPictureOfItsItemAndAThemeFallsBackToItsCard) {
    const auto shown = [](const engine::Ref<Object>& o) {
        return o.Get()->GetComponent<engine::Image>()->sprite;
    };
    {
        DrawnItems drawn({0, 36, 28});
        Crm("AskUnlockCount") = {2, 0, 1, 1, 0};
        UIUnlock* u = Offer(6);
        ASSERT_EQ(u->type, UIUnlock::Type::Skin);
        EXPECT_EQ(u->imgReward->sprite, DrawnItems::Find("store_item_0"));
        Crm("AskUnlockCount") = {2, 0, 0, 0, 0};
        u = Offer(9);
        ASSERT_EQ(u->type, UIUnlock::Type::Hero);
        EXPECT_EQ(shown(u->lyrAnimal), DrawnItems::Find("store_item_36"));
        u = Offer(21);
        ASSERT_EQ(u->type, UIUnlock::Type::Theme);
        EXPECT_EQ(u->imgTheme->sprite, DrawnItems::Find("store_item_28"));
        EXPECT_FALSE(u->imgTheme->sprite->placeholder);
    }
    // Without the drawn pictures a theme shows its SVG card, anything else the placeholder.
    DrawnItems none({});
    UIUnlock* u = Offer(21);
    EXPECT_EQ(u->imgTheme->sprite, DrawnItems::Find("theme_1"));
    EXPECT_FALSE(u->imgTheme->sprite->placeholder);
    Crm("AskUnlockCount") = {2, 0, 1, 1, 0};
    u = Offer(6);
    ASSERT_EQ(u->type, UIUnlock::Type::Skin);
    EXPECT_TRUE(u->imgReward->sprite->placeholder);
}
