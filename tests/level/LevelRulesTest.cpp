// The number rules of level assembly: goals from ball counts and the colours of a level.
#include <gtest/gtest.h>

#include "core/Global.h"
#include "level/LevelRules.h"

namespace {

TEST(LevelRules, GoalFollowsTheCountOrTheLevelsBase) {
    struct Case {
        int countable, base, slot, goal;
        float ballCount;  // -1: the count is left as it was
    } cases[] = {
        {47, 10, 0, 30, -1},
        {20, 10, 0, 10, -1},
        {15, 10, 0, 0, -1},
        {11, 10, 2, 0, -1},
        // ten or fewer: base + 10 per slot, and the piece is taken to make goal + 20 balls
        {10, 30, 1, 40, 60},
        {0, 10, 0, 10, 30},
        {-25, 50, 2, 70, 90},
        {30, 10, 0, 20, -1},  // sixty balls and one blender
    };
    for (const Case& c : cases) {
        float count = -1;
        EXPECT_EQ(LevelRules::GoalFromCount(c.countable, c.base, c.slot, &count), c.goal) << c.countable;
        EXPECT_EQ(count, c.ballCount) << c.countable;
    }
}

TEST(LevelRules, ColoursByLevelThemeAndKind) {
    const auto& R = Global::roadColors;
    const auto& S = Global::shoulderColors;
    using Ocean = LevelRules::Colors::Ocean;

    auto c = LevelRules::ColorsFor(25, 0, false, false);
    EXPECT_EQ(c.road, R[24]);
    EXPECT_EQ(c.nextRoad, R[0]);
    EXPECT_EQ(c.shoulder, S[24]);
    EXPECT_EQ(c.nextShoulder, S[0]);
    EXPECT_EQ(c.ocean, Ocean::Unchanged);  // every fifth level keeps city and ocean

    c = LevelRules::ColorsFor(26, 0, false, false);
    EXPECT_EQ(c.city, Global::cityColors[0]);  // world 5 wraps to the first city colour
    EXPECT_EQ(c.ocean, Ocean::World);
    EXPECT_EQ(c.oceanTexture, 0);
    EXPECT_EQ(LevelRules::ColorsFor(12, 0, false, false).oceanTexture, 2);

    // A challenge keeps the level's shoulder and city but has its own road.
    auto ch = LevelRules::ColorsFor(7, 0, false, true);
    EXPECT_EQ(ch.road, Global::challengeRoadColor);
    EXPECT_EQ(ch.shoulder, S[6]);
    EXPECT_EQ(ch.city, Global::cityColors[1]);

    // Rewarded bonus: fixed road, the next road is this level's.
    auto rw = LevelRules::ColorsFor(7, 0, true, false);
    EXPECT_EQ(rw.road, R[18]);
    EXPECT_EQ(rw.shoulder, S[18]);
    EXPECT_EQ(rw.nextRoad, R[6]);
    EXPECT_EQ(rw.nextShoulder, S[6]);

    // VIP themes colour everything alike and lay the city material on the ocean; not in a challenge.
    auto vip = LevelRules::ColorsFor(25, 10, false, false);
    EXPECT_EQ(vip.road, Global::vipRoadColors[1]);
    EXPECT_EQ(vip.nextRoad, Global::vipRoadColors[1]);
    EXPECT_EQ(vip.city, Global::vipRoadColors[1]);
    EXPECT_EQ(vip.shoulder, Global::vipShoulderColors[1]);
    EXPECT_EQ(vip.ocean, Ocean::Vip);
    EXPECT_EQ(LevelRules::ColorsFor(25, 10, false, true).ocean, Ocean::Unchanged);

    // Out-of-table input from a bad save still picks a colour.
    EXPECT_EQ(LevelRules::ColorsFor(-3, 40, false, false).road, R[21]);
}

}  // namespace
