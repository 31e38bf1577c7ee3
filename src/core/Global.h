#pragma once
// The game's fixed configuration: compile-time constants and tables.
#include <cstdint>

struct Global {
    // The three daily mission kinds; also the count keys of the mission record.
    enum class Mission : int32_t { Fruit = 0, Level = 1, Object = 2 };
    // The outcome of a rewarded video; only Finished grants the reward.
    enum class RewardedResult : int { Failed = 0, Skipped = 1, Finished = 2 };

    static constexpr const char* PrefHaptic = "haptic";
    static constexpr const char* PrefSound = "sound";
    static constexpr const char* PrefLowpoly = "lowpoly";
    static constexpr const char* PrefNotification = "notification";
    // The save file's name in the app's data directory.
    static constexpr const char* DbFile = "game.save";

    static constexpr int StoreItemCount = 54;
    static constexpr int VipItemCount = 36;
    // Daily challenge days.
    static constexpr int ChallengeDayCount = 10;
};
