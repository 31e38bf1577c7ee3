// The HUD's developer bar: shown only in developer mode, its level selector and its language
// selector (the first notification after the HUD is made is not a choice).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/UI.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;

namespace {

struct DeveloperTools : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("rs-devtools-" + std::to_string(::getpid()));
    std::unique_ptr<engine::World> world;
    bool wasDebug = Global::debug;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::SetDataDirOverride(dir.string());
        RemoteConfig::GetInstance().Clear();
        Services::Install(nullptr, nullptr, nullptr);
        GameClock::StartAt(*GameClock::ParseLocal("2026-02-03T09:00"));
        world = std::make_unique<engine::World>();
        OXAdvertisementManager::Instance().SetWorld(world.get());
        RegisterGameScenes(*world);
        BuildMainScene(*world);
        Frames(2);
        ASSERT_NE(Gm(), nullptr);
    }
    void TearDown() override {
        Global::debug = wasDebug;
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
    UIGame* Hud() { return Gm()->uiGame.Get(); }
    static int IndexOf(const engine::Dropdown& d, const std::string& text) {
        auto at = std::find(d.options.begin(), d.options.end(), text);
        return at == d.options.end() ? -1 : int(at - d.options.begin());
    }
};

}  // namespace

TEST_F(DeveloperTools, TheLevelSelectorListsEveryLevelIdInItsGroups) {
    const std::vector<std::string> o = UIGame::LevelOptions();
    ASSERT_EQ(o.size(), 153u);
    EXPECT_EQ(o[0], "C1");
    EXPECT_EQ(o[20], "C21");
    EXPECT_EQ(o[21], UIGame::LevelSeparator);
    EXPECT_EQ(o[22], "B1");
    EXPECT_EQ(o[36], "W4");
    EXPECT_EQ(o[38], "X1");
    EXPECT_EQ(o[95], UIGame::LevelSeparator);
    EXPECT_EQ(o[96], "1");
    EXPECT_EQ(o[152], "57");
}

TEST_F(DeveloperTools, TheBarShowsOnlyInDeveloperModeBeforeALevelStarts) {
    struct Case {
        bool debug;
        UIGame::Type mode;
        bool bar, levels;
    };
    const Case cases[] = {{false, UIGame::Type::Start, false, false},
                          {true, UIGame::Type::Start, true, true},
                          {true, UIGame::Type::Home, true, true},
                          {true, UIGame::Type::Game, true, false}};
    for (const Case& c : cases) {
        Global::debug = c.debug;
        UIGame* hud = Gm()->ui->ShowGameUI(c.mode);
        ASSERT_NE(hud, nullptr);
        Frames(1);
        EXPECT_EQ(screens::IsShown(hud->lyrDeveloper), c.bar) << int(c.mode);
        EXPECT_EQ(screens::IsShown(&hud->dropdownLevel->GetObject()), c.levels) << int(c.mode);
    }
}

TEST_F(DeveloperTools, ALevelPickPutsItFirstInTheOrderAndPlaysLevelOne) {
    Global::debug = true;
    Gm()->level = 7;
    engine::Dropdown* levels = Hud()->dropdownLevel.Get();
    ASSERT_NE(levels, nullptr);
    levels->Show();
    Frames(1);
    EXPECT_TRUE(levels->IsExpanded());
    levels->Hide();
    levels->SetValue(IndexOf(*levels, UIGame::LevelSeparator));  // names no level: nothing happens
    EXPECT_EQ(Gm()->level, 7);
    levels->SetValue(IndexOf(*levels, "W2"));
    Frames(2);
    EXPECT_EQ(Gm()->remote->levelOrder.at(0), "W2");
    EXPECT_EQ(Gm()->level, 1);
    ASSERT_NE(Gm()->currentLevel.Get(), nullptr);
    EXPECT_EQ(Gm()->currentLevel->type, Level::Type::Wide);
}

TEST_F(DeveloperTools, TheFirstLanguageNoticeIsSpentAndALaterPickResetsWithIt) {
    Global::debug = true;
    Gm()->level = 9;
    Gm()->selectedLang = "German";
    Gm()->ui->HideAll();
    Frames(1);
    Gm()->uiGame = Gm()->ui->ShowStart();  // a new HUD
    Frames(2);
    engine::Dropdown* lang = Hud()->dropdown.Get();
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->options.at(size_t(lang->Value())), "German");  // the stored choice is shown
    EXPECT_EQ(Gm()->level, 9);
    EXPECT_FALSE(Hud()->isFirstLangChage);
    lang->SetValue(IndexOf(*lang, "French"));
    Frames(3);
    ASSERT_NE(Gm(), nullptr);
    EXPECT_EQ(Gm()->level, 1) << "the progress is reset";
    EXPECT_EQ(Gm()->selectedLang.value_or(""), "French");
}
