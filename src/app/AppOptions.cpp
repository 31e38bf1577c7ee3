#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

namespace app {

void AddRunFlags(CLI::App& cli, AppOptions& opt) {
    cli.add_flag("--headless", opt.headless, "Run without a window (fixed frame time 1/60 s)");
    cli.add_option("--frames", opt.frames, "Run N frames, then quit cleanly")->check(CLI::NonNegativeNumber);
    cli.add_option("--seed", opt.seed, "Seed of the game's random generator");
    cli.add_option("--data-dir", opt.dataDir, "Directory for the save file and preferences");
    cli.add_option("--lang", opt.lang, "Language name (English, Turkish, ChineseSimplified, ...)");
    cli.add_option("--screenshot", opt.screenshot, "Write the last frame to this PNG (offscreen)");
    cli.add_flag("--autoplay", opt.autoplay, "Let the bot play");
    cli.add_flag("-v,--verbose", opt.verbose, "Log more");
}

}  // namespace app
