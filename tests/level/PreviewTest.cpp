// The designer's preview: one piece of content drawn offscreen, and a refused name.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Png.h"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell with stderr merged into the captured output. Returns the exit
// code, or -1 if the command could not be started or did not exit normally.
int Exec(const std::string& command, std::string* output) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 512> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) output->append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Preview, DrawsAPieceOnItsRoadAndRefusesUnknownNames) {
    const fs::path png = fs::temp_directory_path() / ("rs-preview-" + std::to_string(::getpid()) + ".png");
    std::string out;
    ASSERT_EQ(
        Exec(std::string("'") + ROADSCOOP_BINARY + "' preview Stages/12 --screenshot '" + png.string() + "'",
             &out),
        0)
        << out;
    std::string err;
    engine::TexturePtr pic = engine::ReadPng(png.string(), &err);
    ASSERT_TRUE(pic) << err;
    const int w = pic->width, h = pic->height;
    const std::vector<uint8_t>& rgba = pic->rgba;
    // Somewhere in the middle of the picture lies the road, in level 1's road colour.
    int road = 0;
    // Walks down the centre column through the middle third of the picture. Each pixel has four
    // bytes, so with a width of 100, row 50 starts its centre pixel at (5000 + 50) * 4 = 20200.
    for (int y = h / 3; y < h * 2 / 3; ++y) {
        const uint8_t* p = &rgba[size_t(y * w + w / 2) * 4];
        road += std::abs(p[0] - 65) < 40 && std::abs(p[1] - 135) < 50 && std::abs(p[2] - 71) < 40;
    }
    // At a height of 600 the loop sees 200 rows and needs more than 30 of them in the road colour,
    // which leaves room for balls and shading.
    EXPECT_GT(road, h / 20);
    // The picture must go before the second run, whose last check is that a refused name writes no
    // file.
    fs::remove(png);

    out.clear();
    EXPECT_EQ(
        Exec(std::string("'") + ROADSCOOP_BINARY + "' preview Stages/999 --screenshot '" + png.string() + "'",
             &out),
        1);
    EXPECT_NE(out.find("Stages/999"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
