// Renderer cost of a busy frame (500 balls of 6 colours on the road, road pieces, shoulders and
// scenery in view) against the floor of an empty frame (clear and swap) in the same run, offscreen
// on whatever GL ES 3.0 the machine has (Mesa's llvmpipe in CI). The CPU column is the main thread's
// time; a software rasteriser's own threads show in the wall-clock column only.
// Counters: draws and triangles per frame, objects drawn, wall-clock milliseconds inside the renderer's
// Draw and the part of it that prepares the instanced draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/World.h"

namespace {

using namespace engine;

// One offscreen context for the whole run.
Window* SharedWindow() {
    static std::unique_ptr<Window> window = Window::CreateOffscreen(nullptr);
    return window.get();
}

void AddCamera(World& world) {
    Object* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    cam->SetPosition({0, 9, -9});
    cam->SetEuler({35, 0, 0});
}

void BuildBusyScene(World& world) {
    RenderSettings& rs = RenderSettings::Of(world);
    rs.fog = true;
    rs.fogStartDistance = 30;
    rs.fogEndDistance = 90;
    AddCamera(world);
    world.CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEuler({50, -30, 0});

    MeshPtr cube = meshgen::Cube(), box = meshgen::RoundedBox(Vec3(1), 0.1f, 3), cone = meshgen::Cone();
    MeshPtr trunk = meshgen::Cylinder(0.5f, 1.f, 12), plane = meshgen::Plane(10, 10, 1);
    MaterialPtr road = MakeMaterial(Color::Bytes(80, 86, 110)),
                shoulder = MakeMaterial(Color::Bytes(255, 120, 160));
    MaterialPtr city = MakeMaterial(Color::Bytes(255, 210, 120)),
                leaves = MakeMaterial(Color::Bytes(90, 200, 110));
    MaterialPtr wood = MakeMaterial(Color::Bytes(150, 100, 60)),
                ocean = MakeMaterial(Color::Bytes(60, 170, 255));
    auto add = [&](const char* name, const MeshPtr& mesh, const MaterialPtr& mat, Vec3 pos, Vec3 scale) {
        Object* o = world.CreateObject(name);
        o->SetPosition(pos);
        o->SetLocalScale(scale);
        return o->AddComponent<MeshRenderer>(mesh, mat);
    };
    add("Ocean", plane, ocean, {0, -1, 60}, {30, 1, 30});
    for (int i = 0; i < 12; ++i) {
        float z = float(i) * 10 + 5;
        add("Road", cube, road, {0, -0.25f, z}, {8, 0.5f, 10});
        add("Shoulder", cube, shoulder, {-4.5f, -0.15f, z}, {1, 0.7f, 10});
        add("Shoulder", cube, shoulder, {4.5f, -0.15f, z}, {1, 0.7f, 10});
        for (float side : {-1.f, 1.f}) {
            add("House", box, city, {side * 9, 1.5f, z}, {3, 3 + float(i % 3), 3});
            add("Trunk", trunk, wood, {side * 6.5f, 0.5f, z + 3}, {0.4f, 1, 0.4f});
            add("Leaves", cone, leaves, {side * 6.5f, 1.8f, z + 3}, {1.4f, 2, 1.4f});
        }
    }
    // Balls: mostly spheres with a few other shapes, each with its own coloured copy of the material.
    const Color colors[6] = {Color::Bytes(255, 82, 82),  Color::Bytes(255, 196, 0),
                             Color::Bytes(64, 160, 255), Color::Bytes(105, 230, 110),
                             Color::Bytes(200, 90, 255), Color::Bytes(255, 145, 0)};
    MeshPtr shapes[4] = {meshgen::Sphere(), meshgen::IcoSphere(0.5f, 1), meshgen::Cube(Vec3(0.8f)),
                         meshgen::Cylinder(0.4f, 0.8f)};
    MaterialPtr ballMat = MakeMaterial({1, 1, 1, 1});
    for (int i = 0; i < 500; ++i) {
        int row = i / 10, col = i % 10;
        auto* r = add("Ball", shapes[i % 7 == 0 ? (i / 7) % 4 : 0], ballMat,
                      {-3.4f + float(col) * 0.75f, 0.5f, 1 + float(row) * 0.9f}, Vec3(0.6f));
        r->material()->color = colors[(i * 7 + row) % 6];
        r->castShadows = true;
    }
}

void RunFrames(benchmark::State& state, World& world) {
    Window* window = SharedWindow();
    auto& gl = world.Sys<GlRenderer>();
    gl.SetOutputSize(window->DrawableWidth(), window->DrawableHeight());
    world.Frame(1 / 60.f, true);  // uploads
    window->Swap();
    double drawMs = 0, prepareMs = 0;
    for (auto _ : state) {
        world.Frame(1 / 60.f, true);
        window->Swap();
        drawMs += gl.LastStats().drawWallMs;
        prepareMs += gl.LastStats().prepareMs;
    }
    const auto& s = gl.LastStats();
    // Wall-clock time inside the renderer's Draw (GL calls and waits on the GL included).
    double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["draw_wall_ms"] = drawMs / n;
    // Of that, gathering and sorting the scene into instanced draws (the renderer's own work).
    state.counters["prepare_ms"] = prepareMs / n;
    state.counters["draws"] = double(s.drawCalls);
    state.counters["triangles"] = double(s.triangles);
    state.counters["objects"] = double(s.instances);
    gl.ReleaseGpu();
}

void BM_EmptyFrameFloor(benchmark::State& state) {
    if (!SharedWindow()) return state.SkipWithError("no GL ES 3.0 context");
    Display::SetRenderWidth(600);
    World world;
    AddCamera(world);
    RunFrames(state, world);
}
BENCHMARK(BM_EmptyFrameFloor)->Unit(benchmark::kMillisecond);

void BM_FrameWith500Balls(benchmark::State& state) {
    if (!SharedWindow()) return state.SkipWithError("no GL ES 3.0 context");
    Display::SetRenderWidth(600);
    World world;
    BuildBusyScene(world);
    RunFrames(state, world);
}
BENCHMARK(BM_FrameWith500Balls)->Unit(benchmark::kMillisecond);

// The same frame without drawing: simulation, particles and the visibility pass only (headless cost).
void BM_FrameWith500BallsNoDraw(benchmark::State& state) {
    World world;
    BuildBusyScene(world);
    for (auto _ : state) world.Frame(1 / 60.f, false);
}
BENCHMARK(BM_FrameWith500BallsNoDraw)->Unit(benchmark::kMillisecond);

}  // namespace
