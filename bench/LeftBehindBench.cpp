// A long stage: a scoop drives through 100 balls laid ahead of it while 0, 400 or 1600 balls lie on
// the road behind it, out of sight. The cost of a physics step (every FixedUpdate, the Bullet step and
// the contacts) should follow the balls near the scoop, not how many the stage holds: those left
// behind wait outside the simulation. Building the stage is outside the timing; us_per_step is the
// whole frame's cost per physics step, physics_us_per_step the physics system's step alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ScoopRig.h"
#include "actors/Ball.h"
#include "core/GameManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "level/LevelContent.h"

namespace {

using engine::Vec3;

constexpr float kSpeed = 5.5f;  // the scoop's speed, units a second
constexpr int kAhead = 100;

using Clock = std::chrono::steady_clock;

// Two systems on either side of the physics system's step (order 0) time that step alone.
struct StepStart final : engine::System {
    Clock::time_point at;
    int Order() const override { return -1; }
    void FixedStep(float) override { at = Clock::now(); }
};
struct StepEnd final : engine::System {
    const StepStart* start = nullptr;
    double us = 0;
    int Order() const override { return 1; }
    void FixedStep(float) override {
        us += std::chrono::duration<double, std::micro>(Clock::now() - start->at).count();
    }
};

void BM_StepWithBallsLeftBehind(benchmark::State& state) {
    const int behind = int(state.range(0));
    GameManager game;
    LevelContent::Register();
    LevelContent::AssignTemplates(game);
    GameManager::Instance = &game;
    double frameUs = 0, physicsUs = 0;
    long steps = 0;
    int simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::World world;
        world.Sys<engine::PhysicsWorld>();
        world.Sys<StepEnd>().start = &world.Sys<StepStart>();
        ScoopRig rig(world, game, -100, 300);
        engine::Object* scoop = rig.scoop;
        engine::Object* stage = world.CreateObject("Stage");
        // Ahead, in rows across the road; behind, further back than the view reaches, as many rows
        // as it takes, 0.45 apart.
        for (int i = 0; i < kAhead; ++i)
            game.preBall->Instantiate(world, stage,
                                      {-2.f + 0.45f * float(i % 10), 0.18f, 3.f + 0.45f * float(i / 10)},
                                      engine::Quat(1, 0, 0, 0));
        for (int i = 0; i < behind; ++i)
            game.preBall->Instantiate(world, stage,
                                      {-2.f + 0.45f * float(i % 10), 0.18f, -12.f - 0.45f * float(i / 10)},
                                      engine::Quat(1, 0, 0, 0));
        // The balls behind were seen as the scoop passed them: their per-frame work runs.
        for (engine::Object* o : stage->Children())
            if (Ball* b = o->GetComponent<Ball>()) b->SetEnabled(true);
        for (int f = 0; f < 30; ++f) world.Frame(1.f / 60);
        world.Sys<StepEnd>().us = 0;
        state.ResumeTiming();
        // Four seconds through the balls ahead.
        for (int f = 0; f < 240; ++f) {
            const long before = long(world.GetTime().stepCount);
            const auto t0 = Clock::now();
            rig.body->MovePosition(scoop->Position() + Vec3(0, 0, kSpeed / 60));
            world.Frame(1.f / 60);
            rig.Follow();
            frameUs += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            steps += long(world.GetTime().stepCount) - before;
        }
        physicsUs += world.Sys<StepEnd>().us;
        simulated = world.Sys<engine::PhysicsWorld>().GetStats().rigidBodies;
        game.sweeper = {};
    }
    GameManager::Instance = nullptr;
    // The whole frame (every component and system) and the physics system's step alone, per step.
    state.counters["us_per_step"] = frameUs / double(std::max(1L, steps));
    state.counters["physics_us_per_step"] = physicsUs / double(std::max(1L, steps));
    state.counters["bodies_simulated"] = simulated;
}
BENCHMARK(BM_StepWithBallsLeftBehind)
    ->Arg(0)
    ->Arg(400)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
