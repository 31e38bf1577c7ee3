// The program in a real X11 window on a private Xvfb server (Mesa's software GL): the window's size
// and picture, resizing, the mouse in render pixels, closing as a window manager asks, and the exit.
// Skipped where Xvfb is not installed. Every wait has a deadline; the server and the program are
// killed when a test ends, whatever happened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "window_xvfb/Process.h"
#include "window_xvfb/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace xvfbtest;

constexpr double kRunSeconds = 120;  // the longest any run may take, even on a slow, busy machine

std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    size_t start = text.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end - start + 1);
}

bool IsCountLine(const std::string& line) {
    int n = -1, of = -1;
    return std::sscanf(line.c_str(), "counted %d/%d", &n, &of) == 2 && of == 50 && n >= 0 && n <= 50;
}

// The demo's sky, the camera's background colour.
bool IsSky(uint32_t c) {
    int r = int(c >> 16), g = int(c >> 8 & 0xff), b = int(c & 0xff);
    return std::abs(r - 125) < 40 && std::abs(g - 206) < 40 && std::abs(b - 255) < 40;
}

bool IsBlack(uint32_t c) {
    return (c >> 16) < 24 && (c >> 8 & 0xff) < 24 && (c & 0xff) < 24;
}

class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (FindOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
        if (!HaveXlib()) GTEST_SKIP() << "built without Xlib";
        std::string why;
        ASSERT_TRUE(server_.Start(1280, 1024, &why)) << why;
        ASSERT_TRUE(x_.Connect(server_.Display(), &why)) << why;
        dir_ = fs::temp_directory_path() / ("roadscoop_xvfb_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        app_.Stop();
        x_.Disconnect();
        server_.Stop();
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Starts the program in a window on the private server (as on a desktop: no driver chosen).
    void Launch(std::vector<std::string> args) {
        args.insert(args.begin(), ROADSCOOP_BINARY);
        std::string why;
        ASSERT_TRUE(app_.Start(
            args, {{"DISPLAY", server_.Display()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, Out(),
            Err(), &why))
            << why;
    }
    std::string Out() const { return (dir_ / "stdout.txt").string(); }
    std::string Err() const { return (dir_ / "stderr.txt").string(); }
    std::string Log() const { return ReadFile(Err()); }

    // Polls `done` every 50 ms until it holds, the program ends or `seconds` pass.
    bool WaitUntil(const std::function<bool()>& done, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (done()) return true;
            if (!app_.Running() || std::chrono::steady_clock::now() >= deadline) return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The program's window once it shows the scene.
    unsigned long WindowWithPicture(Picture& shot) {
        unsigned long win = 0;
        if (!WaitUntil([&] { return (win = x_.FindWindow("Roadscoop", 0)) != 0; }, 60)) return 0;
        WaitUntil(
            [&] {
                shot = x_.Grab(win);
                return shot.width > 0 && shot.DistinctColours() > 150;
            },
            60);
        return win;
    }
    void ExpectCleanExit(double seconds) {
        std::optional<int> rc = app_.WaitFor(seconds);
        ASSERT_TRUE(rc) << "still running after " << seconds << " s\n" << Log();
        EXPECT_EQ(*rc, 0) << Log();
        std::string out = ReadFile(Out());
        EXPECT_TRUE(IsCountLine(LastLine(out))) << "stdout:\n" << out << "\nstderr:\n" << Log();
    }

    XvfbServer server_;
    XClient x_;
    Process app_;
    fs::path dir_;
};

TEST_F(RealWindow, DemoOpensAPortraitWindowDrawsTheSceneAndEndsWithTheCount) {
    Launch({"demo", "--frames", "200"});
    Picture shot;
    unsigned long win = WindowWithPicture(shot);
    ASSERT_NE(win, 0u) << "no window titled Roadscoop\n" << Log();
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
    EXPECT_GT(shot.DistinctColours(), 150u) << "the window stayed blank or flat";
    if (shot.width > 0) {
        EXPECT_TRUE(IsSky(shot.At(shot.width / 2, 4))) << std::hex << shot.At(shot.width / 2, 4);
    }
    ExpectCleanExit(kRunSeconds);
}

TEST_F(RealWindow, ResizedWindowIsFilledMousePressesArriveInRenderPixelsAndCloseQuitsCleanly) {
    Launch({"demo", "-v"});
    Picture shot;
    unsigned long win = WindowWithPicture(shot);
    ASSERT_NE(win, 0u) << "no window titled Roadscoop\n" << Log();

    // Landscape: the render size keeps its width and follows the window's shape, the UI is laid out
    // again for it, and the picture fills the whole window, corners included.
    x_.Resize(win, 960, 540);
    const std::string resized = "window 960x540, render 600x338, ui 600x338";
    EXPECT_TRUE(WaitUntil([&] { return Log().find(resized) != std::string::npos; }, 30)) << Log();
    auto filled = [&] {
        shot = x_.Grab(win);
        if (shot.width != 960 || shot.height != 540) return false;
        for (int y : {3, 536})
            for (int x : {3, 956})
                if (IsBlack(shot.At(x, y))) return false;
        return IsSky(shot.At(480, 4));
    };
    EXPECT_TRUE(WaitUntil(filled, 30))
        << "corner or top pixel wrong in a " << shot.width << "x" << shot.height << " grab";

    // A drag from the middle to three quarters across: 960 x 540 window pixels are 600 x 338 render
    // pixels.
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
    x_.MouseMove(win, 480, 270);
    pause();
    x_.MouseButton(win, 480, 270, true);
    pause();
    x_.MouseMove(win, 720, 270);
    pause();
    x_.MouseButton(win, 720, 270, false);
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::string log = Log();
            return log.find("pointer down at 300,169") != std::string::npos &&
                   log.find("pointer up at 450,169") != std::string::npos;
        },
        30))
        << Log();

    // The close button's request: the quit hooks run and the count is the last line.
    x_.RequestClose(win);
    ExpectCleanExit(30);
}

TEST_F(RealWindow, GameRunsInAWindowAndExitsCleanly) {
    Launch({"--frames", "60", "--data-dir", (dir_ / "data").string()});
    Picture shot;
    EXPECT_NE(WindowWithPicture(shot), 0u) << Log();
    std::optional<int> rc = app_.WaitFor(kRunSeconds);
    ASSERT_TRUE(rc) << Log();
    EXPECT_EQ(*rc, 0) << Log();
}

}  // namespace
