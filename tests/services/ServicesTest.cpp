/*
 * Tests the event log, the service clients and the remote configuration against real files and a
 * captured log. Reports go through the installed Services clients into an EventLog, and the tests
 * read the file back as one JSON object per line. Broken paths, full disks and bad values must
 * cost a log line at most, never an exception that reaches the caller. Services holds its clients
 * globally, so each test that installs some ends with Services::Clear().
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "services/EventLog.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Collects log lines for as long as it lives, then puts the former sink back. The sink holds this
// object's address, so the object must not be copied or moved. Scopes have to nest, since each one
// restores the sink it found.
struct LogLines {
    std::vector<std::string> lines;
    engine::LogSink old;
    LogLines() {
        old = engine::SetLogSink([this](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    }
    ~LogLines() { engine::SetLogSink(old); }
};

// The path depends only on the process id, so two of these must not be alive at once: the first to
// go would delete the other's files.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("rs-services-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// json::parse throws on a line that is cut short, so a torn record fails the calling test. A file
// that cannot be opened gives an empty list.
std::vector<json> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<json> out;
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

}  // namespace

TEST(EventLog, EachReportIsOneWholeLineOnDiskAtOnce) {
    TempDir dir;
    const fs::path file = dir.path / "events.jsonl";
    // The stream is a temporary and closes at the end of this statement, so the earlier line is on
    // disk before the log opens the file.
    std::ofstream(file) << R"({"client":"analytics","call":"Event","name":"earlier run"})"
                        << "\n";
    // A fixed clock makes whole records comparable. The fraction .25 has an exact binary form, so
    // the time reads back equal.
    auto log = std::make_shared<EventLog>(file.string(), [] { return 1766606400.25; });
    Services::Install(MakeLogAnalytics(log), MakeLogAttribution(log), MakeLogSocial(log));

    Services::Analytics().LevelStarted(3, Params::New().Set("level_type", "normal"));
    // Read back while the log is open: nothing waits in a buffer.
    ASSERT_EQ(Lines(file).size(), 2u);
    // One whole and one fractional type go in, to show below that 20.0 is not written as the
    // integer 20.
    Services::Analytics().LevelFailed(3, Params::New()
                                             .Set("level_type", "normal_level")
                                             .Set("phase_number", 2)
                                             .Set("phase_ball_amount", 20.0));
    Services::Analytics().Event("phase_passed", 4, std::nullopt);
    // 1 << 40 is 1099511627776, far beyond 32 bits, so a narrowing anywhere on the way to the file
    // would show.
    Services::Analytics().Transaction("gem", 4, 0, int64_t(1) << 40, "initial");
    Services::Attribution().Track("tok6");
    Services::Social().LogAppEvent("GameOver",
                                   SocialClient::EventParams{{SocialClient::LevelParameter, "3"}});
    Services::Clear();

    std::vector<json> lines = Lines(file);
    // The line written beforehand plus six reports.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]["name"], "earlier run");  // appended, never truncated
    EXPECT_EQ(lines[1], json::parse(R"({"client":"analytics","call":"LevelStarted","level":3,
                                        "params":{"level_type":"normal"},"time":1766606400.25})"));
    const json& failed = lines[2]["params"];
    EXPECT_TRUE(failed["phase_number"].is_number_integer());
    EXPECT_TRUE(failed["phase_ball_amount"].is_number_float());
    EXPECT_EQ(lines[3]["call"], "Event");
    EXPECT_EQ(lines[3]["name"], "phase_passed");
    // A report made with std::nullopt has no "params" key at all, rather than an empty or null
    // one.
    EXPECT_FALSE(lines[3].contains("params"));
    EXPECT_EQ(lines[4],
              json::parse(R"({"client":"analytics","call":"Transaction","type":"gem","level":4,"amount":0,
                                        "finalAmount":1099511627776,"source":"initial","time":1766606400.25})"));
    EXPECT_EQ(lines[5]["client"], "attribution");
    EXPECT_EQ(lines[5]["name"], "tok6");
    EXPECT_EQ(lines[6]["client"], "social");
    EXPECT_EQ(lines[6]["params"]["level"], "3");
}

TEST(EventLog, AFullDiskLeavesOnlyWholeLines) {
    TempDir dir;
    const fs::path file = dir.path / "events.jsonl";
    // The file may grow to 1000 bytes: the line that would cross it is cut off again.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
    // ignored, the write fails with an error the log can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        LogLines log;
        EventLog events(file.string(), [] { return 1.0; });
        // At some 60 bytes a record, 40 records come to well over 1000 bytes, so the limit is hit
        // partway and the later writes fail too.
        for (int i = 0; i < 40; ++i)
            events.Write("analytics", "Event", {{"name", "line " + std::to_string(i)}});
        // One message stands for the whole run of failures, not one for each lost record.
        EXPECT_EQ(log.lines.size(), 1u);
    }
    // The limit holds for the whole process, so it is lifted before later tests write files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // text.back() below is undefined on an empty string, so the test has to stop here if nothing
    // was written.
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), 1000u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NO_THROW(Lines(file));
}

TEST(EventLog, AnUnwritablePathIsLoggedOnceAndReportsAreDropped) {
    LogLines log;
    auto events = std::make_shared<EventLog>("/nonexistent-dir/events.jsonl");
    EXPECT_FALSE(events->Ok());
    // The clients are installed over a log that failed to open: reporting through them must still
    // be harmless.
    Services::Install(MakeLogAnalytics(events), nullptr, nullptr);
    for (int i = 0; i < 3; ++i) Services::Analytics().Event("x", 1, std::nullopt);
    Services::Clear();
    // The failed open and the three dropped reports share a single message.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("/nonexistent-dir/events.jsonl"), std::string::npos);
}

// A FIFO or folder named like the events file is refused at once: appending to a FIFO whose reader
// never reads would block the game.
TEST(EventLog, OnlyARegularFileIsAppendedTo) {
    TempDir dir;
    const std::string fifo = (dir.path / "fifo.jsonl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir.path / "folder.jsonl").string();
    fs::create_directories(folder);
    struct Case {
        const char* name;
        std::string path;
        bool reader;  // a reader that never reads holds the FIFO open
    };
    // The case with a reader matters because a non-blocking open for writing fails on a FIFO
    // without one but succeeds when one is there. Only a check of the file type then refuses it.
    for (const Case& c :
         {Case{"fifo", fifo, false}, Case{"fifo with reader", fifo, true}, Case{"folder", folder, false}}) {
        // O_NONBLOCK lets the reading end open at once; without it the call would wait for a
        // writer.
        int readerFd = c.reader ? ::open(c.path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        LogLines log;
        auto events = std::make_shared<EventLog>(c.path);
        EXPECT_FALSE(events->Ok()) << c.name;
        Services::Install(MakeLogAnalytics(events), nullptr, nullptr);
        // 5000 records of roughly 60 bytes make about 300 kB, more than the 64 KiB a Linux pipe
        // holds by default. If they were written to the unread FIFO, the loop would get stuck.
        for (int i = 0; i < 5000; ++i) Services::Analytics().Event("x", 1, std::nullopt);
        Services::Clear();
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find(c.path), std::string::npos) << log.lines[0];
        if (readerFd >= 0) ::close(readerFd);
    }
}

TEST(Services, AClientThatThrowsIsLoggedAndTheGameGoesOn) {
    struct Throwing : SocialClient {
        void Init() override { throw std::runtime_error("no network"); }
        void LogAppEvent(const std::string&, const std::optional<EventParams>&) override {}
    };
    Services::Install(nullptr, nullptr, std::make_shared<Throwing>());
    LogLines log;
    EXPECT_FALSE(Services::Report("social init", [] { Services::Social().Init(); }));
    // The same client is used again: one exception makes that single report return false and does
    // not shut the client off.
    EXPECT_TRUE(Services::Report("social event", [] { Services::Social().LogAppEvent("x", std::nullopt); }));
    Services::Clear();
    ASSERT_EQ(log.lines.size(), 1u);
    // The message is the label given to Report, then the exception's own text.
    EXPECT_EQ(log.lines[0], "social init: no network");
}

TEST(Params, SetChainsAndASecondSetReplacesInPlace) {
    // The second Set of "a" also changes its type, from integer to double, yet the entry keeps its
    // place ahead of "b".
    Params p = Params::New().Set("a", 1).Set("b", "x").Set("a", 2.5);
    ASSERT_EQ(p.Entries().size(), 2u);
    EXPECT_EQ(p.Entries()[0].first, "a");
    // std::get throws if the entry still held the integer, so this checks the type as well as the
    // value.
    EXPECT_EQ(std::get<double>(*p.Find("a")), 2.5);
    EXPECT_EQ(p.Find("c"), nullptr);
}

TEST(RemoteConfig, ValuesOfEachKindAndTheirFallbacks) {
    RemoteConfig rc;
    LogLines log;
    // The values probe the borders between kinds. 3.0 counts as the integer 3 but 11.5 does not,
    // and 5000000000 is too big for an int, so GetInt falls back while GetFloat gives 5e9. Text
    // such as "7" or "TRUE" is converted to a number or a boolean, but numbers and booleans are
    // not turned into text.
    rc.LoadText(R"({"movingCamera": true, "levelOrder": "1,2,B1", "sweeperSpeed": 11.5, "goal": 12,
                    "big": 5000000000, "whole": 3.0, "asText": "7", "flag": "TRUE", "nothing": null,
                    "list": [1, 2]})");
    struct Case {
        const char* key;
        std::string text;
        int integer;
        int boolean;  // 1 true, 0 false, -1 the default
        float number;
    };
    // Defaults used below: "dflt", -1, default, -2.
    const Case cases[] = {
        {"movingCamera", "dflt", -1, 1, -2},
        {"levelOrder", "1,2,B1", -1, -1, -2},
        {"sweeperSpeed", "dflt", -1, -1, 11.5f},
        {"goal", "dflt", 12, -1, 12},
        {"big", "dflt", -1, -1, 5e9f},
        {"whole", "dflt", 3, -1, 3},
        {"asText", "7", 7, -1, 7},
        {"flag", "TRUE", -1, 1, -2},
        {"nothing", "dflt", -1, -1, -2},
        {"list", "dflt", -1, -1, -2},
        {"missing", "dflt", -1, -1, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rc.Get(c.key, "dflt"), c.text) << c.key;
        EXPECT_EQ(rc.GetInt(c.key, -1), c.integer) << c.key;
        // With both defaults tried, a stored value cannot be mistaken for a fallback that happens
        // to be equal.
        for (bool dflt : {false, true})
            EXPECT_EQ(rc.GetBool(c.key, dflt), c.boolean < 0 ? dflt : c.boolean == 1) << c.key;
        EXPECT_FLOAT_EQ(rc.GetFloat(c.key, -2), c.number) << c.key;
    }
    // A value of the wrong kind is logged once per key and kind; a missing one never.
    const size_t lines = log.lines.size();
    // The table above has already asked for this key as an integer, so asking again must add no
    // line.
    rc.GetInt("levelOrder", 0);
    rc.GetInt("missing", 0);
    EXPECT_EQ(log.lines.size(), lines);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.find("'levelOrder'") != std::string::npos;
    }));
}

TEST(RemoteConfig, FileThenOverridesLaterWinning) {
    TempDir dir;
    const fs::path file = dir.path / "remote.json";
    std::ofstream(file) << R"({"rampEnding": false, "levelOrder": "1,2,3"})";
    RemoteConfig rc;
    // Overrides apply in order on top of the file: levelOrder goes from "1,2,3" to "4,5" to
    // "6,B1". Only the first '=' splits, so "note=a=b" gives the value "a=b".
    rc.Load(
        file.string(), true,
        {"rampEnding=true", "sweeperSpeed=9.5", "levelOrder=4,5", "levelOrder=6,B1", "note=a=b", "empty="});
    EXPECT_TRUE(rc.GetBool("rampEnding", false));
    EXPECT_FLOAT_EQ(rc.GetFloat("sweeperSpeed", 0), 9.5f);
    EXPECT_EQ(rc.Get("levelOrder", ""), "6,B1");
    EXPECT_EQ(rc.Get("note", ""), "a=b");
    EXPECT_EQ(rc.Get("empty", "dflt"), "");
    // The key is present but holds no number, so GetInt falls back to 4 although Get returns the
    // stored text.
    EXPECT_EQ(rc.GetInt("empty", 4), 4);
}

TEST(RemoteConfig, AMalformedOrMissingFileIsLoggedOnceAndIgnored) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* text;  // null: no such file
        // Decides only whether an absent file is worth a message: "missing" logs one line and
        // "missing-default" none. A file that exists but cannot be used is logged either way.
        bool required;
        size_t logLines;
        const char* says = "";
    };
    const Case cases[] = {
        {"broken", R"({"rampEnding": tru)", false, 1},
        {"array", "[1,2]", false, 1},
        {"empty", "", false, 1},
        {"missing", nullptr, true, 1},
        {"missing-default", nullptr, false, 0},
        {"dir", "", true, 1, "cannot be read"},
        {"dir-default", "", false, 1, "cannot be read"},
        {"fifo", "", false, 1, "not a regular file"},
        {"huge", "", false, 1, "larger than"},
    };
    for (const Case& c : cases) {
        // The case name is also the file name, and the branches below choose by it what to create
        // there.
        fs::path file = dir.path / c.name;
        if (std::string(c.name).rfind("dir", 0) == 0)
            fs::create_directories(file);
        else if (std::string(c.name) == "fifo")
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // no writer: a blocking open would hang here
        else if (std::string(c.name) == "huge") {
            // resize_file needs an existing file, so a small one is written first and then
            // stretched to 8 << 20 = 8388608 bytes.
            std::ofstream(file) << "{}";
            fs::resize_file(file, 8 << 20);  // sparse: larger than any values file, nothing written
        } else if (c.text)
            std::ofstream(file) << c.text;
        RemoteConfig rc;
        LogLines log;
        rc.Load(file.string(), c.required, {"goal=20"});
        // Stops the test on a wrong count, so lines[0] below is read only when it exists.
        ASSERT_EQ(log.lines.size(), c.logLines) << c.name;
        if (c.logLines) {
            EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
        }
        // The "broken" text names rampEnding before its syntax error, so this also shows that
        // nothing is kept from a file that fails to parse.
        EXPECT_FALSE(rc.Has("rampEnding")) << c.name;
        EXPECT_EQ(rc.GetInt("goal", 0), 20) << c.name;  // overrides still apply
    }
}

TEST(RemoteConfig, SplitOverride) {
    std::string k, v;
    EXPECT_TRUE(RemoteConfig::SplitOverride("a=1", &k, &v));
    EXPECT_EQ(k + "|" + v, "a|1");
    // An empty key is refused, and so is text without '=', as in the next check.
    EXPECT_FALSE(RemoteConfig::SplitOverride("=1", &k, &v));
    EXPECT_FALSE(RemoteConfig::SplitOverride("a", &k, &v));
}
