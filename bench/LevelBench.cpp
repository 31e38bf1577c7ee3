// Building the next level while an ending plays: a normal level template copied, its scenery added,
// three stages of about 300 balls in all loaded, measured, named and coloured, the road coloured,
// then removed again (the removal is outside the timing). The floor copies the bare template.
#include <benchmark/benchmark.h>

#include "core/GameManager.h"
#include "engine/platform/Resources.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "level/LevelContent.h"

namespace {

struct Fixture {
    Fixture() {
        LevelContent::Register();
        LevelContent::AssignTemplates(game);
        game.level = 90;
        game.goal = 50;
        game.mission = nrbf::MakeMap();
        game.vip = std::make_shared<std::vector<bool>>(36, false);
        // Three stages of ~110 balls, saws between them, in the slots of a level past the grid.
        for (const char* path : {"Stages/90", "Stages/94", "Stages/98"})
            engine::Resources::RegisterTemplate(path, engine::Resources::LoadTemplate("Challenges/8"));
    }
    GameManager game;
};

void BM_LevelTemplateFloor(benchmark::State& state) {
    Fixture f;
    engine::World world;
    for (auto _ : state) {
        engine::Object* o = f.game.preLevel->Instantiate(world);
        benchmark::DoNotOptimize(o);
        state.PauseTiming();
        world.DestroyImmediate(o);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelTemplateFloor)->Unit(benchmark::kMillisecond);

void BM_AddLevelThreeStages(benchmark::State& state) {
    Fixture f;
    engine::World world;
    float balls = 0;
    for (auto _ : state) {
        engine::Object* o = f.game.preLevel->Instantiate(world);
        Level* l = o->GetComponent<Level>();
        l->stageIds = {90, 94, 98};
        l->Build(-1, &f.game, true);
        balls = l->totalBallCount;
        state.PauseTiming();
        world.DestroyImmediate(o);
        state.ResumeTiming();
    }
    state.counters["balls"] = balls;
}
BENCHMARK(BM_AddLevelThreeStages)->Unit(benchmark::kMillisecond);

}  // namespace
