// Every ending, played as a level's end in the headless game: the next level is built while the
// ending plays, and the ending completes its level exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Play.h"
#include "core/RemoteValues.h"
#include "endings/HappyEnding.h"

namespace {

struct Endings : Play {
    // What driving the first level to its end showed, with every gate passing.
    struct Seen {
        int intros = 0, completes = 0;
        bool builtBeforeComplete = false;
        float energyAtEnd = 0;  // what the scooped balls gave, when the level intro came
    };
    Seen DriveOneLevel(double limit) {
        Seen seen;
        Drag(12, 8);
        int level = gm->level;
        bool up = false;
        for (int f = 0; f < int(limit * 60); ++f) {
            if (Level* l = gm->currentLevel.Get())
                for (const auto& d : l->doors)
                    if (Door* door = d.Get(); door && door->isRunning)
                        door->collected = std::max(door->collected, door->goal);
            Frames(1);
            if (gm->level != level) {
                ++seen.intros;
                seen.energyAtEnd = gm->energyCount;
                level = gm->level;
                // The next level stands beyond the finished one before its ending is over.
                seen.builtBeforeComplete = !up && gm->oldLevel.Get() && gm->currentLevel.Get() &&
                                           gm->currentLevel.Get() != gm->oldLevel.Get();
            }
            const bool now = Up().find("UILevelComplete") != std::string::npos;
            if (now && !up) ++seen.completes;
            up = now;
        }
        return seen;
    }
};

}  // namespace

TEST_F(Endings, EachEndingBuildsTheNextLevelAndCompletesItsLevelOnce) {
    struct Case {
        const char* remote;
        bool energy;  // scooped balls feed the ending
    };
    for (auto [remote, energy] :
         {Case{"happyEnding=false", false}, Case{"", true}, Case{"rampEndingWithTap=true", false},
          Case{"rampEndingWithPower=true", true}}) {
        SCOPED_TRACE(remote);
        std::vector<std::string> values;
        if (*remote) values.push_back(remote);
        Start(values);
        const Seen seen = DriveOneLevel(150);
        EXPECT_EQ(seen.intros, 1);
        EXPECT_TRUE(seen.builtBeforeComplete);
        EXPECT_EQ(seen.completes, 1);
        EXPECT_EQ(gm->level, 2);
        EXPECT_EQ(seen.energyAtEnd > 0, energy) << seen.energyAtEnd;
        TearDown();
        SetUp();
    }
}

// The remote switches pick one ending for normal levels: a ramp (the tap variant before the energy
// one), else the prize drive, else the tunnel. Other kinds of level keep their own template.
TEST_F(Endings, TheRemoteSwitchesPickOneEndingForNormalLevels) {
    struct Case {
        std::vector<std::string> remote;
        Level::Ending ending;
        bool tap, power, happy;
    };
    const Case cases[] = {
        {{}, Level::Ending::Happy, false, false, true},
        {{"happyEnding=false"}, Level::Ending::Tunel, false, false, false},
        {{"rampEndingWithTap=true"}, Level::Ending::Ramp, true, false, false},
        {{"rampEndingWithPower=true"}, Level::Ending::Ramp, false, true, false},
        {{"rampEndingWithTap=true", "rampEndingWithPower=true"}, Level::Ending::Ramp, true, false, false},
        {{"rampEndingWithPower=true", "happyEnding=true"}, Level::Ending::Ramp, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote.empty() ? "defaults"
                                      : c.remote[0] + (c.remote.size() > 1 ? " " + c.remote[1] : ""));
        Start(c.remote);
        EXPECT_EQ(gm->currentLevel->ending, c.ending);
        EXPECT_EQ(gm->currentLevel->happyEnding.Get() != nullptr, c.ending == Level::Ending::Happy);
        EXPECT_EQ(gm->remote->rampEndingWithTap, c.tap);
        EXPECT_EQ(gm->remote->rampEndingWithPower, c.power);
        EXPECT_EQ(gm->remote->happyEnding, c.happy);
        // Level 4 of the default order is a Curly level: its own template and the tunnel.
        gm->level = 4;
        gm->RemoveAllLevels();
        gm->AddLevel(false);
        EXPECT_EQ(gm->currentLevel->type, Level::Type::Curly);
        EXPECT_EQ(gm->currentLevel->ending, Level::Ending::Tunel);
        TearDown();
        SetUp();
    }
}
