#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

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
    fs::path path = fs::temp_directory_path() / ("rs-session-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(Session, AHeadlessRunKeepsTheProgressItFoundAndSavesOnQuit) {
    TempDir dir;
    std::string d = dir.path.string();
    int rc = -1;
    RunApp("--headless --frames 5 --data-dir " + d, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(fs::exists(dir.path / "game.save"));  // a first start writes the file at once
    RunApp("save check " + d + "/game.save", &rc);
    EXPECT_EQ(rc, 0);

    // A player with progress: the next run must load it and write it back unchanged.
    auto j = nlohmann::ordered_json::parse(RunApp("save dump " + d + "/game.save"));
    j["level"] = 17;
    j["score"] = 4321;
    std::ofstream(dir.path / "edit.json") << j.dump();
    RunApp("save write " + d + "/edit.json " + d + "/game.save", &rc);
    ASSERT_EQ(rc, 0);
    RunApp("--headless --frames 400 --data-dir " + d, &rc);  // several periodic saves, then the one on quit
    ASSERT_EQ(rc, 0);
    auto after = nlohmann::ordered_json::parse(RunApp("save dump " + d + "/game.save"));
    EXPECT_EQ(after["level"], 17);
    EXPECT_EQ(after["score"], 4321);
    EXPECT_TRUE(fs::exists(dir.path / "game.save.bak"));
}

TEST(Session, ABadFlagGetsAClearMessage) {
    int rc = 0;
    TempDir dir;
    const std::string d = " --headless --frames 2 --data-dir " + dir.path.string();
    // Refused before anything starts, with exit code 2: nothing is written to the data directory.
    for (const char* flags : {"--frames banana", "--lang ../../etc", "--lang Klingon", "--ads maybe",
                              "--remote =1", "--remote noequals"}) {
        std::string out = RunApp(std::string(flags) + d, &rc);
        EXPECT_EQ(rc, 2) << flags << "\n" << out;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(Session, ThePlayableRoadWaitsForADragAndStartsOver) {
    TempDir dir;
    std::string d = " --data-dir " + dir.path.string();
    // Without a finger the scoop waits; with the bot's drags it runs, counts and starts over.
    std::string idle = RunApp("--headless --frames 1200 -v" + d, nullptr, true);
    EXPECT_EQ(idle.find("starting over"), std::string::npos);
    std::string played = RunApp("--headless --autoplay --frames 1200 -v" + d, nullptr, true);
    EXPECT_NE(played.find("demo: counted"), std::string::npos) << played;
    EXPECT_NE(played.find("starting over"), std::string::npos);
}
