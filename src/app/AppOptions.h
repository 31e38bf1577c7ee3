#pragma once
// Command-line options shared by the game and the demo, and the entry points that run them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}
namespace engine {
class World;
}

namespace app {

struct AppOptions {
    bool headless = false;
    int64_t frames = -1;  // run this many frames, then quit cleanly; < 0 runs until the window closes
    uint64_t seed = 1;
    std::string dataDir;
    std::string assetsDir;  // empty: found beside the program
    std::string lang;
    std::string screenshot;             // PNG written from the last frame
    std::string now;                    // local time the game starts at, "YYYY-MM-DDTHH:MM"
    std::optional<int64_t> nowSeconds;  // `now` as Unix seconds, once checked
    bool developer = false;
    int msaa = -1;  // multisampling samples per pixel; < 0: the renderer's default for the GL
    bool autoplay = false;
    // The bot's way with --autoplay[=MODE]: "play" steers for the balls; "wait" makes the starting
    // drag of each level and then holds the finger still, as a player who never steers.
    std::string autoplayMode;
    int levels = -1;     // quit after this many finished levels (completed or failed); < 0 never
    std::string record;  // write the run's pointer input (with seed and start time) here
    std::string replay;  // play a recorded run's pointer input back
    bool verbose = false;
    // Outside services: the events log, remote values and the ad simulator's outcome.
    std::string events;               // events log path; empty: events.jsonl in the data directory
    std::string remoteFile;           // remote values file; empty: remote.json in the data directory
    std::vector<std::string> remote;  // KEY=VALUE overrides, later wins
    std::string ads;                  // finished|skipped|failed|unavailable; empty: the mode's default
};

void AddRunFlags(CLI::App& cli, AppOptions& opt);
// Checks the values the flags' own parsing cannot; prints a short message and returns false when
// one is unusable.
bool CheckRunFlags(AppOptions& opt);

// Applies the flags every run shares (log, seed, data and assets folders, language).
void ApplyCommonFlags(const AppOptions& opt, engine::World& world);

// Each returns the process exit code.
int RunGame(const AppOptions& opt);
int RunDemo(const AppOptions& opt);
// One piece of level content on its road; exit 1 when `path` names nothing.
int RunPreview(const AppOptions& opt, const std::string& path);
// Pictures of the level loop's screens in their main states, one PNG each in `outDir`, drawn
// offscreen over a level; exit 1 when a picture cannot be made.
int RunScreens(const AppOptions& opt, const std::string& outDir, bool landscape = false);

}  // namespace app
