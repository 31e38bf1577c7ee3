// Renderer cost of a full stage (500 balls of 6 colours on the road, the sweeper, road pieces and
// shoulders, houses, trees and clouds, the gate with its counter, sparkles and the HUD) against the
// floor of an empty frame, offscreen on whatever GL ES 3.0 the machine has (Mesa's llvmpipe in CI).
// Each iteration is one frame, waited for until the GL has finished it (a software GL's threads
// included), so the wall-clock column and the `fps` counter are what a window would show without
// vsync. The CPU column is the main thread's share only.
// Variants: the renderer's defaults (levels of detail, multisampling by the GL), and the same frame
// with every mesh at full detail and 4x multisampling, or either alone, for comparison.
// Counters: fps; draw_wall_ms, wall time inside the renderer's Draw (GL calls issued, not finished);
// prepare_wall_ms, of that, sorting the scene into instanced draws; draws, triangles and objects per
// frame; msaa, the samples per pixel in force.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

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
    cam->AddComponent<Camera>()->farClipPlane = 200;
    cam->SetPosition({0, 9, -9});
    cam->SetEuler({35, 0, 0});
}

MeshRenderer* Add(World& world, const char* name, const MeshPtr& mesh, const MaterialPtr& mat, Vec3 pos,
                  Vec3 scale) {
    Object* o = world.CreateObject(name);
    o->SetPosition(pos);
    o->SetLocalScale(scale);
    return o->AddComponent<MeshRenderer>(mesh, mat);
}

// Road pieces, shoulders, grass, houses with roofs, trees and clouds, as a stage's theme lays them out.
void AddRoadAndScenery(World& world) {
    MeshPtr slab = meshgen::RoundedBox(Vec3(1), 0.05f, 3), box = meshgen::RoundedBox(Vec3(1), 0.12f, 3);
    MeshPtr cone = meshgen::Cone(0.5f, 1, 20), crown = meshgen::Sphere(0.5f, 16, 10);
    MeshPtr trunk = meshgen::Cylinder(0.5f, 1.f, 10), roof = meshgen::Pyramid(), plane = meshgen::Plane();
    MaterialPtr road = MakeMaterial(Color::Bytes(72, 84, 120)),
                shoulder = MakeMaterial(Color::Bytes(255, 125, 170));
    MaterialPtr house = MakeMaterial(Color::Bytes(255, 214, 140)),
                roofs = MakeMaterial(Color::Bytes(255, 110, 120));
    MaterialPtr leaves = MakeMaterial(Color::Bytes(60, 190, 110)),
                wood = MakeMaterial(Color::Bytes(170, 110, 70));
    MaterialPtr grass = MakeMaterial(Color::Bytes(112, 204, 110)), cloud = MakeMaterial({1, 1, 1, 1});
    cloud->unlit = true;
    Add(world, "Grass", plane, grass, {0, -0.55f, 60}, {40, 1, 40});
    for (int i = 0; i < 12; ++i) {
        float z = float(i) * 10 + 5;
        Add(world, "Road", slab, road, {0, -0.25f, z}, {8, 0.5f, 10});
        Add(world, "Shoulder", slab, shoulder, {-4.5f, -0.15f, z}, {1, 0.7f, 10});
        Add(world, "Shoulder", slab, shoulder, {4.5f, -0.15f, z}, {1, 0.7f, 10});
        for (float side : {-1.f, 1.f}) {
            float hh = 1.6f + float(i % 3) * 0.6f;
            Add(world, "House", box, house, {side * 9, hh / 2 - 0.5f, z}, {2.4f, hh, 2.4f});
            Add(world, "Roof", roof, roofs, {side * 9, hh, z}, {2.7f, 1, 2.7f});
            Add(world, "Trunk", trunk, wood, {side * 6.2f, 0.1f, z + 3}, {0.25f, 1.3f, 0.25f});
            if (i % 2)
                Add(world, "Tree", cone, leaves, {side * 6.2f, 1.5f, z + 3}, {1.4f, 2, 1.4f});
            else
                Add(world, "Tree", crown, leaves, {side * 6.2f, 1.35f, z + 3}, Vec3(1.5f));
        }
    }
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            Add(world, "Cloud", crown, cloud,
                {-14.f + float(i) * 7 + float(k) * 1.6f, 12.f + float(k == 1), 80},
                Vec3(k == 1 ? 3.f : 2.2f));
}

// The sweeper, 500 balls ahead of it (mostly spheres, a few other shapes, a colour each) and the gate
// at the end with its counter and sparkles.
void AddPlay(World& world) {
    MaterialPtr sweeper = MakeMaterial(Color::Bytes(255, 120, 40));
    MeshPtr wall = meshgen::RoundedBox(Vec3(1), 0.1f, 3);
    Add(world, "SweeperBack", wall, sweeper, {0, 0.4f, -1}, {4, 0.8f, 0.3f});
    Add(world, "SweeperLeft", wall, sweeper, {-2, 0.4f, 0}, {0.3f, 0.8f, 2});
    Add(world, "SweeperRight", wall, sweeper, {2, 0.4f, 0}, {0.3f, 0.8f, 2});

    const Color colors[6] = {Color::Bytes(255, 82, 82),  Color::Bytes(255, 196, 0),
                             Color::Bytes(64, 160, 255), Color::Bytes(105, 230, 110),
                             Color::Bytes(200, 90, 255), Color::Bytes(255, 145, 0)};
    MeshPtr shapes[4] = {meshgen::Sphere(), meshgen::IcoSphere(0.5f, 1), meshgen::Cube(Vec3(0.8f)),
                         meshgen::Cylinder(0.4f, 0.8f)};
    MaterialPtr ballMat = MakeMaterial({1, 1, 1, 1});
    for (int i = 0; i < 500; ++i) {
        int row = i / 10, col = i % 10;
        auto* r = Add(world, "Ball", shapes[i % 7 == 0 ? (i / 7) % 4 : 0], ballMat,
                      {-3.4f + float(col) * 0.75f, 0.3f, 1 + float(row) * 0.9f}, Vec3(0.6f));
        r->material()->color = colors[(i * 7 + row) % 6];
        r->castShadows = true;
        r->receiveShadows = false;
    }

    MaterialPtr gate = MakeMaterial({1, 1, 1, 1}), bar = MakeMaterial(Color::Bytes(255, 196, 60));
    MeshPtr post = meshgen::Cylinder(0.5f, 1, 16);
    Add(world, "GatePost", post, gate, {-3.6f, 1.6f, 50}, {0.35f, 3.2f, 0.35f});
    Add(world, "GatePost", post, gate, {3.6f, 1.6f, 50}, {0.35f, 3.2f, 0.35f});
    Add(world, "GateBar", meshgen::RoundedBox({7.6f, 0.9f, 0.4f}, 0.2f, 3), bar, {0, 3.4f, 50}, Vec3(1));
    Object* count = world.CreateObject("GateCount");
    count->SetPosition({0, 3.45f, 49.7f});
    auto* label = count->AddComponent<TextLabel3D>();
    label->size = 0.85f;
    label->style.outline = 8;
    label->text = "0 / 500";
    Object* fx = world.CreateObject("Sparkles");
    fx->SetPosition({0, 0.5f, 48});
    fx->AddComponent<ParticleSystem>()->ApplyPreset(ParticleSystem::Preset::Sparkle);
}

// The in-game HUD: level badge and number, the progress bar, the coin counter and two buttons.
void AddHud(World& world) {
    world.Sys<UiSystem>();
    Object* root = CreateUiObject(world, "HUD", nullptr);
    root->AddComponent<Canvas>()->referenceResolution = {720, 1280};
    auto image = [&](const char* name, const char* sprite, Vec2 anchor, Vec2 at, Vec2 size) {
        Object* o = CreateUiObject(world, name, root);
        o->GetComponent<RectTransform>()->SetFixed(anchor, at, size);
        auto* img = o->AddComponent<Image>();
        img->SetSprite(sprite);
        return img;
    };
    auto text = [&](const char* name, const char* s, Vec2 anchor, Vec2 at, Vec2 size) {
        Object* o = CreateUiObject(world, name, root);
        o->GetComponent<RectTransform>()->SetFixed(anchor, at, size);
        auto* l = o->AddComponent<Label>();
        l->text = s;
        l->fontSize = 44;
        l->outline = 3;
        return l;
    };
    image("imgLevel", "badge_level", {0.5f, 1}, {0, -90}, {140, 140});
    text("lblLevel", "12", {0.5f, 1}, {0, -90}, {120, 80});
    image("imgBarFrame", "bar_frame", {0.5f, 1}, {0, -190}, {460, 44});
    auto* fill = image("imgBarFill", "bar_fill", {0.5f, 1}, {0, -190}, {450, 34});
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0.4f;
    image("imgDiamond", "diamond", {1, 1}, {-190, -60}, {56, 56});
    text("lblCoins", "1250", {1, 1}, {-90, -60}, {140, 60});
    image("btnSettings", "icon_settings", {0, 1}, {70, -60}, {80, 80});
    image("btnStore", "button_orange", {0.5f, 0}, {0, 120}, {300, 100});
    text("lblStore", "STORE", {0.5f, 0}, {0, 124}, {300, 90});
}

void BuildStage(World& world) {
    RenderSettings& rs = RenderSettings::Of(world);
    rs.fog = true;
    rs.fogStartDistance = 30;
    rs.fogEndDistance = 90;
    AddCamera(world);
    world.CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEuler({55, -35, 0});
    AddRoadAndScenery(world);
    AddPlay(world);
    AddHud(world);
}

void RunFrames(benchmark::State& state, World& world) {
    Window* window = SharedWindow();
    auto& gl = world.Sys<GlRenderer>();
    gl.SetOutputSize(window->DrawableWidth(), window->DrawableHeight());
    // Warm-up outside the timing: uploads, text pictures, and the software GL compiling its shader
    // variants on first use.
    for (int i = 0; i < 60; ++i) {
        world.Frame(1 / 60.f, true);
        window->Swap();
        gl.WaitForGpu();
    }
    double drawMs = 0, prepareMs = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.Frame(1 / 60.f, true);
        window->Swap();
        gl.WaitForGpu();
        drawMs += gl.LastStats().drawWallMs;
        prepareMs += gl.LastStats().prepareWallMs;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto& s = gl.LastStats();
    double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["fps"] = wall > 0 ? n / wall : 0;
    state.counters["draw_wall_ms"] = drawMs / n;
    state.counters["prepare_wall_ms"] = prepareMs / n;
    state.counters["draws"] = double(s.drawCalls);
    state.counters["triangles"] = double(s.triangles);
    state.counters["objects"] = double(s.instances);
    state.counters["msaa"] = double(gl.MsaaSamples());
    gl.ReleaseGpu();
}

void BM_EmptyFrameFloor(benchmark::State& state) {
    if (!SharedWindow()) return state.SkipWithError("no GL ES 3.0 context");
    Display::SetRenderWidth(600);
    World world;
    AddCamera(world);
    RunFrames(state, world);
}
BENCHMARK(BM_EmptyFrameFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: levels of detail on (1) or every mesh at full detail (0); multisampling samples, or -1
// for the renderer's default on this GL.
void BM_FullStage(benchmark::State& state) {
    if (!SharedWindow()) return state.SkipWithError("no GL ES 3.0 context");
    Display::SetRenderWidth(600);
    World world;
    BuildStage(world);
    if (state.range(0) == 0) RenderSettings::Of(world).lodTrianglesPerPixel = 1e9f;
    if (state.range(1) >= 0) world.Sys<GlRenderer>().SetMsaaSamples(int(state.range(1)));
    RunFrames(state, world);
}
BENCHMARK(BM_FullStage)
    ->ArgNames({"lod", "msaa"})
    ->Args({1, -1})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same stage without drawing: simulation, particles and the visibility pass only (headless cost).
void BM_FullStageNoDraw(benchmark::State& state) {
    Display::SetRenderWidth(600);
    World world;
    BuildStage(world);
    for (auto _ : state) world.Frame(1 / 60.f, false);
}
BENCHMARK(BM_FullStageNoDraw)->Unit(benchmark::kMillisecond);

}  // namespace
