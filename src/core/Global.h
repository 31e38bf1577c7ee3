#pragma once
// The game's fixed configuration: compile-time constants, the tables filled once on first use, and
// the configuration values read from assets/config/game.json (tokens, store address, developer
// devices). Nothing here changes after initialisation, except that the program may turn
// developer mode on before the game starts (--developer).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct Global {
    // The three daily mission kinds; also the count keys of the mission record.
    enum class Mission : int32_t { Fruit = 0, Level = 1, Object = 2 };
    // Outcome of a rewarded video; only Finished grants the reward.
    enum class RewardedResult : int32_t { Failed = 0, Skipped = 1, Finished = 2 };

    static constexpr const char* PrefHaptic = "haptic";
    static constexpr const char* PrefSound = "sound";
    static constexpr const char* PrefLowpoly = "lowpoly";
    // Reserved for reminders; nothing reads or writes it.
    static constexpr const char* PrefNotification = "notification";
    // The save file's name in the app's data directory.
    static constexpr const char* DbFile = "game.save";

    static constexpr int StartGoal = 10;     // base goal of levels 1-9
    static constexpr int GoalIncrease = 10;  // added to the base goal every 10 levels
    static constexpr int MaxGoal = 50;
    static constexpr int BonusLevel = 5;        // past the level order, every fifth level is a bonus level
    static constexpr int UnlockLevel = 3;       // the unlock screen follows every third finished level
    static constexpr int UnlockThemeLevel = 7;  // a theme is offered after every seventh finished level
    static constexpr int ColorWorld = 5;        // levels per colour world
    static constexpr int StoreItemCount = 54;
    static constexpr int VipItemCount = 36;
    static constexpr int ChallengeDayCount = 10;  // daily challenge days
    // Wake-up distances (world units) for stage data; each ball and drone carries its own.
    static constexpr float BallWakeUp = 8;
    static constexpr float RainyWakeUp = 28;
    static constexpr float HiddenWakeUp = 10;
    static constexpr float DroneWakeUp = 8;
    static constexpr int AttributionTokenCount = 43;
    static constexpr int StageRows = 58;

    // Target count and diamonds paid per mission kind (fruits, levels, objects).
    static inline const std::array<int, 3> MissionLimit{5, 10, 1000};
    static inline const std::array<int, 3> missionCoin{600, 900, 1000};

    // Device flags, worked out at initialisation.
    static inline bool chinese = false;  // the system language is Simplified Chinese
    // Developer mode: a developer device (see developerDevices), --developer, or, in developer
    // builds only, a Mac.
    static inline bool debug = false;
    static inline bool videoUser = false;  // video-capture mode; off

    static inline const engine::Vec3 sweeperPos{0.f, 0.3f, 2.83f};
    static const std::array<engine::Vec3, 17> ballScaleFact;

    static const engine::Color challengeRoadColor;
    static const std::array<engine::Color, 25> roadColors;
    static const std::array<engine::Color, 25> shoulderColors;
    static const std::array<engine::Color, 6> propellerColors;
    static const std::array<engine::Color, 6> droneColors;
    static const std::array<engine::Color, 5> cityColors;
    static const std::array<engine::Color, 5> oceanColors;  // only the count is used
    static const std::array<engine::Color, 6> ballColors;
    static const std::array<engine::Color, 17> sweeperColors;
    static const std::array<engine::Color, 9> ballSkinColors;
    static const std::array<engine::Color, 3> vipRoadColors;
    static const std::array<engine::Color, 3> vipShoulderColors;
    // Gate goal per challenge stage id 1-26 and per Wide stage id 1-10 (index id - 1).
    static const std::array<int, 26> challengeGoals;
    static const std::array<int, 10> wideGoals;
    // Stage ids of stages 1-3 of normal level id 1-58 (index id - 1).
    static const std::array<std::array<int, 3>, StageRows> stages;

    // Configuration values (assets/config/game.json; the ad ids are in assets/config/ads.json).
    static inline std::string AttributionSdkKey;  // attribution app token, 12 characters
    static inline std::string IosUrl;             // the app's store page
    static inline std::string PrivacyUrl;         // the privacy policy (the consent dialog's link)
    static inline std::array<std::string, AttributionTokenCount> attributionToken;
    static inline std::vector<std::string> developerDevices;

    // Reads the configuration file and works out the device flags; later calls do nothing. A missing
    // or malformed file is logged once; the values stay empty and the game goes on.
    static void Init();
    // Turns developer mode on (the --developer flag); before or after Init.
    static void ForceDeveloper();
    // The developer-device rule: `deviceId` contains one of the developer identifiers, or `os`
    // names a Mac and `macRule` (developer builds) is set.
    static bool IsDeveloperDevice(const std::string& deviceId, const std::string& os, bool macRule);
    // Fills the configuration values from the file's text; false with a reason when it is unusable.
    static bool ReadConfig(const std::string& jsonText, std::string* error);

  private:
    static inline bool initialised = false;
    static inline bool forcedDeveloper = false;
};
