#pragma once
// The rules of level assembly that depend on numbers only: which stage comes next in the stage grid,
// the gate goal a ball count gives, and the five colours of a level. Level applies them to the scene.
#include <array>

#include "engine/core/Math.h"

class LevelRules {
  public:
    // Number of grid rows: normal level ids 1..58 have a row.
    static bool HasGridRow(int id);
    // Stage id of slot `slot` (0-2) in grid row `row` (1-based); the caller checks the row exists.
    static int GridStage(int row, int slot);

    // Goal of a measured piece: `countable` is its ball count less 30 per blender. Above 10 it is
    // count - 10 rounded down to tens; otherwise the level's base goal plus 10 per slot, in which
    // case `*ballCount` becomes that goal + 20 (the balls the piece will make while played).
    static int GoalFromCount(int countable, int baseGoal, int slot, float* ballCount);

    struct Colors {
        engine::Color road, nextRoad, shoulder, nextShoulder, city;
        // Which way city and ocean are coloured: a VIP theme puts the city material on the ocean;
        // levels divisible by 5 leave both as they are.
        enum class Ocean { Vip, World, Unchanged } ocean = Ocean::World;
        int oceanTexture = 0;  // colour-world texture index, when `ocean` is World
    };
    // Colours of level number `level` with theme `levelSkin`, for a rewarded bonus level and a
    // challenge as given.
    static Colors ColorsFor(int level, int levelSkin, bool rewarded, bool challenge);
};
