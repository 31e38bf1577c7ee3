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

TEST(ScreensShot, EveryLoopScreenStateIsPictured) {
    const fs::path out = fs::temp_directory_path() / ("roadscoop_screens_" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string command =
        "'" + std::string(ROADSCOOP_BINARY) + "' screens --lang Arabic --out '" + out.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    std::array<char, 512> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // Every label fits its box and every character has a font ("text: ..." lines say otherwise).
    EXPECT_EQ(output.find("text: "), std::string::npos) << output;
    for (const char* name : {"UIGame-home",
                             "UIGame-vipgift",
                             "UIGame-start",
                             "UIGame-challenge",
                             "UIGame-game",
                             "UILevelComplete-offer",
                             "UILevelComplete-claimed",
                             "UILevelComplete-mission",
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
        for (int y = 0; y < shot->height; y += 4)
            for (int x = 0; x < shot->width; x += 4) {
                const uint8_t* c = shot->Pixel(x, y);
                colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
            }
        EXPECT_GT(colours.size(), 150u) << name << " looks blank";
    }
    fs::remove_all(out);
}
