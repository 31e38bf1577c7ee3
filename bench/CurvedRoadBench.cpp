// Where 80 points stand on a curved road of 45 control points, asked every frame as the bot asks
// about the balls ahead: half of them at rest, half carried along a little each frame. Searched
// afresh (0), through the remembered answers (1), or through them asked in the same order as the last
// frame (2, as the bot asks). Run:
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
    // 0: every point searched; 1: remembered by position; 2: also asked in the last frame's order.
    const bool remembered = state.range(0) >= 1, inOrder = state.range(0) == 2;
    SplineNearest nearest;
    nearest.Use(road);
    float along = 0;
    for (auto _ : state) {
        along += 0.1f;  // the scoop's load moves on every frame
        double sum = 0;
        if (inOrder) nearest.Rewind();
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
BENCHMARK(BM_CurvedRoadNearest)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
