// The outside services as the program sets them up from its flags.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

// The code stays -1 unless the program exits normally, so a run ended by a signal cannot pass for
// a success.
struct Outcome {
    int code = -1;
    std::string log;  // stdout and stderr
};

// The pipe carries only stdout, so stderr is joined to it in the shell. The output is read to its
// end before pclose, which then waits for the program and gives its status.
Outcome Exec(const std::string& args) {
    Outcome r;
    FILE* p = popen((std::string(ROADSCOOP_BINARY) + " " + args + " 2>&1").c_str(), "r");
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.log.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Each test gets an empty data directory and removes it afterwards, so no run sees the events or
// settings of another test.
struct OutsideServices : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("rs-outside-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Flags() const { return "--headless --frames 3 --data-dir " + dir.string(); }
};

}  // namespace

TEST_F(OutsideServices, TheEventsLogLivesInTheDataDirectoryUnlessAFileIsNamed) {
    Outcome r = Exec(Flags());
    ASSERT_EQ(r.code, 0) << r.log;
    EXPECT_TRUE(fs::exists(dir / "events.jsonl"));
    fs::path named = dir / "named.jsonl";
    // The directory still holds the first run's events.jsonl, so only the named file can show what
    // this flag did.
    r = Exec(Flags() + " --events " + named.string());
    ASSERT_EQ(r.code, 0) << r.log;
    EXPECT_TRUE(fs::exists(named));
}

TEST_F(OutsideServices, ReportsCarryTheTimeTheGameSees) {
    fs::path events = dir / "e.jsonl";
    Outcome r = Exec("--headless --frames 30 --data-dir " + dir.string() +
                     " --now 2030-01-02T10:00 --events " + events.string());
    ASSERT_EQ(r.code, 0) << r.log;
    std::ifstream in(events);
    bool initial = false;
    for (std::string line; std::getline(in, line);) {
        // A line that is not valid JSON throws here and fails the test, so each line must be a
        // complete record.
        nlohmann::json j = nlohmann::json::parse(line);
        // 2030-01-02 10:00 in any time zone lies within a day of 2030-01-02 00:00 UTC.
        EXPECT_NEAR(j["time"].get<double>(), 1893542400.0 + 10 * 3600, 86400.0) << line;
        if (j["call"] == "Transaction" && j["source"] == "initial") initial = true;
    }
    // Also guards the loop above: an empty or absent log would pass its checks without reading a
    // line.
    EXPECT_TRUE(initial);
}

TEST_F(OutsideServices, UnusableFilesGetOneLogLineAndTheGameGoesOn) {
    // The parent folder is never made, so the events file cannot be opened.
    const std::string badEvents = (dir / "no-such-dir" / "events.jsonl").string();
    const std::string missingRemote = (dir / "missing.json").string();
    const std::string brokenRemote = (dir / "broken.json").string();
    // Cut off in the middle of a value, so the file can be read but not parsed.
    std::ofstream(brokenRemote) << "{\"movingCamera\": tr";
    Outcome r = Exec(Flags() + " --events " + badEvents + " --remote-file " + missingRemote);
    EXPECT_EQ(r.code, 0) << r.log;
    // The message is recognised by the path in it, so exactly one match means it was reported, and
    // only once.
    EXPECT_EQ(Count(r.log, badEvents), 1u) << r.log;
    EXPECT_EQ(Count(r.log, missingRemote), 1u) << r.log;
    r = Exec(Flags() + " --remote-file " + brokenRemote + " --remote movingCamera=false");
    EXPECT_EQ(r.code, 0) << r.log;
    EXPECT_EQ(Count(r.log, brokenRemote), 1u) << r.log;
    // The default remote file may be absent without a word.
    r = Exec(Flags());
    EXPECT_EQ(Count(r.log, "remote.json"), 0u) << r.log;
}
