// Whole levels played headless by the bot with the ramp ending switched on by the remote values:
// what the events file and the save say afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "endings/RampEnding.h"

namespace fs = std::filesystem;

namespace {

std::string RunApp(const std::string& args) {
    FILE* p = popen((std::string(ROADSCOOP_BINARY) + " " + args + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

std::vector<nlohmann::json> Events(const fs::path& dir) {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "events.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// The ramp prizes the run was paid: each level's payment on the level-complete screen starts from
// the total the last report left, plus the prize the ending added in between.
std::vector<int> Prizes(const std::vector<nlohmann::json>& events) {
    std::vector<int> prizes;
    int total = -1;
    for (const auto& e : events) {
        if (e["call"] != "Transaction") continue;
        const int amount = e["amount"], final = e["finalAmount"];
        if (e["source"] == "level_completed" && total >= 0) prizes.push_back(final - amount - total);
        total = e["source"] == "vip_daily" ? final + amount : final;
    }
    return prizes;
}

}  // namespace

TEST(RampSession, TheBotFinishesLevelsThroughEitherRampAndEachIsCompletedAndPaidOnce) {
    struct Case {
        const char* remote;
        int minPrize;  // the bot taps hard on the tap ramp: its throws reach the far bands
    };
    for (const Case& c : {Case{"rampEndingWithTap", 300}, Case{"rampEndingWithPower", 0}}) {
        const fs::path dir =
            fs::temp_directory_path() / ("rs-ramp-" + std::string(c.remote) + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string out = RunApp("--headless --autoplay --levels 3 --seed 1 --remote " +
                                       std::string(c.remote) + "=true --data-dir " + dir.string());
        const auto summary = nlohmann::json::parse(out.substr(out.rfind('{')), nullptr, false);
        ASSERT_TRUE(summary.is_object()) << out;
        const int completed = summary["levelsCompleted"];
        EXPECT_GE(completed, 1) << c.remote << " " << out;
        const auto events = Events(dir);
        int levelCompleted = 0;
        std::vector<int> finished;
        for (const auto& e : events)
            if (e["call"] == "LevelCompleted") ++levelCompleted, finished.push_back(e["level"]);
        EXPECT_EQ(levelCompleted, completed) << c.remote;
        for (size_t i = 0; i < finished.size(); ++i) EXPECT_EQ(finished[i], int(i) + 1) << c.remote;
        const std::vector<int> prizes = Prizes(events);
        // A run that ends on a completed level quits before that level's screen pays its prize; a level
        // completed earlier has been paid by the time the next one starts.
        EXPECT_GE(int(prizes.size()), completed - 1) << c.remote;
        EXPECT_LE(int(prizes.size()), completed) << c.remote;
        for (int p : prizes) {
            const auto& values = RampEnding::kClaimDiamonds;
            EXPECT_NE(std::find(values.begin(), values.end(), p), values.end()) << c.remote << " prize " << p;
            EXPECT_GE(p, c.minPrize) << c.remote;
        }
        const auto save =
            nlohmann::json::parse(RunApp("save dump " + (dir / "game.save").string()), nullptr, false);
        ASSERT_TRUE(save.is_object()) << c.remote;
        EXPECT_EQ(save["level"], 1 + completed) << c.remote;
        EXPECT_EQ(save["score"], summary["score"]) << c.remote;
        fs::remove_all(dir);
    }
}
