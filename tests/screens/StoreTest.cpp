// The store in the main scene: what each tab offers and what its draws cost, the draw and where it
// may land, the rewarded draws, equipping, the marks cleared once seen, and the faults a player can
// provoke (a draw started twice, a tab changed during a draw, a video answer after the screen closed,
// a save with a short ownership list). The last test plays the store by pointer taps and reads the
// save file and the events log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "actors/Sweeper.h"
#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Storage.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "localisation/Language.h"
#include "screens/ScreenFixture.h"
#include "screens/ScrollSanp.h"
#include "screens/StoreArt.h"
#include "screens/UI.h"
#include "screens/UIStore.h"
#include "screens/UIStoreItem.h"
#include "services/EventLog.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::Object;
using Mode = OXAdvertisementManager::Mode;
using nlohmann::json;

namespace {

struct Store : ScreenFixture {
    Store() : ScreenFixture("store") { adMode = Mode::Finished; }

    void SetUp() override {
        storeart::Install();  // the item pictures, as the program has them
        ScreenFixture::SetUp();
    }
    void InstallServices() override {
        auto log = std::make_shared<EventLog>((dir / "events.jsonl").string());
        Services::Install(MakeLogAnalytics(log), MakeLogAttribution(log), MakeLogSocial(log));
    }
    UIStore* Open(int score = 0) {
        gm->score = score;
        gm->ui->ShowStore();
        Frames(2);
        Object* up = gm->ui->FindScreen("UIStore");
        return up && !up->IsDestroyed() ? up->GetComponent<UIStore>() : nullptr;
    }
    void Own(std::initializer_list<int> ids, bool owned = true) {
        for (int id : ids) (*gm->skins)[size_t(id)] = owned;
    }
    void OwnTab(int tab, bool owned = true) {
        for (int id = tab * 9; id < tab * 9 + 9; ++id) (*gm->skins)[size_t(id)] = owned;
    }
    // Pages the store to `tab` and lets the content arrive.
    void Tab(UIStore& s, int tab) {
        s.OnClickTab(tab);
        Seconds(1.5);
    }
    std::set<int> OwnedIds() const {
        std::set<int> out;
        for (size_t i = 0; i < gm->skins->size(); ++i)
            if ((*gm->skins)[i]) out.insert(int(i));
        return out;
    }
    // The items owned now and not in `before`.
    std::set<int> Won(const std::set<int>& before) const {
        std::set<int> out;
        for (int id : OwnedIds())
            if (!before.count(id)) out.insert(id);
        return out;
    }
    // Shown draw buttons: "coin", "theme", "hero", "video", "video2", "chest", each with "*" when it
    // takes taps.
    static std::string Buttons(const UIStore& s) {
        std::string out;
        const std::pair<const char*, const engine::Ref<engine::Button>*> all[] = {
            {"coin", &s.btnCoin},
            {"theme", &s.btnTheme},
            {"hero", &s.btnHero},
            {"video", &s.btnRewarded},
            {"video2", &s.btnRewarded2}};
        for (auto [name, b] : all)
            if (b->Get() && b->Get()->GetObject().ActiveInHierarchy())
                out += (out.empty() ? "" : " ") + std::string(name) + (b->Get()->IsInteractable() ? "*" : "");
        if (screens::IsShown(s.goUnlockInChest)) out += (out.empty() ? "" : " ") + std::string("chest");
        return out;
    }
    std::vector<json> Events(const std::string& call = "") const {
        std::vector<json> out;
        std::ifstream f(dir / "events.jsonl");
        for (std::string line; std::getline(f, line);) {
            json j = json::parse(line, nullptr, false);
            if (j.is_object() && (call.empty() || j.value("call", "") == call)) out.push_back(j);
        }
        return out;
    }
    int Named(const std::string& event) const {
        int n = 0;
        for (const json& e : Events("Event")) n += e.value("name", "") == event;
        return n;
    }
};

}  // namespace

TEST_F(Store, ANewPlayersStoreAndWhatEachTabOffers) {
    gm->tip->Set(std::string("NewStore"), nrbf::Value(true));
    UIStore* s = Open(4000);
    ASSERT_NE(s, nullptr);
    Frames(2);
    EXPECT_FALSE(screens::RecordBool(gm->tip, "NewStore")) << "the store's badge stays once seen";
    // Owned from the start and selected: skin 8, theme 27, ball 53.
    EXPECT_EQ(OwnedIds(), (std::set<int>{8, 27, 53}));
    for (int id = 0; id < 54; ++id) {
        SCOPED_TRACE(id);
        UIStoreItem* item = s->items[size_t(id)].Get();
        ASSERT_NE(item, nullptr) << "every item is registered";
        const bool start = id == 8 || id == 27 || id == 53;
        EXPECT_EQ(item->selected, start);
        EXPECT_EQ(screens::IsShown(item->goLocked), !start && !UIStore::NeverAvailable(id));
        EXPECT_EQ(screens::IsShown(item->goSoon), UIStore::NeverAvailable(id));
    }
    struct Case {
        int tab, score;
        const char* buttons;
    };
    const Case cases[] = {
        {0, 4000, "coin* video*"},  {0, 2999, "coin video*"}, {1, 3000, "coin* video*"},
        {2, 99999, "chest"},        {3, 6000, "theme*"},      {3, 100, "theme*"},  // tappable, does nothing
        {4, 6000, "hero* video2*"}, {5, 10, "hero* video2*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        gm->score = c.score;
        Tab(*s, c.tab);
        EXPECT_EQ(Buttons(*s), c.buttons);
    }
    // A tab whose available items are all owned offers its draws disabled.
    Tab(*s, 4);
    OwnTab(4);
    Own({42, 43, 44}, false);
    s->CheckUnlocked();
    EXPECT_FALSE(s->pageAvaiable[4]);
    EXPECT_EQ(Buttons(*s), "hero video2");
    EXPECT_EQ(Named("store_heroes_tapped"), 2);
}

TEST_F(Store, DrawsCostTheirPriceAndLandOnAnUnownedItemOfTheirTab) {
    struct Case {
        int tab;
        void (UIStore::*tap)();
        int cost;
        const char* source;
    };
    const Case cases[] = {
        {0, &UIStore::OnClickCoin, 3000, "store_unlock_random_skin"},
        {1, &UIStore::OnClickCoin, 3000, "store_unlock_random_color"},
        {3, &UIStore::OnClickTheme, 6000, "store_unlock_random_theme"},
        {4, &UIStore::OnClickHero, 6000, "store_unlock_random_hero"},
        {5, &UIStore::OnClickHero, 6000, "store_unlock_random_ball"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        UIStore* s = Open(10000);
        ASSERT_NE(s, nullptr);
        Tab(*s, c.tab);
        // Too few diamonds: nothing happens.
        gm->score = c.cost - 1;
        (s->*c.tap)();
        EXPECT_FALSE(s->isRandomSelecting);
        EXPECT_EQ(gm->score, c.cost - 1);
        gm->score = 10000;
        const auto before = OwnedIds();
        Frames(1);
        (s->*c.tap)();
        EXPECT_TRUE(s->isRandomSelecting);
        EXPECT_EQ(gm->score, 10000 - c.cost);
        Seconds(2.6);
        EXPECT_FALSE(s->isRandomSelecting);
        const auto won = Won(before);
        ASSERT_EQ(won.size(), 1u);
        const int id = *won.begin();
        EXPECT_EQ(id / 9, c.tab);
        EXPECT_FALSE(UIStore::NeverAvailable(id));
        EXPECT_TRUE(s->items[size_t(id)]->CheckSelection()) << "won items are equipped";
        EXPECT_TRUE(s->items[size_t(id)]->IsNew());
        const auto tx = Events("Transaction");
        ASSERT_FALSE(tx.empty());
        EXPECT_EQ(tx.back().value("source", ""), c.source);
        EXPECT_EQ(tx.back().value("amount", 0), -c.cost);
        gm->ui->ShowStart();
        Frames(2);
    }
}

TEST_F(Store, WithOneCandidateLeftTheDrawEndsAtItsSecondStep) {
    // Themes: 34 and 35 are never won; heroes: 42 to 44.
    struct Case {
        int tab, candidate;
        void (UIStore::*tap)();
    };
    for (const Case c : {Case{3, 33, &UIStore::OnClickTheme}, Case{4, 41, &UIStore::OnClickHero},
                         Case{1, 13, &UIStore::OnClickCoin}}) {
        SCOPED_TRACE(c.candidate);
        OwnTab(c.tab);
        Own({34, 35, 42, 43, 44}, false);
        Own({c.candidate}, false);
        UIStore* s = Open(20000);
        ASSERT_NE(s, nullptr);
        Tab(*s, c.tab);
        (s->*c.tap)();
        EXPECT_EQ(s->randomSelectId, c.candidate);
        Seconds(0.12);
        EXPECT_FALSE(s->isRandomSelecting) << "ended at the second step";
        EXPECT_TRUE(OwnedIds().count(c.candidate));
        EXPECT_FALSE(s->pageAvaiable[size_t(c.tab)]);
        // Nothing left: a further tap takes nothing.
        const int score = gm->score;
        Frames(1);
        (s->*c.tap)();
        EXPECT_FALSE(s->isRandomSelecting);
        EXPECT_EQ(gm->score, score);
        gm->ui->ShowStart();
        Frames(2);
    }
}

TEST_F(Store, RewardedDrawsWinOnFinishedOnlyAndTheFirstTabsPayABonus) {
    struct Case {
        Mode mode;
        int tab;
        bool wins;
        int bonus;
    };
    const Case cases[] = {
        {Mode::Finished, 0, true, 1000},  {Mode::Finished, 1, true, 1000}, {Mode::Finished, 4, true, 0},
        {Mode::Finished, 5, true, 0},     {Mode::Skipped, 0, false, 0},    {Mode::Failed, 4, false, 0},
        {Mode::Unavailable, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " mode " << int(c.mode));
        OXAdvertisementManager::Instance().SetMode(c.mode);
        UIStore* s = Open(500);
        ASSERT_NE(s, nullptr);
        Tab(*s, c.tab);
        const auto before = OwnedIds();
        if (c.tab <= 1)
            s->OnClickRewarded();
        else
            s->OnClickRewardedWithoutCoin();
        Frames(2);
        if (c.bonus) {
            EXPECT_GT(gm->score, 500);
            EXPECT_LT(gm->score, 1500) << "the bonus counts up";
        }
        Seconds(2.7);
        EXPECT_EQ(gm->score, 500 + c.bonus);
        EXPECT_EQ(Won(before).size(), c.wins ? 1u : 0u);
        if (c.wins) {
            EXPECT_EQ(*Won(before).begin() / 9, c.tab);
        }
        gm->ui->ShowStart();
        Frames(2);
    }
}

TEST_F(Store, EquippingFollowsEachTabsRuleAndSurvivesARestart) {
    for (int id : {3, 12, 20, 29, 38, 47}) Own({id});
    UIStore* s = Open();
    ASSERT_NE(s, nullptr);
    s->items[3]->OnClick();
    EXPECT_EQ(gm->skin, 3);
    s->items[12]->OnClick();
    EXPECT_EQ(gm->skin, 12);
    Sweeper* sw = gm->sweeper.Get();
    ASSERT_NE(sw, nullptr);
    ASSERT_TRUE(sw->mtrNormal);
    EXPECT_EQ(sw->mtrNormal->color, Global::sweeperColors[3]);
    s->items[38]->OnClick();
    EXPECT_EQ(gm->skin, 38);
    EXPECT_TRUE(sw->animal.Get()) << "the hero rides along";
    s->items[20]->OnClick();
    EXPECT_EQ(gm->skin, 20);
    s->items[29]->OnClick();
    EXPECT_EQ(gm->levelSkin, 2);
    s->items[47]->OnClick();
    EXPECT_EQ(gm->ballSkin, 2);
    // A locked item equips nothing but is still reported.
    s->items[5]->OnClick();
    EXPECT_EQ(gm->skin, 20);
    EXPECT_EQ(Named("item_equiped"), 7);
    Frames(2);
    for (int id : {20, 29, 47}) EXPECT_TRUE(s->items[size_t(id)]->selected) << id;
    EXPECT_FALSE(s->items[8]->selected);
    // Back on the start screen and after a restart the choices hold.
    s->OnClickClose();
    Frames(2);
    ASSERT_TRUE(gm->SaveDb());
    Boot();
    EXPECT_EQ(gm->skin, 20);
    EXPECT_EQ(gm->levelSkin, 2);
    EXPECT_EQ(gm->ballSkin, 2);
    ASSERT_TRUE(gm->sweeper.Get());
    EXPECT_EQ(gm->sweeper->mtrNormal->color, Global::sweeperColors[12]);
}

TEST_F(Store, ADrawActsOnceAndStaysOnTheTabItWasPaidOn) {
    UIStore* s = Open(20000);
    ASSERT_NE(s, nullptr);
    const auto before = OwnedIds();
    // Started by Enter (the main button) and by a tap in the same frame, then again while it runs, by
    // any route: paid once.
    world->GetInput().FeedKey(engine::Input::kKeyReturn, true);
    Frames(1);
    world->GetInput().FeedKey(engine::Input::kKeyReturn, false);
    EXPECT_TRUE(s->isRandomSelecting);
    s->OnClickCoin();
    Frames(1);
    s->OnClickCoin();
    s->OnClickRewarded();
    s->btnCoin->Click();
    EXPECT_EQ(gm->score, 17000);
    // The tab changed meanwhile, by a tab button or by dragging the pager: the draw keeps its tab.
    s->OnClickTab(3);
    s->scrollSnap->GoPage(4);
    EXPECT_EQ(s->DrawTab(), 0);
    auto* scroll = s->scrollSnap->GetObject().GetComponent<engine::ScrollRect>();
    EXPECT_FALSE(scroll->Enabled()) << "the pager is held during a draw";
    Seconds(2.6);
    const auto won = Won(before);
    ASSERT_EQ(won.size(), 1u);
    EXPECT_LT(*won.begin(), 9);
    EXPECT_EQ(gm->score, 17000);
    EXPECT_TRUE(scroll->Enabled());
    EXPECT_EQ(Named("gem_unlock_random_tapped"), 1);
}

TEST_F(Store, AVideoAnswerCountsOnceAndNotAfterTheStoreClosed) {
    // The answer arrives after the store was closed: no draw, no bonus, nothing breaks.
    OXAdvertisementManager::Instance().SetMode(Mode::Finished);
    UIStore* s = Open(100);
    ASSERT_NE(s, nullptr);
    s->OnClickRewarded();
    s->OnClickClose();
    Frames(5);
    EXPECT_EQ(gm->score, 100);
    EXPECT_EQ(OwnedIds(), (std::set<int>{8, 27, 53}));
    // Two answers to one request: one draw, one bonus.
    s = Open(100);
    ASSERT_NE(s, nullptr);
    s->OnClickRewarded();
    Frames(2);
    s->RewardCallback(int(Global::RewardedResult::Finished));
    Seconds(2.7);
    EXPECT_EQ(gm->score, 1100);
    EXPECT_EQ(OwnedIds().size(), 4u);
    // The pager moved to the animals tab before the answer came: the draw stays on the skins tab.
    s->OnClickRewarded();
    s->OnClickTab(2);
    const auto before = OwnedIds();
    Seconds(2.7);
    EXPECT_EQ(gm->score, 2100);
    ASSERT_EQ(Won(before).size(), 1u);
    EXPECT_LT(*Won(before).begin(), 9);
    // Closed while the bonus counts up: the rest is paid at once.
    Frames(1);
    s->OnClickRewarded();
    Frames(3);
    EXPECT_LT(gm->score, 3100);
    s->OnClickClose();
    Frames(2);
    EXPECT_EQ(gm->score, 3100);
}

TEST_F(Store, AShortOwnershipListIsWidenedAndKeepsWhatIsOwned) {
    gm->skins = std::make_shared<std::vector<bool>>(
        std::vector<bool>{true, false, false, false, false, false, false, false, true, false});
    UIStore* s = Open(9000);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->pageAvaiable[5]) << "items past the list read as not owned";
    Tab(*s, 5);
    s->OnClickHero();
    Seconds(2.6);
    ASSERT_EQ(gm->skins->size(), 54u);
    EXPECT_TRUE((*gm->skins)[0]);
    EXPECT_TRUE((*gm->skins)[8]);
    int balls = 0;
    for (int id = 45; id < 54; ++id) balls += (*gm->skins)[size_t(id)];
    EXPECT_EQ(balls, 1);
}

TEST_F(Store, TheLevelCompleteThemeButtonOpensTheThemesTab) {
    gm->storeTabId = 3;
    UIStore* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ActiveTab(), 0);
    Seconds(0.3);
    EXPECT_EQ(s->ActiveTab(), 3);
    EXPECT_EQ(gm->storeTabId, -1);
}

// Read right to left, the first tab sits on the right and the pages follow leftwards under the tabs.
TEST_F(Store, InArabicTheTabsAndPagesRunRightToLeft) {
    world->FindComponent<Language>()->Load("Arabic");
    UIStore* s = Open();
    ASSERT_NE(s, nullptr);
    const auto tab = [&](int t) { return engine::Ref<Object>(&s->imgTab[size_t(t)]->GetObject()); };
    EXPECT_GT(screens::PointerRect(tab(0)).x, screens::PointerRect(tab(5)).x);
    Tap(tab(4));
    Seconds(1.5);
    EXPECT_EQ(s->ActiveTab(), 4);
    ScrollSanp* pager = s->scrollSnap.Get();
    ASSERT_NE(pager, nullptr);
    const float centre = pager->center->GetObject().Position().x;
    EXPECT_NEAR(pager->pages[4]->GetObject().Position().x, centre, 2);
    EXPECT_NEAR(s->rctArrow->GetObject().Position().x, tab(4)->Position().x, 2);
}

// A player's visit: the HUD's store button, the colours tab, a paid draw, the item equipped, the
// store closed with Escape; then the save file and the events log tell the same story.
TEST_F(Store, APlayerBuysAColourByTapsAndTheSaveAndEventsKeepIt) {
    gm->level = 5;
    gm->score = 5000;
    UIGame* hud = gm->ui->ShowStart();
    Frames(2);
    ASSERT_NE(hud, nullptr);
    Tap(screens::PointerRect(hud->btnStore));
    Frames(2);
    Object* up = gm->ui->FindScreen("UIStore");
    ASSERT_TRUE(up && !up->IsDestroyed());
    UIStore* s = up->GetComponent<UIStore>();
    Tap(screens::PointerRect(engine::Ref<Object>(&s->imgTab[1]->GetObject())));
    Seconds(1.5);
    EXPECT_EQ(s->ActiveTab(), 1);
    Tap(s->MainButtonRect());
    Seconds(2.7);
    std::set<int> won;
    for (int id = 9; id < 18; ++id)
        if ((*gm->skins)[size_t(id)]) won.insert(id);
    ASSERT_EQ(won.size(), 1u);
    const int id = *won.begin();
    EXPECT_EQ(gm->skin, id);
    // Equip the first skin back with a tap, then the won colour again.
    Tab(*s, 0);
    Tap(screens::PointerRect(engine::Ref<Object>(&s->items[8]->GetObject())));
    EXPECT_EQ(gm->skin, 8);
    Tab(*s, 1);
    Tap(screens::PointerRect(engine::Ref<Object>(&s->items[size_t(id)]->GetObject())));
    EXPECT_EQ(gm->skin, id);
    world->GetInput().FeedKey(engine::Input::kKeyEscape, true);
    Frames(1);
    world->GetInput().FeedKey(engine::Input::kKeyEscape, false);
    Frames(2);
    Object* back = gm->ui->FindScreen("UIGame");
    ASSERT_TRUE(back && !back->IsDestroyed()) << "Escape went back to the start screen";
    EXPECT_EQ(back->GetComponent<UIGame>()->type, UIGame::Type::Start);
    EXPECT_TRUE(gm->isPlayable);
    world->GetInput().SetScript(nullptr);
    ASSERT_TRUE(gm->SaveDb());
    // The save file, read by the save tool.
    const std::string dump = (dir / "dump.json").string();
    ASSERT_EQ(std::system((std::string(ROADSCOOP_BINARY) + " save dump " + (dir / "game.save").string() +
                           " > " + dump)
                              .c_str()),
              0);
    std::ifstream f(dump);
    json save = json::parse(f, nullptr, false);
    ASSERT_TRUE(save.is_object());
    EXPECT_EQ(save.value("score", 0), 2000);
    EXPECT_EQ(save.value("skin", 0), id);
    ASSERT_TRUE(save["skins"].is_array());
    EXPECT_TRUE(save["skins"][size_t(id)].get<bool>());
    // The events: the store's button, the tab, the draw paid, the item won and equipped.
    EXPECT_EQ(Named("store_icon_tapped"), 1);
    EXPECT_EQ(Named("store_colors_tapped"), 2);
    EXPECT_EQ(Named("gem_unlock_random_tapped"), 1);
    EXPECT_EQ(Named("item_equiped"), 2);
    bool unlocked = false;
    for (const json& e : Events("Event"))
        if (e.value("name", "") == "item_unlocked")
            unlocked = e["params"].value("item_name", -1) == id &&
                       e["params"].value("unlock_method", "") == "gem_unlock_random";
    EXPECT_TRUE(unlocked);
    const auto tx = Events("Transaction");
    ASSERT_FALSE(tx.empty());
    EXPECT_EQ(tx.back().value("source", ""), "store_unlock_random_color");
}
