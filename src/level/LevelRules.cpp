/*
 * Pure calculations over the tables in Global, with no scene access, so the same numbers give the
 * same result. Level passes in its measured counts and the game's state, then applies the goals
 * and colours returned.
 */
#include "level/LevelRules.h"

#include "core/Global.h"

namespace {
// Non-negative remainder: level numbers are from 1, but a bad save must not index out of a table.
int Mod(int a, int n) {
    // In C++ the remainder takes the sign of the dividend: -1 % 5 is -1, which becomes 4 here.
    int r = a % n;
    return r < 0 ? r + n : r;
}
}  // namespace

bool LevelRules::HasGridRow(int id) {
    return id >= 1 && id <= Global::StageRows;
}

int LevelRules::GridStage(int row, int slot) {
    return Global::stages[size_t(row - 1)][size_t(slot)];
}

int LevelRules::GoalFromCount(int countable, int baseGoal, int slot, float* ballCount) {
    // A count of 67 gives 57, then 50. A count of 5 with base goal 40 in slot 2 falls back to 60
    // and sets the ball count to 80.
    int r = countable - 10;
    if (r <= 0) {
        r = baseGoal + 10 * slot;
        if (ballCount) *ballCount = float(r + 20);
    }
    return r / 10 * 10;
}

LevelRules::Colors LevelRules::ColorsFor(int level, int levelSkin, bool rewarded, bool challenge) {
    const auto& R = Global::roadColors;
    const auto& S = Global::shoulderColors;
    const int world = level / Global::ColorWorld;
    Colors c;
    // Theme 9 is entry 0 of the VIP tables. A challenge never uses VIP colours.
    const bool vip = levelSkin >= 9 && levelSkin - 9 < int(Global::vipRoadColors.size()) && !challenge;
    if (vip) {
        const size_t k = size_t(levelSkin - 9);
        c.road = c.nextRoad = c.city = Global::vipRoadColors[k];
        c.shoulder = c.nextShoulder = Global::vipShoulderColors[k];
    } else {
        // Level 1 uses entry 0 and shows entry 1 as the next road, which is the colour level 2
        // then has. A rewarded level uses the fixed entry 18 and leads to the current level's own
        // entry.
        const size_t cur = size_t(Mod(level - 1, int(R.size())));
        const size_t next = size_t(Mod(level, int(R.size())));
        c.road = rewarded ? R[18] : R[cur];
        c.shoulder = rewarded ? S[18] : S[cur];
        c.nextRoad = rewarded ? R[cur] : R[next];
        c.nextShoulder = rewarded ? S[cur] : S[next];
        c.city = Global::cityColors[size_t(Mod(world, int(Global::cityColors.size())))];
    }
    // Comes after the table lookup so that it wins; only the road changes, and the shoulder and
    // next colours stay.
    if (challenge) c.road = Global::challengeRoadColor;
    if (vip)
        c.ocean = Colors::Ocean::Vip;
    else if (Mod(level, 5) != 0)
        c.ocean = Colors::Ocean::World;
    else
        c.ocean = Colors::Ocean::Unchanged;
    c.oceanTexture = Mod(world, int(Global::oceanColors.size()));
    return c;
}
