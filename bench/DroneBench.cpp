// A stage with two drones dropping 200 balls onto the road in front of a scoop that drives through
// them: the cost of a physics step (every FixedUpdate, the Bullet step and the contacts) while the
// balls fall, bounce, settle and are pushed. Building the stage is outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ScoopRig.h"
#include "actors/Drone.h"
#include "core/GameManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "level/LevelContent.h"

namespace {

using engine::Vec3;

void BM_TwoDronesDrop200Balls(benchmark::State& state) {
    GameManager game;
    LevelContent::Register();
    LevelContent::AssignTemplates(game);
    GameManager::Instance = &game;
    game.goal = 55;  // 100 balls a drone
    game.level = 20;
    double stepUs = 0, worstUs = 0;
    long steps = 0;
    int dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::World world;
        ScoopRig rig(world, game, 30, 80);
        engine::Object* scoop = rig.scoop;
        engine::Rigidbody* rb = rig.body;
        engine::Object* stage = world.CreateObject("Stage");
        std::vector<Drone*> drones;
        for (float x : {-1.2f, 1.2f}) {
            engine::Object* d = world.CreateObject("Drone", stage);
            d->SetPosition({x, 3.5f, 8});
            Drone* drone = d->AddComponent<Drone>();
            drone->ballType = Ball::Type::Sphere;
            drone->rndBody = d;
            drones.push_back(drone);
        }
        world.Frame(1.f / 60);
        for (Drone* d : drones) d->StartBall();
        state.ResumeTiming();
        // Five seconds: the stream, the bouncing, the push; the scoop drives at 5.5 units a second.
        for (int f = 0; f < 300; ++f) {
            const long before = long(world.GetTime().stepCount);
            const auto t0 = std::chrono::steady_clock::now();
            rb->MovePosition(scoop->Position() + Vec3(0, 0, 5.5f / 60));
            world.Frame(1.f / 60);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            const long n = long(world.GetTime().stepCount) - before;
            if (n > 0) {
                stepUs += us;
                steps += n;
                worstUs = std::max(worstUs, us / double(n));
            }
        }
        dropped = 0;
        for (Drone* d : drones) dropped += d->poolIndex;
        game.sweeper = {};
    }
    GameManager::Instance = nullptr;
    state.counters["us_per_step"] = stepUs / double(std::max(1L, steps));
    state.counters["worst_us_per_step"] = worstUs;
    state.counters["balls"] = dropped;
}
BENCHMARK(BM_TwoDronesDrop200Balls)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
