// The game as a player or a script starts it: the headless program, its save and its flags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the program; its stdout (and with `withLog`, its log on stderr) is returned.
std::string RunApp(const std::string& args, int* rc = nullptr, bool withLog = false) {
    std::string cmd = std::string(ROADSCOOP_BINARY) + " " + args + (withLog ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    if (rc) *rc = WEXITSTATUS(status);
    return out;
}

struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag = "s")
        : path(fs::temp_directory_path() / ("rs-session-" + tag + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string Flag() const { return " --data-dir " + path.string(); }
    std::string Events() const {
        std::ifstream in(path / "events.jsonl");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    nlohmann::ordered_json Save() const {
        return nlohmann::ordered_json::parse(RunApp("save dump " + (path / "game.save").string()));
    }
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The bot playing from a new player with `flags`, seed after seed (1 to `seeds`), until a run finishes
// a level. A run is exact for its seed and the bot does not win every level it plays, so one seed alone
// would test its luck on that layout. The winning run's folder (or the last one's) stays in `dir`.
std::string PlayUntilALevelIsFinished(const std::string& flags, std::unique_ptr<TempDir>& dir,
                                      int seeds = 6) {
    std::string out;
    for (int seed = 1; seed <= seeds; ++seed) {
        dir = std::make_unique<TempDir>("bot" + std::to_string(seed));
        out = RunApp("--headless --autoplay --seed " + std::to_string(seed) + " " + flags + dir->Flag());
        if (out.find("\"levelsCompleted\":0,") == std::string::npos) break;
    }
    return out;
}

// A new player's data folder in `dir`, moved on to `level` (as the level order numbers them).
void StartAtLevel(const TempDir& dir, int level) {
    int rc = -1;
    RunApp("--headless --frames 30" + dir.Flag(), &rc);
    ASSERT_EQ(rc, 0);
    auto save = dir.Save();
    save["level"] = level;
    std::ofstream(dir.path / "edit.json") << save.dump();
    RunApp("save write " + (dir.path / "edit.json").string() + " " + (dir.path / "game.save").string(), &rc);
    ASSERT_EQ(rc, 0);
    fs::remove(dir.path / "events.jsonl");
}

// The balls the gates of `level` counted in the run, stage by stage, from its level events.
std::vector<int> CollectedAt(const TempDir& dir, int level, std::string* call = nullptr) {
    std::vector<int> collected;
    for (std::istringstream lines(dir.Events()); !lines.eof();) {
        std::string line;
        std::getline(lines, line);
        const auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object() || e["level"] != level) continue;
        const bool end = e["call"] == "LevelFailed" || e["call"] == "LevelCompleted";
        if (end && call) *call = e["call"];
        if (end || e.value("name", "") == "phase_passed")
            if (e.contains("params") && e["params"].contains("collected_balls"))
                collected.push_back(e["params"].value("collected_balls", -1));
    }
    return collected;
}

}  // namespace

TEST(Session, AHeadlessRunKeepsTheProgressItFoundAndSavesOnQuit) {
    TempDir dir;
    int rc = -1;
    RunApp("--headless --frames 30" + dir.Flag(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(fs::exists(dir.path / "game.save"));  // a first start writes the file at once
    RunApp("save check " + (dir.path / "game.save").string(), &rc);
    EXPECT_EQ(rc, 0);

    // A player with progress: the next run must load it and write it back unchanged.
    auto j = dir.Save();
    j["level"] = 17;
    j["score"] = 4321;
    std::ofstream(dir.path / "edit.json") << j.dump();
    RunApp("save write " + (dir.path / "edit.json").string() + " " + (dir.path / "game.save").string(), &rc);
    ASSERT_EQ(rc, 0);
    RunApp("--headless --frames 400" + dir.Flag(), &rc);  // several periodic saves, then the one on quit
    ASSERT_EQ(rc, 0);
    auto after = dir.Save();
    EXPECT_EQ(after["level"], 17);
    EXPECT_EQ(after["score"], 4321);
    EXPECT_TRUE(fs::exists(dir.path / "game.save.bak"));
}

TEST(Session, BadFlagValuesAreRefusedBeforeAnythingStarts) {
    TempDir dir;
    // Refused with a short message and exit code 2: nothing is written to the data directory.
    for (const char* flags :
         {"--now 2026-13-40", "--now 2026-02-30T10:00", "--now 2026-03-03T24:00", "--now tomorrow",
          "--frames -3", "--frames banana", "--frames 99999999999999999999", "--seed -1",
          "--seed 18446744073709551616", "--lang ../../etc", "--lang Klingon", "--ads maybe", "--remote =1",
          "--remote noequals", "--autoplay=maybe"}) {
        int rc = 0;
        std::string out = RunApp(std::string("--headless --frames 2 ") + flags + dir.Flag(), &rc, true);
        EXPECT_EQ(rc, 2) << flags << "\n" << out;
        EXPECT_LT(out.size(), 300u) << flags << ": a short message\n" << out;
        EXPECT_TRUE(fs::is_empty(dir.path)) << flags << ": nothing may start";
    }
    // An assets folder without the game's assets: refused the same way.
    {
        TempDir empty("noassets");
        int rc = 0;
        std::string out = RunApp(
            "--headless --autoplay --levels 1 --assets " + empty.path.string() + dir.Flag(), &rc, true);
        EXPECT_EQ(rc, 2) << out;
        EXPECT_NE(out.find("holds no game assets"), std::string::npos) << out;
        EXPECT_TRUE(fs::is_empty(dir.path));
    }
    int rc = 0;
    RunApp("--headless --frames 2 --seed 18446744073709551615" + dir.Flag(), &rc);
    EXPECT_EQ(rc, 0);
}

TEST(Session, TheBotFinishesTheFirstLevelAndIdleRunsNeverStartOne) {
    TempDir dir;
    RunApp("--headless --frames 600" + dir.Flag());
    EXPECT_EQ(dir.Events().find("LevelStarted"), std::string::npos);
    EXPECT_EQ(dir.Save()["level"], 1);
    // The tunnel ending. The bot may need more than one try.
    std::unique_ptr<TempDir> bot;
    const std::string out = PlayUntilALevelIsFinished("--levels 4 --remote happyEnding=false", bot);
    const std::string events = bot->Events();
    EXPECT_GE(Count(events, "\"phase_passed\""), 3u) << events;
    EXPECT_NE(events.find("\"call\":\"LevelCompleted\",\"client\":\"analytics\",\"level\":1,"),
              std::string::npos)
        << events;
    EXPECT_NE(out.find("\"levelsCompleted\":"), std::string::npos) << out;
    EXPECT_GE(bot->Save()["level"], 2);
}

// A player who starts the level with the sideways drag and then never steers drives one straight
// line down the road: the stages lay their groups in the lanes to either side, the bonus road its
// shapes along them, and a Curly level's trails keep to either side of the bend, so that fails on the
// kind first level, a level with a harder first stage, a bonus level and a Curly level alike.
TEST(Session, ABotThatOnlyStartsTheLevelAndNeverSteersLosesIt) {
    for (int level : {1, 3, 9, 12}) {
        SCOPED_TRACE(level);
        TempDir dir("wait" + std::to_string(level));
        StartAtLevel(dir, level);
        const std::string out = RunApp("--headless --autoplay=wait --levels 1" + dir.Flag());
        EXPECT_NE(out.find("\"levelsCompleted\":0,\"levelsFailed\":1"), std::string::npos) << out;
        const std::string events = dir.Events();
        EXPECT_NE(events.find("\"call\":\"LevelStarted\""), std::string::npos);  // it did start
        // The bot takes one second chance where the level offers it (not on a one-gate level: the
        // bonus road, a Curly road), fails again, says no thanks, and only then is the level finished.
        const bool oneGate = level == 9 || level == 12;
        EXPECT_EQ(Count(events, "\"name\":\"second_chance_continue_tapped\""), oneGate ? 0u : 1u) << events;
        EXPECT_EQ(Count(events, "\"call\":\"LevelFailed\""), oneGate ? 1u : 2u) << events;
    }
}

// With the default remote values (the prize drive) finished levels lead on to the next one.
TEST(Session, DefaultRemoteValuesFinishLevels) {
    std::unique_ptr<TempDir> dir;
    const std::string out = PlayUntilALevelIsFinished("--levels 8", dir);
    EXPECT_NE(dir->Events().find("\"call\":\"LevelCompleted\""), std::string::npos) << out;
    EXPECT_GE(dir->Save()["level"], 2) << out;
}

TEST(Session, DailyCyclesFollowTheClockTheGameIsGiven) {
    TempDir dir;
    auto run = [&](const std::string& now) {
        int rc = -1;
        RunApp("--headless --frames 20 --now " + now + dir.Flag(), &rc);
        EXPECT_EQ(rc, 0) << now;
        return dir.Save();
    };
    auto first = run("2026-02-03T09:00");
    const int64_t install = first["installDate"]["$int64"];
    EXPECT_EQ(first["vipGiftDate"]["$int64"], 3);
    EXPECT_EQ(first["score"], 1000);  // the first day's gift
    EXPECT_EQ(first["challengeUnloked"][1], false);

    auto later = run("2026-02-04T02:59");  // 17 h 59 min: nothing new, but a new calendar day
    EXPECT_EQ(later["installDate"]["$int64"], install);
    EXPECT_EQ(later["challengeUnloked"][1], false);
    EXPECT_EQ(later["score"], 2000);

    auto day1 = run("2026-02-04T03:01");  // 18 h (and the run's own start-up time): day 1 opens; same
                                          // calendar day: no second gift
    EXPECT_EQ(day1["challengeUnloked"][1], true);
    EXPECT_EQ(day1["challengeUnloked"][2], false);
    EXPECT_EQ(day1["score"], 2000);

    auto month = run("2026-03-04T09:00");  // the same day of the next month: no gift, no mission reset
    EXPECT_EQ(month["score"], 2000);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(month["challengeUnloked"][k], true) << k;
}

TEST(Session, AFolderThatCannotBeWrittenWarnsOnceAndAHeadlessRunFails) {
    TempDir dir("ro");
    std::ofstream(dir.path / "file") << "x";
    int rc = 0;
    std::string log =
        RunApp("--headless --frames 400 --data-dir " + (dir.path / "file" / "sub").string(), &rc, true);
    EXPECT_EQ(rc, 1) << log;
    EXPECT_EQ(Count(log, "cannot be written"), 1u) << log;
    EXPECT_EQ(Count(log, "warning:"), 1u) << log;  // nothing more about the save, events or identifier
}

TEST(Session, TheSameScreenshotCommandGivesTheSamePicture) {
    TempDir dir("shot");
    std::string pictures[3];
    for (int i = 0; i < 3; ++i) {
        // A fresh data folder each time: the same start, the same steps at 1/60 s.
        fs::path data = dir.path / ("d" + std::to_string(i)),
                 png = dir.path / ("s" + std::to_string(i) + ".png");
        int rc = -1;
        std::string log = RunApp("--frames 300 --autoplay --now 2026-02-03T09:00 --screenshot " +
                                     png.string() + " --data-dir " + data.string(),
                                 &rc, true);
        ASSERT_EQ(rc, 0) << log;
        std::ifstream in(png, std::ios::binary);
        pictures[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(pictures[i].empty());
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(pictures[1], pictures[2]);
}

TEST(Session, DeveloperModeOpensEveryChallengeDayAndTheDeveloperLog) {
    TempDir dir("dev");
    std::string plain = RunApp("--headless --frames 20 -v" + dir.Flag(), nullptr, true);
    EXPECT_EQ(plain.find("[KVB] ********** REMOTE VALUES"), std::string::npos);
    EXPECT_EQ(dir.Save()["challengeUnloked"][9], false);
    std::string dev = RunApp("--headless --frames 20 -v --developer" + dir.Flag(), nullptr, true);
    EXPECT_NE(dev.find("[KVB] ********** REMOTE VALUES **********"), std::string::npos) << dev;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(dir.Save()["challengeUnloked"][k], true) << k;
}

TEST(Session, RemoteValuesTuneTheGame) {
    // At twice the default speed the bot plays the same two levels in much less simulated time.
    TempDir slow("slow"), fast("fast");
    auto simSeconds = [](const std::string& out) {
        const size_t at = out.find("\"simSeconds\":");
        return at == std::string::npos ? -1.0 : std::stod(out.substr(at + 13));
    };
    const double slowTime =
        simSeconds(RunApp("--headless --autoplay --levels 2 --remote happyEnding=false" + slow.Flag()));
    const double fastTime = simSeconds(
        RunApp("--headless --autoplay --levels 2 --remote happyEnding=false --remote sweeperSpeed=11" +
               fast.Flag()));
    ASSERT_GT(slowTime, 0);
    ASSERT_GT(fastTime, 0);
    EXPECT_LT(fastTime, slowTime * 0.8);
}

TEST(Session, AReplayReproducesTheRecordedRun) {
    // Level 51 opens with two drones dropping their balls and has blenders further on: thousands of
    // frames of bodies made, touching and removed, where any order taken from memory addresses would
    // make the two processes part.
    TempDir a("rec"), b("rep");
    int rc = -1;
    RunApp("--headless --frames 30" + a.Flag(), &rc);
    ASSERT_EQ(rc, 0);
    auto save = a.Save();
    save["level"] = 51;
    const std::string edit = (a.path / "edit.json").string();
    std::ofstream(edit) << save.dump();
    for (const TempDir* d : {&a, &b}) {
        RunApp("save write " + edit + " " + (d->path / "game.save").string(), &rc);
        ASSERT_EQ(rc, 0);
    }
    const std::string file = (a.path / "run.json").string();
    const std::string recorded = RunApp(
        "--headless --autoplay --frames 4000 --seed 7 --now 2026-02-03T09:00 --remote happyEnding=false "
        "--record " +
        file + a.Flag());
    const std::string replayed = RunApp("--headless --frames 4000 --replay " + file + b.Flag());
    ASSERT_NE(recorded.find("simulation hash "), std::string::npos) << recorded;
    EXPECT_EQ(recorded, replayed);
    EXPECT_EQ(a.Save()["score"], b.Save()["score"]);
    // A file that is not a recording is refused before anything starts.
    std::ofstream(a.path / "bad.json") << "{\"pointer\": [[1, 0, \"x\", 2]]}";
    RunApp("--headless --frames 5 --replay " + (a.path / "bad.json").string() + b.Flag(), &rc);
    EXPECT_EQ(rc, 2);
}

// A player opens the daily missions and the challenges list from the home screen with the pointer,
// taps a locked day, then plays day 2. The taps are a hand-written recording replayed headless (the
// game renders 600 px wide, 1066.7 high; the points are the middles of the controls in the layouts).
TEST(Session, APlayerOpensTheMissionsAndPlaysAnUnlockedChallengeDay) {
    TempDir dir("menus");
    int rc = -1;
    RunApp("--headless --frames 10 --now 2026-02-03T09:00" + dir.Flag(), &rc);
    ASSERT_EQ(rc, 0);
    auto save = dir.Save();
    save["level"] = 5;  // the home screen shows its menu buttons from level 3 on
    save["challengeUnloked"][1] = true;
    std::ofstream(dir.path / "edit.json") << save.dump();
    RunApp("save write " + (dir.path / "edit.json").string() + " " + (dir.path / "game.save").string(), &rc);
    ASSERT_EQ(rc, 0);
    fs::remove(dir.path / "events.jsonl");

    const double missions[2] = {366.7, 954.2}, challenges[2] = {233.3, 954.2}, close[2] = {540, 61.7},
                 day2[2] = {300, 312.5}, day5[2] = {300, 604.2};
    nlohmann::json pointer = nlohmann::json::array({{240, 0, 0, 0}});
    for (const double* at : {missions, close, challenges, day5, day2}) {
        pointer.push_back({3, 1, at[0], at[1]});
        pointer.push_back({90, 0, at[0], at[1]});
    }
    nlohmann::json recording = {
        {"seed", 1}, {"now", "2026-02-03T09:00"}, {"remote", nlohmann::json::array()}, {"pointer", pointer}};
    std::ofstream(dir.path / "taps.json") << recording.dump();
    RunApp("--headless --frames 760 --replay " + (dir.path / "taps.json").string() + dir.Flag(), &rc);
    ASSERT_EQ(rc, 0);

    const std::string events = dir.Events();
    EXPECT_EQ(Count(events, "\"name\":\"ClickMission\""), 1u) << events;
    EXPECT_EQ(Count(events, "\"name\":\"ClickChallenge\""), 1u) << events;
    // The locked day 5 starts nothing; day 2 (id 1) starts its challenge once.
    EXPECT_EQ(Count(events, "\"name\":\"PlayChallenge\""), 1u) << events;
    EXPECT_NE(events.find("\"name\":\"PlayChallenge\",\"params\":{\"Day\":\"1\"}"), std::string::npos)
        << events;
    const auto after = dir.Save();
    EXPECT_EQ(after["tip"]["NewMission"], false);
    EXPECT_EQ(after["tip"]["NewChallenge"], false);
    EXPECT_EQ(after["level"], 5);  // a challenge leaves the level where it was
}

// Whole levels played by the bot, with the default ending (the prize drive) and with it switched
// off (the tunnel): the events, the log and the save agree that every finished level was completed
// once, and only the drive pays a prize, from the energy the scooped balls gave.
TEST(Session, LevelsEndInThePrizeDriveByDefaultAndInTheTunnelWhenItIsOff) {
    for (const bool drive : {true, false}) {
        SCOPED_TRACE(drive ? "prize drive" : "tunnel");
        std::string out;
        std::unique_ptr<TempDir> dir;
        for (int seed = 1; seed <= 8; ++seed) {
            dir = std::make_unique<TempDir>("end" + std::to_string(seed));
            out = RunApp("--headless --autoplay -v --levels 3 --seed " + std::to_string(seed) +
                             (drive ? "" : " --remote happyEnding=false") + dir->Flag(),
                         nullptr, true);
            if (out.find("\"levelsCompleted\":0,") == std::string::npos) break;
        }
        const size_t at = out.rfind("{\"levelsCompleted\"");
        ASSERT_NE(at, std::string::npos) << out;
        const auto summary = nlohmann::json::parse(out.substr(at, out.find('\n', at) - at));
        const int completed = summary["levelsCompleted"];
        ASSERT_GE(completed, 1) << out;
        const std::string events = dir->Events();
        EXPECT_EQ(Count(events, "\"call\":\"LevelCompleted\""), size_t(completed)) << events;
        EXPECT_EQ(Count(events, "\"name\":\"level_achieved\""), size_t(completed)) << events;
        EXPECT_EQ(Count(out, "prize drive: energy "), drive ? size_t(completed) : 0u) << out;
        EXPECT_EQ(Count(out, "prize drive: stopped"), drive ? size_t(completed) : 0u) << out;
        if (drive) {
            bool fed = false;  // some run had scooped balls to spend
            for (size_t p = out.find("prize drive: energy "); p != std::string::npos;
                 p = out.find("prize drive: energy ", p + 1))
                fed = fed || out.compare(p + 20, 2, "0 ") != 0;
            EXPECT_TRUE(fed) << out;
        }
        const auto save = dir->Save();
        EXPECT_EQ(save["level"], 1 + completed);
        EXPECT_EQ(save["score"], summary["score"]);
    }
}

// Level 21 is the hidden-objects challenge: its balls lie on the road at no size, asleep, and grow
// when the scoop comes within reach. They must grow where they lie (not be flung off the road by the
// spin they wake with while still tiny), so the bot's scoop gathers them, holds enough of them for
// the challenge's single gate and the gate counts them.
TEST(Session, TheHiddenBallsOfTheHiddenObjectsChallengeWakeAndAreCounted) {
    TempDir dir("hidden");
    StartAtLevel(dir, 21);
    int rc = -1;
    RunApp("--headless --autoplay --levels 1 --seed 1" + dir.Flag(), &rc);
    ASSERT_EQ(rc, 0);
    std::string call;
    const std::vector<int> collected = CollectedAt(dir, 21, &call);
    EXPECT_EQ(call, "LevelCompleted") << "collected " << (collected.empty() ? -1 : collected.back()) << "\n"
                                      << dir.Events();
}

// Levels 11 and 16 are Wide roads: a stream of balls swings across a road 16 wide, and the scoop turns
// into its slide, which swings its mouth ahead of it. The bot keeps the mouth on the stream, so the
// single gate gets its 100 and 200.
TEST(Session, TheBotFollowsTheStreamOfAWideRoad) {
    for (auto [level, goal] : {std::pair{11, 100}, {16, 200}}) {
        TempDir dir("wide" + std::to_string(level));
        StartAtLevel(dir, level);
        int rc = -1;
        RunApp("--headless --autoplay --levels 1 --seed 1" + dir.Flag(), &rc);
        ASSERT_EQ(rc, 0);
        std::string call;
        const std::vector<int> collected = CollectedAt(dir, level, &call);
        EXPECT_EQ(call, "LevelCompleted") << "level " << level << "\n" << dir.Events();
        ASSERT_FALSE(collected.empty()) << dir.Events();
        EXPECT_GE(collected.front(), goal) << "level " << level;
    }
}
