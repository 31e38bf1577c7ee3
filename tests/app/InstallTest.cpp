// Where the program finds its assets: beside itself in an installation (which can be moved), or in
// the folder `--assets` names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code = -1;
    std::string output;  // stdout and the log
};

Outcome Shell(const std::string& cmd) {
    Outcome r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("rs-install-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// A short headless game run from the root directory, so nothing is found through the working directory.
Outcome Game(const std::string& program, const std::string& flags, const fs::path& data) {
    return Shell("cd / && " + program + " --headless --frames 3 -v --data-dir " + data.string() + " " +
                 flags);
}

}  // namespace

TEST(Install, AnInstalledProgramFindsItsAssetsWhereverThePrefixIsMoved) {
    TempDir dir;
    const fs::path prefix = dir.path / "prefix";
    Outcome install = Shell(std::string(ROADSCOOP_CMAKE) + " --install " + ROADSCOOP_BUILD_DIR +
                            " --prefix " + prefix.string());
    ASSERT_EQ(install.code, 0) << install.output;
    ASSERT_TRUE(fs::exists(prefix / "bin/roadscoop"));
    ASSERT_TRUE(fs::exists(prefix / "share/roadscoop/assets/ui/diamond.svg"));

    const fs::path moved = dir.path / "elsewhere";
    fs::rename(prefix, moved);
    Outcome run = Game((moved / "bin/roadscoop").string(), "", dir.path / "data");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("assets: " + (moved / "share/roadscoop/assets").string()), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("no assets folder"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("placeholder"), std::string::npos) << run.output;
}

TEST(Install, TheAssetsFlagChoosesTheFolder) {
    TempDir dir;
    // A copy of the assets with one picture broken: the run must draw from the copy.
    const fs::path assets = dir.path / "assets";
    fs::copy(ROADSCOOP_ASSETS_DIR, assets, fs::copy_options::recursive);
    std::ofstream(assets / "ui/diamond.svg") << "<svg";
    Outcome run = Game(ROADSCOOP_BINARY, "--assets " + assets.string(), dir.path / "data");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("picture 'diamond' cannot be drawn"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("assets: "), std::string::npos) << run.output;  // no search

    Outcome missing =
        Game(ROADSCOOP_BINARY, "--assets " + (dir.path / "nowhere").string(), dir.path / "data");
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.output.find("--assets"), std::string::npos) << missing.output;
}
