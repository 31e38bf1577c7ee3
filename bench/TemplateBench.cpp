// Building a stage piece of 300 balls (mesh, sphere collider, rigid body each) from its data file, and
// the same tree copied from a live prototype; the removal is outside the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/EngineComponents.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace {

// Writes the stage as JSON text. The road comes first among the children, so each ball can begin
// with its own comma and the text stays valid even for zero balls.
std::string StageText(int balls) {
    std::string text = R"({"name": "Stage", "children": [{"name": "Road", "components": [
        {"type": "MeshRenderer", "mesh": "Plane"}, {"type": "BoxCollider", "size": [10, 0.2, 60]}]})";
    for (int i = 0; i < balls; ++i) {
        // Balls stand in rows of ten, x from -4.5 to 4.5 and one unit of z per row: ball 23 gets x
        // = 23 % 10 - 4.5 = -1.5 and z = 23 / 10 = 2.
        text += R"(, {"name": "Ball", "tag": "Ball", "position": [)" + std::to_string(i % 10 - 4.5) +
                ", 0.5, " + std::to_string(i / 10) + R"(], "components": [
            {"type": "MeshRenderer", "mesh": "Sphere", "castShadows": true, "material": {"color": "#FF8800"}},
            {"type": "SphereCollider", "radius": 0.5, "material": {"friction": 0.2, "bounciness": 0.1}},
            {"type": "Rigidbody", "mass": 0.5, "drag": 0.2, "constraints": ["RotationZ"]}]})";
    }
    return text + "]}";
}

// The text is made and handed to FromJson once, ahead of the loop, so the timing covers
// Instantiate alone.
void BM_StageFromDataFile(benchmark::State& state) {
    engine::RegisterEngineComponents();
    std::string error;
    engine::TemplatePtr t = engine::Template::FromJson("Stage", StageText(int(state.range(0))), &error);
    engine::World world;
    for (auto _ : state) {
        engine::Object* o = t->Instantiate(world);
        benchmark::DoNotOptimize(o);
        // Each copy is removed before the next is made, so the world doesn't fill up with stages
        // as the iterations go on.
        state.PauseTiming();
        world.DestroyImmediate(o);
        state.ResumeTiming();
    }
    state.counters["balls"] = double(state.range(0));
}
BENCHMARK(BM_StageFromDataFile)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_StageFromPrototype(benchmark::State& state) {
    engine::RegisterEngineComponents();
    std::string error;
    engine::World world;
    // The prototype is itself built from the same JSON, so both benchmarks produce the same tree.
    // It stays in the world for the whole run, as the template made from it copies a live object.
    engine::Object* proto =
        engine::Template::FromJson("Stage", StageText(int(state.range(0))), &error)->Instantiate(world);
    proto->SetActive(false);
    engine::TemplatePtr t = engine::Template::FromObject(proto);
    for (auto _ : state) {
        engine::Object* o = t->Instantiate(world);
        benchmark::DoNotOptimize(o);
        state.PauseTiming();
        world.DestroyImmediate(o);
        state.ResumeTiming();
    }
    state.counters["balls"] = double(state.range(0));
}
BENCHMARK(BM_StageFromPrototype)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
