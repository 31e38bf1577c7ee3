/*
 * Declares the command-line flags of a run and checks their values. AddRunFlags binds each flag to
 * a field of AppOptions, and the parser fills the fields and applies the validators. CheckRunFlags
 * must run after parsing, since it derives further fields from the parsed text. A validator
 * accepts a value by returning an empty string and rejects it by returning the message to print.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>

#include "core/GameClock.h"

#include "engine/platform/Device.h"
#include "services/RemoteConfig.h"

namespace app {

// The parser keeps references to the fields of opt, so opt must stay alive and in place until
// parsing is done.
void AddRunFlags(CLI::App& cli, AppOptions& opt) {
    cli.add_flag("--headless", opt.headless, "Run without a window (fixed frame time 1/60 s)");
    cli.add_option("--frames", opt.frames, "Run N frames, then quit cleanly (saving)")
        ->check(CLI::Validator(
            [](std::string& v) {
                // The whole text must be one number: the end pointer rejects 12x, the error code
                // rejects empty or overflowing text, and the sign test rejects -5. The default of
                // -1, no limit, is therefore reached only by leaving the flag out.
                int64_t n = 0;
                auto r = std::from_chars(v.data(), v.data() + v.size(), n);
                return r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0
                           ? std::string("must be a whole number from 0 to 9223372036854775807")
                           : std::string();
            },
            "N >= 0", "frames"));
    cli.add_option("--seed", opt.seed, "Seed of the game's random generator (any unsigned 64-bit value)")
        ->check(CLI::Validator(
            [](std::string& v) {
                // Parsing as unsigned rejects a minus sign, so -1 is an error instead of wrapping
                // round to the largest seed.
                uint64_t seed = 0;
                auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
                return r.ec != std::errc() || r.ptr != v.data() + v.size()
                           ? std::string("must be a whole number from 0 to 18446744073709551615")
                           : std::string();
            },
            "SEED", "seed"));
    // Taken as given: unlike the assets folder, the directory is not required to exist at this
    // point.
    cli.add_option("--data-dir", opt.dataDir, "Directory for the save file and preferences");
    cli.add_option("--assets", opt.assetsDir,
                   "Assets folder (default: beside the program, or where it is installed)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--lang", opt.lang, "Language name (English, Turkish, ChineseSimplified, ...)")
        ->check(CLI::Validator(
            [](std::string& v) {
                return engine::Device::IsLanguageName(v) ? std::string()
                                                         : "'" + v +
                                                               "' is not a language name (such as English, "
                                                               "German, ChineseSimplified)";
            },
            "NAME"));
    cli.add_option("--screenshot", opt.screenshot, "Write the last frame to this PNG (offscreen)");
    // Stored as plain text here; CheckRunFlags turns it into seconds.
    cli.add_option("--now", opt.now,
                   "Local time the game starts at, YYYY-MM-DDTHH:MM (it runs on from there)");
    cli.add_flag("--developer", opt.developer, "Developer mode (developer log and controls)");
    // The default of -1 lies outside the accepted range, so a flag left out can be told from an
    // explicit 0.
    cli.add_option("--msaa", opt.msaa,
                   "Multisample anti-aliasing: samples per pixel, 0 for none (default: 4 on a hardware GL, "
                   "none on a software one)")
        ->check(CLI::Range(0, 16));
    // The braces give the value of the bare flag: --autoplay stores play, --autoplay=wait stores
    // wait, and without the flag the text stays empty.
    cli.add_flag("--autoplay{play}", opt.autoplayMode,
                 "Let the bot play; --autoplay=wait only starts each level and never steers")
        ->check(CLI::IsMember({"play", "wait"}))
        ->option_text("[=play|wait]");
    cli.add_option("--levels", opt.levels, "Quit after N finished levels and print a JSON summary of the run")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--record", opt.record, "Write the run's pointer input, seed and start time to FILE");
    cli.add_option("--replay", opt.replay, "Play back the pointer input of a recorded run")
        ->check(CLI::ExistingFile);
    cli.add_flag("-v,--verbose", opt.verbose, "Log more");
    cli.add_option("--events", opt.events,
                   "Append the outside clients' reports to FILE (default events.jsonl "
                   "in the data directory)");
    cli.add_option("--remote-file", opt.remoteFile,
                   "Read remote values from this JSON file (default remote.json "
                   "in the data directory)");
    // The validator splits the text only to test its form. The unsplit strings are collected in
    // the order given, which is what lets a later one win.
    cli.add_option("--remote", opt.remote, "Set a remote value, KEY=VALUE (repeatable; later wins)")
        ->check(CLI::Validator(
            [](std::string& v) {
                std::string key, value;
                return RemoteConfig::SplitOverride(v, &key, &value) ? std::string()
                                                                    : "'" + v + "' is not KEY=VALUE";
            },
            "KEY=VALUE"));
    cli.add_option("--ads", opt.ads,
                   "Outcome of every rewarded video (default: the video overlay in a window, "
                   "finished headless)")
        ->check(CLI::IsMember({"finished", "skipped", "failed", "unavailable"}));
}

bool CheckRunFlags(AppOptions& opt) {
    // Either mode turns the bot on; which one it is stays in autoplayMode.
    opt.autoplay = !opt.autoplayMode.empty();
    if (!opt.now.empty()) {
        // Text that does not parse, such as tomorrow, leaves nowSeconds empty and ends the check
        // with false. Without --now it is not touched, so an empty value then means that no start
        // time was asked for.
        opt.nowSeconds = GameClock::ParseLocal(opt.now);
        if (!opt.nowSeconds) {
            std::fprintf(stderr,
                         "roadscoop: --now '%s' is not a date and time of the form YYYY-MM-DDTHH:MM\n",
                         opt.now.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace app
