#include <cstdio>

#include "app/AppOptions.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace app {

namespace {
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
    world.GetRandom().Seed(opt.seed);
    return RunLoop(world, opt);
}

int RunDemo(const AppOptions& opt) {
    engine::World world;
    world.GetRandom().Seed(opt.seed);
    return RunLoop(world, opt);
}

}  // namespace app
