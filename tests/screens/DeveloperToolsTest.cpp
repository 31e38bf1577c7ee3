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
#include "screens/ScreenFixture.h"
#include "screens/UI.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;

namespace {

// `Global::debug` outlives a test, so its value is saved while the fixture is built and put back
// in TearDown, even after a failed assertion.
struct DeveloperTools : ScreenFixture {
    bool wasDebug = Global::debug;

    DeveloperTools() : ScreenFixture("devtools") {}
    void TearDown() override {
        Global::debug = wasDebug;
        ScreenFixture::TearDown();
    }
    // Looks the HUD up on each call, so after a test assigns a new one to `gm->uiGame` this
    // returns the new one.
    UIGame* Hud() { return gm->uiGame.Get(); }
    static int IndexOf(const engine::Dropdown& d, const std::string& text) {
        // Gives the first match, which matters for the separator, as it stands in the level list
        // more than once; -1 means the text is not listed.
        auto at = std::find(d.options.begin(), d.options.end(), text);
        return at == d.options.end() ? -1 : int(at - d.options.begin());
    }
};

}  // namespace

TEST_F(DeveloperTools, TheLevelSelectorListsEveryLevelIdInItsGroups) {
    const std::vector<std::string> o = UIGame::LevelOptions();
    // Must stop the test on a mismatch, since the lines below index up to 152. The checks sit at
    // the groups' edges, where an entry lost or added earlier shows as a shift: in the last group
    // level n is at 95 + n, so "57" is at 152.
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
    // Developer mode alone decides the bar; the level selector also goes away in Game mode while
    // the bar stays.
    const Case cases[] = {{false, UIGame::Type::Start, false, false},
                          {true, UIGame::Type::Start, true, true},
                          {true, UIGame::Type::Home, true, true},
                          {true, UIGame::Type::Game, true, false}};
    for (const Case& c : cases) {
        Global::debug = c.debug;
        UIGame* hud = gm->ui->ShowGameUI(c.mode);
        ASSERT_NE(hud, nullptr);
        Frames(1);
        EXPECT_EQ(screens::IsShown(hud->lyrDeveloper), c.bar) << int(c.mode);
        EXPECT_EQ(screens::IsShown(&hud->dropdownLevel->GetObject()), c.levels) << int(c.mode);
    }
}

TEST_F(DeveloperTools, ALevelPickPutsItFirstInTheOrderAndPlaysLevelOne) {
    Global::debug = true;
    // Any start other than 1 would do: it shows that the separator leaves the level alone and that
    // the real pick sets it to 1.
    gm->level = 7;
    engine::Dropdown* levels = Hud()->dropdownLevel.Get();
    ASSERT_NE(levels, nullptr);
    levels->Show();
    Frames(1);
    EXPECT_TRUE(levels->IsExpanded());
    levels->Hide();
    levels->SetValue(IndexOf(*levels, UIGame::LevelSeparator));  // names no level: nothing happens
    EXPECT_EQ(gm->level, 7);
    levels->SetValue(IndexOf(*levels, "W2"));
    Frames(2);
    EXPECT_EQ(gm->remote->levelOrder.at(0), "W2");
    EXPECT_EQ(gm->level, 1);
    ASSERT_NE(gm->currentLevel.Get(), nullptr);
    // Level 1 plays the front of the order, so the Wide type shows that W2 was loaded and not
    // merely listed.
    EXPECT_EQ(gm->currentLevel->type, Level::Type::Wide);
}

TEST_F(DeveloperTools, TheFirstLanguageNoticeIsSpentAndALaterPickResetsWithIt) {
    Global::debug = true;
    // The level and language are set before the new HUD is made, so its first notice carries
    // German. The level still being 9 afterwards shows that this notice reset nothing.
    gm->level = 9;
    gm->selectedLang = "German";
    gm->ui->HideAll();
    Frames(1);
    gm->uiGame = gm->ui->ShowStart();  // a new HUD
    Frames(2);
    engine::Dropdown* lang = Hud()->dropdown.Get();
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->options.at(size_t(lang->Value())), "German");  // the stored choice is shown
    EXPECT_EQ(gm->level, 9);
    EXPECT_FALSE(Hud()->isFirstLangChage);
    // With the first notice spent, this one counts as a choice: the level drops from 9 to 1 and
    // French is stored.
    lang->SetValue(IndexOf(*lang, "French"));
    Frames(3);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->level, 1) << "the progress is reset";
    EXPECT_EQ(gm->selectedLang.value_or(""), "French");
}
