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
#include "screens/ScrollSanp.h"
#include "screens/UI.h"
#include "screens/UIVip.h"
#include "screens/UIVipItem.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using engine::Object;

namespace {

struct Vip : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("rs-vip-" + std::to_string(::getpid()));
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::SetDataDirOverride(dir.string());
        RemoteConfig::GetInstance().Clear();
        Services::Install(nullptr, nullptr, nullptr);
        GameClock::StartAt(*GameClock::ParseLocal("2026-02-03T09:00"));
        Boot();
    }
    // A fresh start of the game on the same data folder (a restart).
    void Boot() {
        world.reset();
        GameManager::Instance = nullptr;
        world = std::make_unique<engine::World>();
        OXAdvertisementManager::Instance().SetWorld(world.get());
        RegisterGameScenes(*world);
        BuildMainScene(*world);
        Frames(2);
        ASSERT_NE(Gm(), nullptr);
    }
    void TearDown() override {
        world.reset();
        GameManager::Instance = nullptr;
        Services::Clear();
        OXAdvertisementManager::Instance().Reset();
        GameClock::UseSystem();
        fs::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(1.f / 60.f);
    }
    static GameManager* Gm() { return GameManager::Instance; }
    UIVip* Screen() {
        Object* o = Gm()->ui->FindScreen("UIVip");
        return o && !o->IsDestroyed() ? o->GetComponent<UIVip>() : nullptr;
    }
    void Tap(Object* control) {
        const engine::RectF r = screens::PointerRect(control);
        ASSERT_GT(r.width, 0.f);
        world->GetInput().FeedPointer(true, r.Center());
        Frames(2);
        world->GetInput().FeedPointer(false, r.Center());
        Frames(1);
    }
    // Opens the screen on the tab of `id` (by its tab header) and taps the choice.
    void Pick(int id) {
        if (!Screen()) {
            Gm()->ui->ShowVip();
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
    const Level* before = Gm()->currentLevel.Get();
    Pick(4);  // sweeper model 6
    EXPECT_EQ(Gm()->sweeperId, 6);
    Pick(10);  // the VIP levels: the level is built again with them
    EXPECT_NE(Gm()->currentLevel.Get(), before);
    Pick(19);  // VIP theme 9
    EXPECT_EQ(Gm()->levelSkin, 9);
    Pick(31);  // trail effect 4
    ASSERT_NE(Gm()->sweeper.Get(), nullptr);
    EXPECT_EQ(Gm()->sweeper->effect, 4);
    Pick(12);  // a slot with nothing behind it: nothing changes
    Pick(24);
    EXPECT_EQ(Marks(*Gm()), (std::vector<int>{4, 10, 19, 31}));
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
    EXPECT_EQ(Gm()->uiGame->type, UIGame::Type::Start);

    Boot();
    EXPECT_EQ(Gm()->sweeperId, 6);
    EXPECT_EQ(Gm()->levelSkin, 9);
    EXPECT_EQ(Marks(*Gm()), (std::vector<int>{4, 10, 19, 31}));
    ASSERT_NE(Gm()->sweeper.Get(), nullptr);
    EXPECT_EQ(Gm()->sweeper->effect, 4);

    Pick(0);  // back to the basic model and, on the other tabs, the defaults
    Pick(9);
    Pick(18);
    Pick(27);
    EXPECT_EQ(Gm()->sweeperId, 0);
    EXPECT_EQ(Gm()->levelSkin, 0);
    EXPECT_EQ(Gm()->sweeper->effect, 0);
    EXPECT_EQ(Marks(*Gm()), (std::vector<int>{0, 9, 18, 27}));
}

TEST_F(Vip, AShortMarkArrayIsWidenedWhenAChoiceIsWritten) {
    // The marks of an older save: shorter than the 36 choices.
    Gm()->vip = std::make_shared<std::vector<bool>>(12, false);
    (*Gm()->vip)[10] = true;
    Pick(33);
    EXPECT_EQ(Gm()->vip->size(), 36u);
    EXPECT_EQ(Marks(*Gm()), (std::vector<int>{10, 33}));
    EXPECT_EQ(Gm()->sweeper->effect, 6);
}

TEST_F(Vip, ARequestedTabOpensAFifthOfASecondLater) {
    Gm()->vipTabId = 2;
    Gm()->ui->ShowVip();
    Frames(6);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->ActiveTab(), 0);
    Frames(10);
    EXPECT_EQ(Screen()->ActiveTab(), 2);
    EXPECT_EQ(Gm()->vipTabId, -1);
}

TEST_F(Vip, NewSignsMarkTheChoicesOnTheFirstVisitOnly) {
    const auto signs = [&] {
        int n = 0;
        for (const auto& item : Screen()->items) n += screens::IsShown(item->goNew);
        return n;
    };
    Gm()->ui->ShowVip();
    Frames(3);
    EXPECT_EQ(signs(), 36 - 12 - 4);  // not on the locked slots, nor on the four in use
    Gm()->ui->ShowStart();
    Frames(2);
    Gm()->ui->ShowVip();
    Frames(3);
    EXPECT_EQ(signs(), 0);
}
