#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppOptions.h"
#include "app/Demo.h"
#include "app/OutsideServices.h"
#include "boot/Scenes.h"
#include "bot/Bot.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/LocalNotification.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Display.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Storage.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderScene.h"
#include "engine/scene/World.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"
#include "level/LevelPreview.h"
#include "screens/UIGame.h"

namespace app {

// Applies the flags every run shares. A bad flag value gets a clear message and a safe fallback.
void ApplyCommonFlags(const AppOptions& opt, engine::World& world) {
    engine::SetLogVerbose(opt.verbose || !opt.headless);
    world.GetRandom().Seed(opt.seed);
    if (!opt.dataDir.empty()) engine::SetDataDirOverride(opt.dataDir);
    if (!opt.assetsDir.empty()) engine::Resources::SetRoot(opt.assetsDir);
    if (!opt.lang.empty()) engine::Device::SetLanguageOverride(opt.lang);  // checked when parsed
}

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

// With -v, logs once how long the cold start took: up to the end of the first frame on which the
// home screen is up and takes a drag.
struct StartTimer {
    bool reported = false;
    void AfterFrame(const engine::World& world) {
        if (reported) return;
        const GameManager* gm = GameManager::Instance;
        const UIGame* home = gm ? gm->uiGame.Get() : nullptr;
        if (!home || home->type != UIGame::Type::Home || !gm->IsPlayable()) return;
        reported = true;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - processStart).count();
        engine::LogInfo("start: home screen interactive after " + std::to_string(ms) + " ms (frame " +
                        std::to_string(world.GetTime().frameCount) + ")");
    }
};

// Called after every frame of the game (the bot's screen taps, the finished-level count).
std::function<void(engine::World&)> afterFrame;

int RunHeadless(engine::World& world, const AppOptions& opt) {
    const float dt = 1.f / 60.f;
    StartTimer timer;
    for (int64_t f = 0; opt.frames < 0 || f < opt.frames; ++f) {
        world.Frame(dt, false);
        timer.AfterFrame(world);
        if (afterFrame) afterFrame(world);
        if (world.QuitRequested()) break;
    }
    for (auto& fn : world.onQuit) fn();
    return 0;
}

// With -v, windowed runs log what reaches the game from the window: its size when it changes (with
// the render size and the size the UI is laid out for), and each pointer press and release in render
// pixels.
struct WindowTrace {
    int windowW = 0, windowH = 0;
    void AfterFrame(engine::World& world) {
        if (engine::Display::WindowWidth() != windowW || engine::Display::WindowHeight() != windowH) {
            windowW = engine::Display::WindowWidth();
            windowH = engine::Display::WindowHeight();
            std::string line = "window " + Size(windowW, windowH) + ", render " +
                               Size(engine::Display::Width(), engine::Display::Height());
            if (auto* ui = world.FindSys<engine::UiSystem>())
                line += ", ui " + Size(ui->ScreenWidth(), ui->ScreenHeight());
            engine::LogInfo(line);
        }
        const engine::Input& in = world.GetInput();
        if (in.PointerDown() || in.PointerReleased()) {
            engine::Vec2 p = in.PointerPosition();
            engine::LogInfo(std::string("pointer ") + (in.PointerDown() ? "down" : "up") + " at " +
                            std::to_string(int(std::lround(p.x))) + "," +
                            std::to_string(int(std::lround(p.y))));
        }
    }
    static std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
};

bool HasDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// A window (or, for --screenshot, an offscreen picture) drawn by the GL renderer. Windowed frames run
// on real time, capped at the target frame rate; screenshot runs use the headless 1/60 s and draw
// only their last frame.
int RunPresented(engine::World& world, const AppOptions& opt) {
    const bool shot = !opt.screenshot.empty();
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (shot && (opt.headless || !HasDisplay()) && !driverChosen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Window::Options wo;
    wo.hidden = shot;
    std::string why = "no display";
    std::unique_ptr<engine::Window> window;
    if (shot || driverChosen || HasDisplay()) window = engine::Window::Create(wo, &why);
    if (window && !shot && !driverChosen &&
        (window->Driver() == "offscreen" || window->Driver() == "dummy")) {
        window.reset();
        why = "no display";
    }
    if (!window) {
        std::fprintf(stderr,
                     "roadscoop: cannot open a window (%s). Use --headless to run without a display.\n",
                     why.c_str());
        return 2;
    }
    auto& gl = world.Sys<engine::GlRenderer>();
    if (!gl.Ok()) {
        gl.ReleaseGpu();
        std::fprintf(stderr,
                     "roadscoop: OpenGL ES 3.0 is not usable here. Use --headless to run without it.\n");
        return 2;
    }
    // Windowed play is heard; pictures and headless runs stay silent (their sources run on timers).
    const bool heard = !shot && engine::Audio::OpenDevice();
    if (opt.msaa >= 0) gl.SetMsaaSamples(opt.msaa);
    engine::LogInfo("GL renderer: " + gl.GlRendererName() + ", msaa " + std::to_string(gl.MsaaSamples()));
    const int64_t frames = opt.frames >= 0 ? opt.frames : (shot ? 1 : -1);
    auto last = Clock::now();
    bool drewLast = false;
    WindowTrace trace;
    StartTimer timer;
    for (int64_t f = 0; frames < 0 || f < frames; ++f) {
        auto ev = window->PumpEvents(world.GetInput());
        if (ev.quit) break;
        if (ev.toggleStats) gl.SetStatsOverlay(!gl.StatsOverlay());
        auto now = Clock::now();
        float dt = f == 0 ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
        last = now;
        if (shot) {
            drewLast = f == frames - 1;
            world.Frame(1.f / 60.f, drewLast);
            if (afterFrame) afterFrame(world);
        } else {
            gl.SetOutputSize(window->DrawableWidth(), window->DrawableHeight());
            world.Frame(dt, true);
            window->Swap();
            if (opt.verbose) trace.AfterFrame(world);
            timer.AfterFrame(world);
            if (afterFrame) afterFrame(world);
            // A cap for displays faster than the target rate or without vsync.
            int fps = world.GetTime().targetFrameRate;
            if (fps > 0) std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / fps - 500));
        }
        if (world.QuitRequested()) break;
    }
    int rc = 0;
    if (shot) {
        if (!drewLast) gl.Draw();  // the world quit before the last frame: picture the state it ended in
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string err;
        if (!gl.ReadPixels(rgba, w, h) || !engine::WritePng(opt.screenshot, w, h, rgba.data(), &err)) {
            std::fprintf(stderr, "roadscoop: cannot write the screenshot '%s': %s\n", opt.screenshot.c_str(),
                         err.empty() ? "nothing was drawn" : err.c_str());
            rc = 1;
        }
    }
    for (auto& fn : world.onQuit) fn();
    gl.ReleaseGpu();  // before the window's context goes
    if (heard) engine::Audio::CloseDevice();
    return rc;
}

int RunLoop(engine::World& world, const AppOptions& opt) {
    if (opt.headless && opt.screenshot.empty()) {
        engine::SpriteAtlas::SetPicturesUnseen(true);  // nothing is drawn: the store's pictures stay blank
        world.Sys<engine::RenderScene>().SetTestEveryRenderer(false);  // only what is heard or read
        engine::Audio::SetUnheard(true);  // sounds keep their lengths, not their samples
        return RunHeadless(world, opt);
    }
    return RunPresented(world, opt);
}
}  // namespace

// The bot, a replay and the screen taps they need, and what a run reports at its end.
struct PlayState {
    Bot bot;
    ScreenTaps taps;
    Recording recording;
    size_t replayed = 0;
    Clock::time_point start = Clock::now();
};

void InstallPlay(engine::World& world, const AppOptions& opt, const std::shared_ptr<PlayState>& play) {
    const bool replay = !opt.replay.empty();
    if (!opt.autoplay && !replay && opt.record.empty() && opt.levels < 0) return;
    play->bot.holdsStill = opt.autoplayMode == "wait";
    if (!opt.record.empty()) {
        play->recording.seed = opt.seed;
        play->recording.now = opt.now;
        play->recording.remote = opt.remote;
    }
    if (opt.autoplay || replay || !opt.record.empty()) {
        engine::World* w = &world;
        const bool autoplay = opt.autoplay && !replay, record = !opt.record.empty();
        world.GetInput().SetScript(
            [play, w, autoplay, replay, record](uint64_t, engine::Input::PointerSample& s) {
                if (replay) {
                    const auto& frames = play->recording.frames;
                    const PointerFrame p =
                        play->replayed < frames.size() ? frames[play->replayed] : PointerFrame{};
                    ++play->replayed;
                    s.held = p.held;
                    s.pos = {p.x, p.y};
                } else if (autoplay) {
                    play->bot.Sample(*w, s);
                }
                if (record) play->recording.frames.push_back({s.held, s.pos.x, s.pos.y});
                return autoplay || replay;
            });
    }
    const int levels = opt.levels;
    const bool taps = opt.autoplay || replay;
    afterFrame = [play, levels, taps](engine::World& w) {
        if (taps) play->taps.AfterFrame(w);
        play->bot.declineContinue = play->taps.continuesThisLevel > 0;
        if (levels > 0 && play->taps.levelsCompleted + play->taps.levelsFailed >= levels) w.Quit();
    };
}

void ReportPlay(engine::World& world, const AppOptions& opt, PlayState& play) {
    if (!opt.record.empty()) {
        std::string error;
        if (!play.recording.Write(opt.record, &error))
            std::fprintf(stderr, "roadscoop: --record: %s\n", error.c_str());
    }
    if (!opt.record.empty() || !opt.replay.empty())
        std::printf("simulation hash %016llx\n", static_cast<unsigned long long>(SimulationHash(world)));
    if (opt.levels > 0) {
        const GameManager* gm = GameManager::Instance;
        const double wall = std::chrono::duration<double>(Clock::now() - play.start).count();
        std::printf(
            "{\"levelsCompleted\":%d,\"levelsFailed\":%d,\"level\":%d,\"score\":%d,\"simSeconds\":%.2f,"
            "\"wallSeconds\":%.2f,\"frames\":%llu}\n",
            play.taps.levelsCompleted, play.taps.levelsFailed, gm ? gm->level : 0, gm ? gm->score : 0,
            world.GetTime().time, wall, static_cast<unsigned long long>(world.GetTime().frameCount));
    }
    std::fflush(stdout);
}

// A data folder that cannot be written gets one warning at start; the many writes that fail after it
// (preferences, the save every 3 s, the device identifier, the events file kept there) stay quiet, and
// the game goes on.
void CheckDataDir() {
    // The first access says why the folder cannot be made; hold that back to say it once, here.
    std::vector<std::pair<engine::LogLevel, std::string>> held;
    engine::LogSink previous = engine::SetLogSink(
        [&held](engine::LogLevel level, const std::string& m) { held.emplace_back(level, m); });
    const std::string dir = engine::DataDir();
    std::string error;
    const std::string probe = dir + "/.write-test";
    const bool writable = engine::WriteFileAtomic(probe, {'o', 'k'}, &error);
    if (writable) std::remove(probe.c_str());
    engine::SetLogSink(previous);
    if (writable) {
        for (auto& [level, m] : held) engine::Log(level, m);
        return;
    }
    std::fprintf(stderr,
                 "warning: the data folder %s cannot be written (%s); the game goes on, but progress is not "
                 "saved\n",
                 dir.c_str(), error.c_str());
    engine::SetLogSink([inFolder = "events file " + dir + "/"](engine::LogLevel level, const std::string& m) {
        for (const char* quiet : {"storage: cannot create data directory", "prefs: ", "database: cannot save",
                                  "device identifier not kept", "progress cannot be saved"})
            if (m.rfind(quiet, 0) == 0) return;
        if (m.rfind(inFolder, 0) == 0) return;
        const char* prefix = level == engine::LogLevel::Info   ? ""
                             : level == engine::LogLevel::Warn ? "warning: "
                                                               : "error: ";
        std::fprintf(stderr, "%s%s\n", prefix, m.c_str());
    });
}

int RunGame(const AppOptions& given) {
    AppOptions opt = given;
    auto play = std::make_shared<PlayState>();
    if (!opt.replay.empty()) {
        std::string error;
        if (!Recording::Read(opt.replay, play->recording, &error)) {
            std::fprintf(stderr, "roadscoop: --replay: %s\n", error.c_str());
            return 2;
        }
        // The run is replayed as it was made: its seed, start time and remote values.
        opt.seed = play->recording.seed;
        opt.now = play->recording.now;
        opt.nowSeconds = opt.now.empty() ? std::nullopt : GameClock::ParseLocal(opt.now);
        opt.remote = play->recording.remote;
    }
    if (opt.nowSeconds) GameClock::StartAt(*opt.nowSeconds);
    engine::World world;
    ApplyCommonFlags(opt, world);
    // Without its assets the game has no levels to play (an unattended run would never end): refused
    // before the save is touched.
    const std::string root = engine::Resources::Root();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(root) / "config" / "game.json", ec)) {
        std::fprintf(stderr,
                     "roadscoop: %s holds no game assets (config/game.json is missing); choose the "
                     "assets folder with --assets DIR\n",
                     root.c_str());
        return 2;
    }
    CheckDataDir();
    StartOutsideServices(opt, world, !opt.headless && opt.screenshot.empty());
    if (opt.developer) Global::ForceDeveloper();
    LocalNotification::desktop = !opt.headless && opt.screenshot.empty();
    RegisterGameScenes(world);
    bool savedOnQuit = true;
    world.onQuit.push_back([&savedOnQuit] {
        if (GameManager* gm = GameManager::Instance) {
            savedOnQuit = gm->SaveDb();
            if (LocalNotification* n = gm->localNotification.Get()) n->Schedule();
        }
    });
    BuildBootScene(world);
    InstallPlay(world, opt, play);
    int rc = RunLoop(world, opt);
    afterFrame = nullptr;
    ReportPlay(world, opt, *play);
    StopOutsideServices();
    if (rc == 0 && opt.headless && !savedOnQuit) {
        std::fprintf(stderr, "roadscoop: the progress of this run could not be saved in %s\n",
                     engine::DataDir().c_str());
        rc = 1;
    }
    return rc;
}

int RunDemo(const AppOptions& opt) {
    engine::World world;
    ApplyCommonFlags(opt, world);
    BuildDemoScene(world);
    return RunLoop(world, opt);
}

int RunPreview(const AppOptions& opt, const std::string& path) {
    engine::World world;
    ApplyCommonFlags(opt, world);
    std::string error;
    if (!LevelPreview::Build(world, path, &error)) {
        std::fprintf(stderr, "roadscoop: preview: %s\n", error.c_str());
        return 1;
    }
    return RunLoop(world, opt);
}

}  // namespace app
