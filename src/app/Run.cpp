#include <cstdio>

#include "app/AppOptions.h"
#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"

namespace app {

namespace {
// Applies the flags every run shares. A bad flag value gets a clear message and a safe fallback.
void ApplyCommonFlags(const AppOptions& opt, engine::World& world) {
    engine::SetLogVerbose(opt.verbose || !opt.headless);
    world.GetRandom().Seed(opt.seed);
    if (!opt.dataDir.empty()) engine::SetDataDirOverride(opt.dataDir);
    if (!opt.lang.empty()) {
        if (engine::Device::IsLanguageName(opt.lang))
            engine::Device::SetLanguageOverride(opt.lang);
        else
            engine::LogWarn("--lang '" + opt.lang + "' is not a known language name; using the device language (" +
                            engine::Device::Language() + ")");
    }
}

int RunLoop(engine::World& world, const AppOptions& opt) {
    const float dt = 1.f / 60.f;
    for (int64_t f = 0; opt.frames < 0 || f < opt.frames; ++f) {
        world.Frame(dt, false);
        if (world.QuitRequested()) break;
    }
    for (auto& fn : world.onQuit) fn();
    return 0;
}
}  // namespace

int RunGame(const AppOptions& opt) {
    engine::World world;
    ApplyCommonFlags(opt, world);
    world.CreateObject("GameSession")->AddComponent<GameSession>();
    return RunLoop(world, opt);
}

int RunDemo(const AppOptions& opt) {
    engine::World world;
    ApplyCommonFlags(opt, world);
    return RunLoop(world, opt);
}

}  // namespace app
