// The fixed tables, the remote values and the level order, and the small utilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/Functions.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/LocalNotification.h"
#include "core/RemoteValues.h"

namespace {

// Builds a source that answers from a fixed map and gives the caller's default for a missing key.
// The readers each hold their own copy of the map through find, so the pointer find returns stays
// valid while they use it and the argument may be a temporary. Their order, bool, int, float,
// string, must follow the members of Source.
RemoteValues::Source Remote(std::map<std::string, std::string> values) {
    auto find = [values](const std::string& k) -> const std::string* {
        auto it = values.find(k);
        return it == values.end() ? nullptr : &it->second;
    };
    return {[find](const std::string& k, bool d) {
                const std::string* v = find(k);
                // Only the exact text "true" counts as true; any other text that is present gives
                // false, even when the default is true.
                return v ? *v == "true" : d;
            },
            [find](const std::string& k, int d) {
                const std::string* v = find(k);
                // std::stoi throws on text that does not start with a number, so test values for
                // int keys must be numeric.
                return v ? std::stoi(*v) : d;
            },
            [find](const std::string& k, float d) {
                const std::string* v = find(k);
                return v ? std::stof(*v) : d;
            },
            [find](const std::string& k, const std::string& d) {
                const std::string* v = find(k);
                return v ? *v : d;
            }};
}

}  // namespace

TEST(Global, GoalTable) {
    // The cases sit on both sides of the steps: level 9 still has goal 10 and level 10 has 20,
    // level 39 has 40 and level 40 has 50, and from there the goal stays at 50.
    const std::pair<int, int> cases[] = {{1, 10}, {9, 10}, {10, 20}, {39, 40}, {40, 50}, {41, 50}, {500, 50}};
    for (auto [level, goal] : cases) EXPECT_EQ(GameManager::GoalFor(level), goal) << "level " << level;
}

TEST(Global, TablesHoldTheirEdgeEntries) {
    EXPECT_EQ(Global::challengeGoals[0], 100);
    // Challenge ids count from 1 and the table from 0, so id 23 is read at index 22.
    for (int id = 23; id <= 26; ++id) EXPECT_EQ(Global::challengeGoals[size_t(id - 1)], 60) << id;
    EXPECT_EQ(Global::stages[0], (std::array<int, 3>{1, 9, 50}));
    EXPECT_EQ(Global::stages[39], (std::array<int, 3>{40, 48, 69}));
    // Rows 40 to 48 and 49 to 57 are checked at their ends. The first run goes from 80, 90 to 88,
    // 98; the second holds the same numbers with the two places swapped.
    EXPECT_EQ(Global::stages[40], (std::array<int, 3>{80, 90, 55}));
    EXPECT_EQ(Global::stages[48], (std::array<int, 3>{88, 98, 55}));
    EXPECT_EQ(Global::stages[49], (std::array<int, 3>{90, 80, 55}));
    EXPECT_EQ(Global::stages[57], (std::array<int, 3>{98, 88, 55}));
    // Every colour channel is a whole number of 255ths.
    auto whole = [](const engine::Color& c) {
        // A channel times 255 must lie within 0.001 of a whole number: 201/255 passes, while 0.5
        // gives 127.5 and fails.
        for (float ch : {c.r, c.g, c.b, c.a})
            if (std::abs(ch * 255.f - std::round(ch * 255.f)) > 1e-3f) return false;
        return true;
    };
    for (const auto* table : {&Global::roadColors, &Global::shoulderColors})
        for (const auto& c : *table) EXPECT_TRUE(whole(c));
    for (const auto& c : Global::sweeperColors) EXPECT_TRUE(whole(c));
    EXPECT_EQ(Global::roadColors[18], engine::Color::Bytes(242, 201, 25));
}

TEST(Global, ConfigurationAndDeveloperDevices) {
    std::string error;
    // The return value tells whether the configuration could be used at all, and error tells what
    // was wrong with it, so a successful read may still leave a message.
    ASSERT_TRUE(Global::ReadConfig(R"({"attribution":{"appToken":"abcdefabcdef","eventTokens":["t0"]},
        "storeUrl":"https://example.org/app","developerDevices":["0123456789abcdef0123456789abcdef"]})",
                                   &error));
    EXPECT_NE(error, "");  // too few event tokens is said, the rest is used
    EXPECT_EQ(Global::AttributionSdkKey, "abcdefabcdef");
    EXPECT_EQ(Global::attributionToken[0], "t0");
    EXPECT_EQ(Global::attributionToken[42], "");
    // A listed id matches anywhere inside the device id, here between xx and yy.
    EXPECT_TRUE(Global::IsDeveloperDevice("xx0123456789abcdef0123456789abcdefyy", "Linux", false));
    EXPECT_FALSE(Global::IsDeveloperDevice("ffff", "Mac OS X 14.1", false));  // players on a Mac are players
    EXPECT_TRUE(Global::IsDeveloperDevice("ffff", "Mac OS X 14.1", true));    // developer builds only
    // This is valid JSON, but its top level is an array and not an object, so it is refused.
    EXPECT_FALSE(Global::ReadConfig("[1,2]", &error));
}

TEST(Global, WrongTypedAttributionFallsBackToEmptyTokens) {
    for (const char* text :
         {R"({"attribution":"abc","storeUrl":"https://example.org/app"})",
          R"({"attribution":[1],"storeUrl":"https://example.org/app"})",
          R"({"attribution":{"appToken":7,"eventTokens":"t0"},"storeUrl":"https://example.org/app"})"}) {
        // Planted so that the check below shows the token being cleared, not merely left empty
        // from before.
        Global::attributionToken[0] = "stale";
        std::string error;
        ASSERT_TRUE(Global::ReadConfig(text, &error)) << text;
        EXPECT_NE(error, "") << text;
        EXPECT_EQ(Global::AttributionSdkKey, "") << text;
        EXPECT_EQ(Global::attributionToken[0], "") << text;
        EXPECT_EQ(Global::IosUrl, "https://example.org/app") << text;  // the rest of the file still counts
    }
}

TEST(RemoteValues, LevelOrderLookups) {
    RemoteValues r{RemoteValues::Source{}};
    struct Case {
        int level, type, id;
    };
    // Levels are written from 1 here, while the lookups take an index from 0, hence the
    // subtraction below. Level 51 is index 50, just past the order, and gives type 0 with id -1.
    const Case cases[] = {{1, 0, 1},  {4, 4, 1},   {5, 0, 1},  {9, 1, 1},   {11, 3, 1},
                          {25, 1, 5}, {26, 0, 21}, {30, 1, 6}, {50, 1, 10}, {51, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.GetLevelType(c.level - 1), c.type) << "level " << c.level;
        EXPECT_EQ(r.GetLevelId(c.level - 1), c.id) << "level " << c.level;
    }
    RemoteValues five{Remote({{"levelOrder", "5"}})};
    EXPECT_EQ(five.GetLevelId(0), 5);
    EXPECT_EQ(five.GetLevelId(1), 2);  // falls through to the standard order
    EXPECT_EQ(five.GetLevelType(4), 1);
}

TEST(RemoteValues, AtMostOneEndingIsOn) {
    struct Case {
        std::map<std::string, std::string> remote;
        bool ramp, tap, power, happy;
    };
    // Tap wins over power when both are set, and either one turns rampEnding on and happyEnding
    // off, even if happyEnding is asked for. With nothing set the happy ending is on; switching it
    // off alone leaves no ending.
    const Case cases[] = {
        {{}, false, false, false, true},
        {{{"rampEndingWithTap", "true"}, {"rampEndingWithPower", "true"}}, true, true, false, false},
        {{{"rampEndingWithPower", "true"}}, true, false, true, false},
        {{{"happyEnding", "false"}}, false, false, false, false},
        {{{"rampEndingWithTap", "true"}, {"happyEnding", "true"}}, true, true, false, false},
    };
    for (const Case& c : cases) {
        RemoteValues r{Remote(c.remote)};
        EXPECT_EQ(r.rampEnding, c.ramp);
        EXPECT_EQ(r.rampEndingWithTap, c.tap);
        EXPECT_EQ(r.rampEndingWithPower, c.power);
        EXPECT_EQ(r.happyEnding, c.happy);
    }
    RemoteValues tuned{Remote({{"sweeperSpeed", "7.5"}, {"failCount", "4"}})};
    EXPECT_FLOAT_EQ(tuned.sweeperSpeed, 7.5f);
    EXPECT_EQ(tuned.failCount, 4);
    // Not among the remote values, so it keeps its default.
    EXPECT_EQ(tuned.successCount, 7);
}

TEST(Functions, Second2Hour) {
    // Fractions are cut off, so 3599.5 stays at 00:59:59 and does not round up to the hour. Hours
    // never roll over into days: 90061 is 25 * 3600 + 61, which gives 25:01:01, and the hours
    // field grows to three digits at 360000.
    const std::pair<float, const char*> cases[] = {
        {59, "00:00:59"},    {60, "00:01:00"}, {3599.5f, "00:59:59"}, {3600, "01:00:00"},
        {90061, "25:01:01"}, {0, "00:00:00"},  {360000, "100:00:00"}};
    for (auto [sec, text] : cases) EXPECT_EQ(Functions::Second2Hour(sec), text) << sec;
}

TEST(Functions, ShuffleMovesEveryElement) {
    engine::Random random(7);
    std::vector<int> none, one{1}, two{1, 2};
    Functions::ShuffleArray(none, random);
    Functions::ShuffleArray(one, random);
    EXPECT_EQ(one, std::vector<int>{1});
    // With two elements, moving both leaves only the swap. A shuffle that could leave elements in
    // place would pass all five rounds only about once in 32 runs.
    for (int i = 0; i < 5; ++i) {
        std::vector<int> pair{1, 2};
        Functions::ShuffleArray(pair, random);
        EXPECT_EQ(pair, (std::vector<int>{2, 1}));
    }
    std::vector<int> many{0, 1, 2, 3, 4, 5, 6, 7};
    Functions::ShuffleArray(many, random);
    // Each value started at the index equal to itself, so a match here means an element that did
    // not move.
    for (int i = 0; i < 8; ++i) EXPECT_NE(many[size_t(i)], i);
}

TEST(GameClock, ParsesLocalTimesAndRefusesImpossibleOnes) {
    auto t = GameClock::ParseLocal("2026-02-03T09:30");
    ASSERT_TRUE(t);
    EXPECT_EQ(GameClock::DayOfMonth(*t), 3);
    EXPECT_EQ(*GameClock::ParseLocal("2026-02-04T09:30") - *t, 24 * 3600);
    // 2028 is a leap year and 2026 is not, so February 29 is accepted here and refused below.
    EXPECT_TRUE(GameClock::ParseLocal("2028-02-29T00:00"));
    // The list covers a month, day, hour and minute out of range, missing zero padding, a space in
    // place of the T, trailing text and an empty string.
    for (const char* bad : {"2026-13-40", "2026-02-29T10:00", "2026-01-01T24:00", "2026-01-01T10:60",
                            "2026-1-1T1:1", "2026-01-01 10:00", "2026-01-01T10:00x", ""})
        EXPECT_FALSE(GameClock::ParseLocal(bad)) << bad;
}

// Leaving the game again replaces the pending reminders instead of adding three more: each reminder
// stops the timer of its own name before starting it anew.
TEST(LocalNotification, EachReminderReplacesTheTimerOfItsName) {
    LocalNotification n;
    const int64_t now = 1'800'000'000;
    const auto commands = LocalNotification::DesktopCommands(n.Reminders(now), now);
    ASSERT_EQ(commands.size(), 6u);
    // Commands come in pairs, stop at 2 * i and run at 2 * i + 1, while unit names count from 1: i
    // = 1 checks commands 2 and 3 for reminder 2. The stop must come first, because systemd-run
    // refuses a unit name that is still in use.
    for (size_t i = 0; i < 3; ++i) {
        const std::string unit = "roadscoop-reminder-" + std::to_string(i + 1);
        const auto& stop = commands[2 * i];
        const auto& run = commands[2 * i + 1];
        EXPECT_EQ(stop.front(), "systemctl");
        // systemd-run with --on-active creates a timer unit beside the service, and it is the
        // timer that holds the pending reminder.
        EXPECT_EQ(stop.back(), unit + ".timer");
        EXPECT_EQ(run.front(), "systemd-run");
        EXPECT_NE(std::find(run.begin(), run.end(), "--unit=" + unit), run.end());
        // The delay counts from the moment the command runs, and systemd reads a bare number as
        // seconds.
        EXPECT_NE(
            std::find(run.begin(), run.end(), "--on-active=" + std::to_string(LocalNotification::Delays[i])),
            run.end());
        EXPECT_EQ(run.back(), n.notificationMsg[i]);
    }
}
