// Runs the built program to draw the demo offscreen (SDL's offscreen driver over EGL; Mesa's llvmpipe
// on a machine without a GPU) and checks the picture it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/render/Png.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

Outcome Exec(const std::string& command) {
    Outcome r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

struct Rgb {
    int r, g, b;
};

Rgb At(const engine::Texture& t, int x, int y) {
    const uint8_t* p = const_cast<engine::Texture&>(t).Pixel(x, y);
    return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Str(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

TEST(DemoShot, PicturesTheDemoScene) {
    fs::path out = fs::temp_directory_path() / "roadscoop_demo_shot.png";
    fs::remove(out);
    Outcome run =
        Exec(Quote(ROADSCOOP_BINARY) + " demo --screenshot " + Quote(out.string()) + " --frames 120");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string why;
    engine::TexturePtr shot = engine::ReadPng(out.string(), &why);
    ASSERT_TRUE(shot) << why;
    // The render size: 600 wide, the height of the default portrait window's shape.
    EXPECT_EQ(shot->width, 600);
    EXPECT_EQ(shot->height, 1067);

    // Neither blank nor uniform.
    std::set<int> colours;
    for (int y = 0; y < shot->height; y += 3)
        for (int x = 0; x < shot->width; x += 3) {
            Rgb c = At(*shot, x, y);
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    EXPECT_GT(colours.size(), 200u);

    // Sky (the camera's background, which the fog fades into) at the top corners.
    const Rgb sky{125, 206, 255};
    EXPECT_TRUE(Near(At(*shot, 4, 4), sky, 2)) << Str(At(*shot, 4, 4));
    EXPECT_TRUE(Near(At(*shot, shot->width - 5, 4), sky, 2)) << Str(At(*shot, shot->width - 5, 4));
    // The road, lit from above, across the lower middle behind the pusher.
    const Rgb road{86, 103, 159};
    for (int x : {150, 300, 450}) {
        Rgb c = At(*shot, x, shot->height - 27);
        EXPECT_TRUE(Near(c, road, 20)) << "x " << x << ": " << Str(c);
    }
    // The balls' colours show up ahead of the pusher: strong red, yellow and blue pixels.
    int red = 0, yellow = 0, blue = 0;
    for (int y = shot->height / 3; y < shot->height * 3 / 4; ++y)
        for (int x = 150; x < 450; ++x) {
            Rgb c = At(*shot, x, y);
            red += c.r > 200 && c.g < 110 && c.b < 110;
            yellow += c.r > 220 && c.g > 190 && c.b < 80;
            blue += c.b > 200 && c.r < 100 && c.g < 190;
        }
    EXPECT_GT(red, 200);
    EXPECT_GT(yellow, 200);
    EXPECT_GT(blue, 200);
    fs::remove(out);
}

TEST(DemoShot, MultisamplingCanBeForcedEitherWay) {
    fs::path out = fs::temp_directory_path() / "roadscoop_msaa_shot.png";
    for (const char* samples : {"0", "4"}) {
        Outcome run = Exec(Quote(ROADSCOOP_BINARY) + " demo --headless -v --frames 2 --msaa " + samples +
                           " --screenshot " + Quote(out.string()));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("msaa ") + samples), std::string::npos) << run.output;
    }
    Outcome bad = Exec(Quote(ROADSCOOP_BINARY) + " demo --headless --frames 1 --msaa many");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.output.find("--msaa"), std::string::npos) << bad.output;
    fs::remove(out);
}

TEST(DemoShot, ProblemsEndWithAClearMessage) {
    // No display for a window: the message names --headless and the exit code is not 0.
    Outcome noDisplay = Exec("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                             Quote(ROADSCOOP_BINARY) + " demo --frames 1");
    EXPECT_NE(noDisplay.exitCode, 0);
    EXPECT_NE(noDisplay.output.find("--headless"), std::string::npos) << noDisplay.output;

    // A picture that cannot be written.
    fs::path bad = fs::temp_directory_path() / "roadscoop-no-such-dir" / "shot.png";
    Outcome unwritable =
        Exec(Quote(ROADSCOOP_BINARY) + " demo --headless --frames 2 --screenshot " + Quote(bad.string()));
    EXPECT_EQ(unwritable.exitCode, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("cannot write the screenshot"), std::string::npos) << unwritable.output;

    // Headless without a picture never touches the video system, display or not.
    Outcome headless = Exec("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none " +
                            Quote(ROADSCOOP_BINARY) + " demo --headless --frames 5");
    EXPECT_EQ(headless.exitCode, 0) << headless.output;
}
