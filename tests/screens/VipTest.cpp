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
#include "level/Level.h"
#include "screens/ScreenFixture.h"
#include "screens/ScrollSanp.h"
#include "screens/UI.h"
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
