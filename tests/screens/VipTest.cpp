// The VIP items screen in the main scene: a finger on each tab's choices changes the game at once
// and the choice is in the save; a short mark array from an older save keeps its choices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "actors/Sweeper.h"
#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "level/Level.h"
#include "screens/ScreenFixture.h"
#include "screens/ScreenKit.h"
#include "screens/ScrollSanp.h"
#include "screens/UI.h"
#include "screens/UIGDPR.h"
#include "screens/UIVip.h"
#include "screens/UIVipItem.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::Object;

namespace {

struct Vip : ScreenFixture {
    Vip() : ScreenFixture("vip") {}
    UIVip* Screen() { return ScreenFixture::Screen<UIVip>("UIVip"); }
    void Tap(Object* control) { ScreenFixture::Tap(control, 1); }
    // Opens the screen on the tab of `id` (by its tab header) and taps the choice.
    void Pick(int id) {
        if (!Screen()) {
            gm->ui->ShowVip();
            Frames(3);
        }
        UIVip* vip = Screen();
        ASSERT_NE(vip, nullptr);
        Tap(&vip->imgTab[size_t(id / 9)]->GetObject());
        Frames(90);  // the page eases into place
        ASSERT_EQ(vip->ActiveTab(), id / 9);
        ASSERT_NE(vip->items[size_t(id)].Get(), nullptr);
        Tap(&vip->items[size_t(id)]->GetObject());
    }
    static std::vector<int> Marks(const GameManager& g) {
        std::vector<int> out;
        for (size_t i = 0; i < g.vip->size(); ++i)
            if ((*g.vip)[i]) out.push_back(int(i));
        return out;
    }
};

}  // namespace

TEST_F(Vip, EachTabsChoiceChangesTheGameAtOnceAndSurvivesARestart) {
    const Level* before = gm->currentLevel.Get();
    Pick(4);  // sweeper model 6
    EXPECT_EQ(gm->sweeperId, 6);
    Pick(10);  // the VIP levels: the level is built again with them
    EXPECT_NE(gm->currentLevel.Get(), before);
    Pick(19);  // VIP theme 9
    EXPECT_EQ(gm->levelSkin, 9);
    Pick(31);  // trail effect 4
    ASSERT_NE(gm->sweeper.Get(), nullptr);
    EXPECT_EQ(gm->sweeper->effect, 4);
    Pick(12);  // a slot with nothing behind it: nothing changes
    Pick(24);
    EXPECT_EQ(Marks(*gm), (std::vector<int>{4, 10, 19, 31}));
    UIVip* vip = Screen();
    for (int id = 0; id < 36; ++id)
        EXPECT_EQ(screens::IsShown(vip->items[size_t(id)]->goSelected),
                  id == 4 || id == 10 || id == 19 || id == 31)
            << id;

    world->GetInput().FeedKey(engine::Input::kKeyEscape, true);  // Escape closes to the start screen
    Frames(1);
    world->GetInput().FeedKey(engine::Input::kKeyEscape, false);
    Frames(2);
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Start);

    Boot();
    EXPECT_EQ(gm->sweeperId, 6);
    EXPECT_EQ(gm->levelSkin, 9);
    EXPECT_EQ(Marks(*gm), (std::vector<int>{4, 10, 19, 31}));
    ASSERT_NE(gm->sweeper.Get(), nullptr);
    EXPECT_EQ(gm->sweeper->effect, 4);

    Pick(0);  // back to the basic model and, on the other tabs, the defaults
    Pick(9);
    Pick(18);
    Pick(27);
    EXPECT_EQ(gm->sweeperId, 0);
    EXPECT_EQ(gm->levelSkin, 0);
    EXPECT_EQ(gm->sweeper->effect, 0);
    EXPECT_EQ(Marks(*gm), (std::vector<int>{0, 9, 18, 27}));
}

TEST_F(Vip, AShortMarkArrayIsWidenedWhenAChoiceIsWritten) {
    // The marks of an older save: shorter than the 36 choices.
    gm->vip = std::make_shared<std::vector<bool>>(12, false);
    (*gm->vip)[10] = true;
    Pick(33);
    EXPECT_EQ(gm->vip->size(), 36u);
    EXPECT_EQ(Marks(*gm), (std::vector<int>{10, 33}));
    EXPECT_EQ(gm->sweeper->effect, 6);
}

TEST_F(Vip, ARequestedTabOpensAFifthOfASecondLater) {
    gm->vipTabId = 2;
    gm->ui->ShowVip();
    Frames(6);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->ActiveTab(), 0);
    Frames(10);
    EXPECT_EQ(Screen()->ActiveTab(), 2);
    EXPECT_EQ(gm->vipTabId, -1);
}

TEST_F(Vip, NewSignsMarkTheChoicesOnTheFirstVisitOnly) {
    const auto signs = [&] {
        int n = 0;
        for (const auto& item : Screen()->items) n += screens::IsShown(item->goNew);
        return n;
    };
    gm->ui->ShowVip();
    Frames(3);
    EXPECT_EQ(signs(), 36 - 12 - 4);  // not on the locked slots, nor on the four in use
    gm->ui->ShowStart();
    Frames(2);
    gm->ui->ShowVip();
    Frames(3);
    EXPECT_EQ(signs(), 0);
}

// In a window wider than tall the VIP screen and the consent dialog use the width: the choices of a
// page stand in two rows of five and four, the consent texts beside the shield, all on screen.
TEST_F(Vip, AWideWindowLaysTheVipAndConsentScreensOutAcross) {
    world->Sys<engine::UiSystem>().SetScreenSize(600, 338);
    Frames(1);
    const auto inside = [](const engine::RectF& r) {
        return r.width > 0 && r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= 600.5f &&
               r.y + r.height <= 338.5f;
    };
    gm->ui->ShowVip();
    Frames(30);
    UIVip* vip = Screen();
    ASSERT_NE(vip, nullptr);
    std::vector<engine::RectF> page;
    for (int id = 0; id < 9; ++id)
        page.push_back(screens::PointerRect(engine::Ref<Object>(&vip->items[size_t(id)]->GetObject())));
    for (int id = 0; id < 9; ++id) {
        EXPECT_TRUE(inside(page[size_t(id)])) << id;
        EXPECT_NEAR(page[size_t(id)].y, page[id < 5 ? 0 : 5].y, 0.5f) << id;
    }
    EXPECT_GT(page[5].y, page[0].y + page[0].height * 0.9f);
    EXPECT_GT(page[4].x, page[3].x + page[3].width * 0.9f);
    for (size_t t = 0; t < vip->imgTab.size(); ++t)
        EXPECT_TRUE(inside(screens::PointerRect(engine::Ref<Object>(&vip->imgTab[t]->GetObject())))) << t;
    gm->ui->ShowGDPR();
    Frames(30);
    auto* gdpr = ScreenFixture::Screen<UIGDPR>("UIGDPR");
    ASSERT_NE(gdpr, nullptr);
    const engine::RectF panel = screens::PointerRect(gdpr->goPanel),
                        ok = screens::PointerRect(engine::Ref<Object>(&gdpr->btnOk->GetObject()));
    Object* shield = gdpr->goPanel->FindChild("Shield");
    ASSERT_NE(shield, nullptr);
    EXPECT_TRUE(inside(panel));
    EXPECT_GT(panel.width, panel.height * 1.5f);
    EXPECT_TRUE(inside(ok));
    EXPECT_LT(screens::PointerRect(engine::Ref<Object>(shield)).x + 10, ok.x);
}
