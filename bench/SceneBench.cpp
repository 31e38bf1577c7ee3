// Costs of the object model at game scale:
//  - BM_DestroyBallsInOneFrame: the frame that removes an old level's balls (each with a collider, a
//    body, a renderer and, with timers:1, a repeating delayed call, with timers:2 also a looping tween
//    on it; all resting on the road), with the
//    flush that takes their bodies out of Bullet, against the same frame with nothing destroyed
//    (floor_ms: mostly its physics step; removal_ms is the difference). Run over 250..2000 balls to
//    see how it scales.
//  - BM_RoutinesResume: a frame in which 4000 routines each wait one frame and go on.
//  - BM_SteadyFrameAllocations: heap allocations in a steady headless frame of a busy scene (resting
//    balls, camera, a canvas with controls and a scroll view, a looping tween, delayed calls and routines).
// Run: roadscoop_bench --benchmark_filter='Destroy|Routines|Allocations'
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.f;
constexpr float kStep = 0.02f;  // a frame of exactly one physics step
using Clock = std::chrono::steady_clock;

// The game's ball behaviour in miniature: a repeating check on a timer.
struct BallTimer : ComponentOf<BallTimer> {
    int ticks = 0;
    BallTimer() { Bind("Check", &BallTimer::Check); }
    void Check() { ++ticks; }
};

// A road and `count` balls resting on it, apart from each other, each touching the road.
struct BallLevel {
    World world;
    Object* level = nullptr;
    std::vector<Object*> balls;

    explicit BallLevel(int count, bool timers, bool tweens = false) {
        world.Sys<PhysicsWorld>();
        MeshPtr sphere = meshgen::Sphere();
        MaterialPtr mat = MakeMaterial({1, 0.3f, 0.3f, 1});
        Object* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->SetPosition({0, 20, -20});
        cam->SetEuler({35, 0, 0});
        Object* road = world.CreateObject("Road");
        road->SetPosition({0, -0.5f, 0});
        road->AddComponent<BoxCollider>(Vec3(200, 1, 200));
        level = world.CreateObject("Level");
        const int side = 50;
        for (int i = 0; i < count; ++i) {
            Object* b = world.CreateObject("Ball", level);
            b->tag = "Ball";
            b->SetPosition({float(i % side - side / 2) * 1.2f, 0.25f, float(i / side) * 1.2f});
            b->AddComponent<SphereCollider>(0.25f);
            b->AddComponent<Rigidbody>();
            b->AddComponent<MeshRenderer>(sphere, mat);
            auto* t = b->AddComponent<BallTimer>();
            if (timers) t->InvokeRepeating("Check", 0.5, 0.5);
            if (tweens)
                Tweens::Of(world).Float(b, 0, 1, 0.5f, [t](float v) { t->ticks += v > 2; }).SetLoops(-1);
            balls.push_back(b);
        }
        for (int i = 0; i < 6; ++i) world.Frame(kFrame);  // the balls rest on the road
    }
};

// Manual time: the frame in which every ball is destroyed (the Destroy calls included) and the flush
// in which their bodies leave Bullet (the next step's first act). Frames of one physics step each.
void BM_DestroyBallsInOneFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool timers = state.range(1) != 0;
    const bool tweens = state.range(1) > 1;
    double floorUs = 0, totalUs = 0;
    size_t pairs = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<BallLevel>(count, timers, tweens);
        World& world = scene->world;
        PhysicsWorld& physics = world.Sys<PhysicsWorld>();
        pairs = physics.GetStats().touchingPairs;
        auto t0 = Clock::now();
        world.Frame(kStep);  // the same frame with nothing destroyed
        physics.SyncNow();
        auto t1 = Clock::now();
        for (Object* b : scene->balls) world.Destroy(b);
        world.Frame(kStep);
        physics.SyncNow();
        auto t2 = Clock::now();
        if (world.ObjectCount() != 3 || physics.GetStats().touchingPairs != 0)
            state.SkipWithError("balls left behind");
        floorUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        totalUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floorUs / 1000 / n;
    // What the removal adds to the frame.
    state.counters["removal_ms"] = (totalUs - floorUs) / 1000 / n;
    state.counters["touching_pairs"] = double(pairs);
}
BENCHMARK(BM_DestroyBallsInOneFrame)
    ->ArgsProduct({{250, 500, 1000, 2000}, {0, 1, 2}})
    ->ArgNames({"balls", "timers"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct Waiter : ComponentOf<Waiter> {
    int resumes = 0;
    Routine EveryFrame() {
        for (;;) {
            co_await WaitFrames(1);
            ++resumes;
        }
    }
};

void BM_RoutinesResume(benchmark::State& state) {
    World world;
    for (int i = 0; i < int(state.range(0)); ++i) {
        auto* w = world.CreateObject("w")->AddComponent<Waiter>();
        w->StartRoutine(w->EveryFrame());
    }
    for (int i = 0; i < 3; ++i) world.Frame(kFrame);
    for (auto _ : state) world.Frame(kFrame);
    state.counters["routines"] = double(world.GetScheduler().RoutineCount());
}
BENCHMARK(BM_RoutinesResume)->Arg(0)->Arg(4000)->Unit(benchmark::kMicrosecond);

// A menu over the level: buttons, a toggle, labels, a scroll view with a list.
void BuildMenu(World& world) {
    UiSystem& ui = world.Sys<UiSystem>();
    ui.SetScreenSize(600, 1067);
    Object* root = CreateUiObject(world, "UI", nullptr);
    root->AddComponent<Canvas>();
    auto box = [&](const std::string& name, Object* parent, Vec2 centre, Vec2 size) {
        Object* o = CreateUiObject(world, name, parent);
        auto* rt = o->GetComponent<RectTransform>();
        rt->SetFixed({0.5f, 0.5f}, {0, 0}, size);
        rt->SetScreenPosition(centre);
        o->AddComponent<Image>();
        return o;
    };
    for (int i = 0; i < 4; ++i)
        box("Button" + std::to_string(i), root, {300, 200.f + 90 * i}, {300, 70})->AddComponent<Button>();
    box("Sound", root, {500, 80}, {60, 60})->AddComponent<Toggle>();
    Object* label = CreateUiObject(world, "Score", root);
    label->AddComponent<Label>()->text = "12345";
    Object* view = box("List", root, {300, 800}, {400, 300});
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    Object* content = CreateUiObject(world, "Content", view);
    auto* rt = content->GetComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 1000};
    scroll->content = rt;
    for (int i = 0; i < 8; ++i) {
        Object* item = CreateUiObject(world, "Item", content);
        item->GetComponent<RectTransform>()->SetFixed({0.5f, 1}, {0, -60.f - 110 * i}, {300, 100});
        item->AddComponent<Image>();
        item->AddComponent<Button>();
    }
}

// Reports allocations per steady frame; the time is that frame's. range(0) 1: drawn offscreen too
// (GL ES through SDL's offscreen driver; skipped without one).
void BM_SteadyFrameAllocations(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    static std::unique_ptr<Window> window;
    if (draw && !window) window = Window::CreateOffscreen(nullptr);
    if (draw && !window) return state.SkipWithError("no GL ES 3.0 context");
    Display::SetRenderWidth(600);
    BallLevel scene(300, true);
    World& world = scene.world;
    BuildMenu(world);
    Object* spinner = world.CreateObject("Spinner");
    Tweens::Of(world).LocalRotate(spinner, {0, 360, 0}, 2, RotateMode::Beyond360).SetLoops(-1);
    auto* w = spinner->AddComponent<Waiter>();
    w->StartRoutine(w->EveryFrame());
    scene.balls[0]->GetComponent<BallTimer>()->InvokeRepeating("Check", 0, 0.001);  // due every frame
    if (draw) world.Sys<GlRenderer>().SetOutputSize(window->DrawableWidth(), window->DrawableHeight());
    for (int i = 0; i < 120; ++i) world.Frame(kFrame, draw);
    uint64_t allocations = 0;
    for (auto _ : state) {
        uint64_t before = benchalloc::Count();
        world.Frame(kFrame, draw);
        allocations += benchalloc::Count() - before;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    if (draw) world.Sys<GlRenderer>().ReleaseGpu();
}
BENCHMARK(BM_SteadyFrameAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
