// Where 80 points stand on a curved road of 45 control points, asked every frame as the bot asks
// about the balls ahead: half of them at rest, half carried along a little each frame. Searched
// afresh (0) or through the remembered answers (1). Run:
//     roadscoop_bench --benchmark_filter=CurvedRoad
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/path/Spline.h"
#include "engine/path/SplineNearest.h"

using namespace engine;

namespace {

void BM_CurvedRoadNearest(benchmark::State& state) {
    std::vector<Vec3> controls;
    for (int i = 0; i < 45; ++i) controls.push_back({8 * std::sin(i * 0.35f), 0, i * 4.5f});
    auto road = std::make_shared<const Spline>(controls);
    std::vector<Vec3> resting, carried;
    for (int i = 0; i < 40; ++i) {
        resting.push_back({8 * std::sin(i * 0.06f) + 0.3f * float(i % 3), 0.2f, 60 + i * 0.4f});
        carried.push_back({8 * std::sin(0.9f) + 0.2f * float(i % 5), 0.3f, 50 + 0.1f * float(i)});
    }
    const bool remembered = state.range(0) == 1;
    SplineNearest nearest;
    nearest.Use(road);
    float along = 0;
    for (auto _ : state) {
        along += 0.1f;  // the scoop's load moves on every frame
        double sum = 0;
        auto ask = [&](const Vec3& p) {
            if (remembered) {
                sum += nearest.Find(p).distance;
            } else {
                const double d = road->Project(p);
                sum += d + road->Evaluate(d).position.x;
            }
        };
        for (const Vec3& p : resting) ask(p);
        for (const Vec3& p : carried) ask(p + Vec3(0, 0, std::fmod(along, 60.f)));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurvedRoadNearest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
