// Every ending, played as a level's end in the headless game: the next level is built while the
// ending plays, and the ending completes its level exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Play.h"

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
