// Cost of the timed machinery per frame: delayed calls, routines and tweens on 500 objects, against a
// floor of the same 500 objects with nothing scheduled. Run:
//     roadscoop_bench --benchmark_filter=Time
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/time/Tween.h"

using namespace engine;

namespace {

constexpr int kObjects = 500;
constexpr float kFrame = 1 / 60.f;

// An owner of delayed calls and routines, like the game's timers ("SaveDb" every 3 s, "ReducePower"
// every 0.1 s, a routine that waits and goes on).
struct Ticker : ComponentOf<Ticker> {
    int ticks = 0;
    Ticker() { Bind("Tick", &Ticker::Tick); }
    void Tick() { ++ticks; }
    Routine Wait(double period) {
        for (;;) {
            co_await WaitSeconds(period);
            ++ticks;
        }
    }
};

enum Load { kNothing = 0, kCalls = 1, kTweens = 2, kBoth = kCalls | kTweens, kHotCalls = 4 };

struct Scene {
    World w;
    std::vector<Object*> objects;
    std::vector<Ticker*> tickers;

    explicit Scene(int load) {
        for (int i = 0; i < kObjects; ++i) {
            Object* o = w.CreateObject("o" + std::to_string(i));
            objects.push_back(o);
            tickers.push_back(o->AddComponent<Ticker>());
        }
        // Periods spread over 0.1 .. 3 s so a few entries come due every frame.
        auto period = [](int i) { return 0.1 + 2.9 * ((i * 37) % 100) / 100.0; };
        if (load & kCalls)
            for (int i = 0; i < kObjects; ++i) {
                if (i % 2 == 0)
                    tickers[size_t(i)]->InvokeRepeating("Tick", period(i), period(i));
                else
                    tickers[size_t(i)]->StartRoutine(tickers[size_t(i)]->Wait(period(i)));
            }
        if (load & kHotCalls)  // the worst case: every call comes due every frame
            for (Ticker* t : tickers) t->InvokeRepeating("Tick", 0, 0.001);
        if (load & kTweens) {
            Tweens& tw = Tweens::Of(w);
            for (int i = 0; i < kObjects; ++i) {
                Object* o = objects[size_t(i)];
                float d = float(0.3 + period(i));
                switch (i % 4) {
                    case 0:
                        tw.LocalMove(o, {1, 2, 3}, d).SetLoops(-1, LoopType::Yoyo);
                        break;
                    case 1:
                        tw.Scale(o, 1.2f, d).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
                        break;
                    case 2:
                        tw.LocalRotate(o, {0, 0, 360}, d, RotateMode::Beyond360).SetLoops(-1);
                        break;
                    case 3:
                        tw.Float(o, 0, 1, d, [t = tickers[size_t(i)]](float) { ++t->ticks; }).SetLoops(-1);
                        break;
                }
            }
        }
        for (int i = 0; i < 120; ++i) w.Frame(kFrame);  // past the first-frame calls and into steady state
    }
};

void BM_TimeFrame(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) scene.w.Frame(kFrame);
    state.counters["calls"] = double(scene.w.GetScheduler().CallCount());
    state.counters["routines"] = double(scene.w.GetScheduler().RoutineCount());
    state.counters["tweens"] = double(Tweens::Of(scene.w).Count());
}

}  // namespace

// range(0): 0 floor (objects only), 1 calls + routines, 2 tweens, 3 all 1000 entries, 4 500 calls all
// due every frame.
BENCHMARK(BM_TimeFrame)
    ->Arg(kNothing)
    ->Arg(kCalls)
    ->Arg(kTweens)
    ->Arg(kBoth)
    ->Arg(kHotCalls)
    ->Unit(benchmark::kMicrosecond);
