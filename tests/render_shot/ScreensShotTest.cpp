// Runs `roadscoop screens` and checks that every screen state it pictures is there and drawn, with
// no text spilling out of its box.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "engine/render/Png.h"

namespace fs = std::filesystem;

namespace {

// Runs `roadscoop screens` with `args`; its exit code (-1 when it did not exit), its output in `output`.
int RunScreens(const std::string& args, std::string& output) {
    // The binary's path is quoted here, while `args` goes to the shell as it stands, so a caller
    // quotes its own paths. Stderr joins stdout because the tests search both for messages.
    const std::string command = "'" + std::string(ROADSCOOP_BINARY) + "' screens " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::array<char, 512> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    // The pipe is read to its end before this call, which waits for the child. The result is a
    // wait status, not the exit code: an exit with 3 usually arrives as 768, and WEXITSTATUS turns
    // it back into 3.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ScreensShot, EveryLoopScreenStateIsPictured) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    // Clearing it first means a picture left by an earlier run cannot pass for a new one.
    const fs::path out = fs::temp_directory_path() / ("roadscoop_screens_" + std::to_string(::getpid()));
    fs::remove_all(out);
    std::string output;
    ASSERT_EQ(RunScreens("--lang Arabic --out '" + out.string() + "'", output), 0) << output;
    // Every label fits its box and every character has a font ("text: ..." lines say otherwise).
    EXPECT_EQ(output.find("text: "), std::string::npos) << output;
    // Each name is a picture's file name without ".png". The assertion on reading it ends the
    // whole test at the first one missing, whereas a picture with too few colours is reported and
    // the loop goes on.
    for (const char* name : {"UIGame-home",
                             "UIGame-vipgift",
                             "UIGame-start",
                             "UIGame-challenge",
                             "UIGame-game",
                             "UILevelComplete-offer",
                             "UILevelComplete-claimed",
                             "UILevelComplete-mission",
                             "UILevelComplete-skin",
                             "UIGameOver-free",
                             "UIGameOver-video",
                             "UIGameOver-challenge",
                             "UIGame-developer",
                             "UIGame-developer-levels",
                             "UIAd-loading",
                             "UIAd-failed",
                             "UIAndroidRate",
                             "UIAndroidRate-rated",
                             "UIUpdate",
                             "UIGDPR",
                             "UIGDPR-checked",
                             "UIStore-skins",
                             "UIStore-colors",
                             "UIStore-animals",
                             "UIStore-themes",
                             "UIStore-heroes",
                             "UIStore-balls",
                             "UIStore-draw",
                             "UIStore-won",
                             "UIStore-allowned",
                             "UIVip-sweepers",
                             "UIVip-levels",
                             "UIVip-themes",
                             "UIVip-effects",
                             "Happy-drive",
                             "Happy-claim",
                             "Happy-leave"}) {
        std::string why;
        engine::TexturePtr shot = engine::ReadPng((out / (std::string(name) + ".png")).string(), &why);
        ASSERT_TRUE(shot) << name << ": " << why;
        std::set<int> colours;
        // Every fourth pixel both ways is enough to count colours: a 600 by 1000 picture gives 150
        // * 250 = 37500 samples.
        for (int y = 0; y < shot->height; y += 4)
            for (int x = 0; x < shot->width; x += 4) {
                const uint8_t* c = shot->Pixel(x, y);
                // Five bits a channel are packed into one number, so (255, 128, 0) becomes 31 <<
                // 10 | 16 << 5 | 0 = 32256. Near shades such as 200 and 207 both become 25 and
                // count once, which keeps slight noise from passing as a drawn screen.
                colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
            }
        EXPECT_GT(colours.size(), 150u) << name << " looks blank";
    }
    fs::remove_all(out);
}

// A screen whose layout is missing is drawn bare, with one line saying so, and the pictures of the
// states that tap its parts are still made.
TEST(ScreensShot, AMissingLayoutIsDrawnBare) {
    const fs::path root = fs::temp_directory_path() / ("roadscoop_bare_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // The layout is deleted from a copy, so the assets beside the binary stay whole for other
    // tests. Without the recursive option the subfolders, Screens among them, would be left out.
    fs::copy(fs::canonical(fs::path(ROADSCOOP_BINARY).parent_path() / "assets"), root / "assets",
             fs::copy_options::recursive);
    // `remove` returns false when there was no such file, so a renamed layout stops the test here
    // instead of letting it run with nothing missing.
    ASSERT_TRUE(fs::remove(root / "assets" / "Screens" / "UIStore.json"));
    std::string output;
    ASSERT_EQ(
        RunScreens("--assets '" + (root / "assets").string() + "' --out '" + (root / "out").string() + "'",
                   output),
        0)
        << output;
    const std::string missing = "screen 'Screens/UIStore' is missing";
    const size_t first = output.find(missing);
    EXPECT_NE(first, std::string::npos) << output;
    // The search resumes one character after the first hit, so a repeat of the message fails. With
    // no hit at all, npos + 1 wraps to 0, the whole output is searched again and only the check
    // above fails.
    EXPECT_EQ(output.find(missing, first + 1), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(root / "out" / "UIStore-equipped.png"));
    fs::remove_all(root);
}
