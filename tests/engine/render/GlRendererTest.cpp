// The GL renderer on an offscreen context (SDL's offscreen driver over EGL; skipped where there is none).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/World.h"
#include "engine/ui/UiDrawList.h"

using namespace engine;

namespace {

Window* Context() {
    static std::unique_ptr<Window> window = Window::CreateOffscreen(nullptr);
    return window.get();
}

struct Rgb {
    int r, g, b;
};

struct GlFixture : ::testing::Test {
    std::unique_ptr<World> world;
    GlRenderer* gl = nullptr;
    Camera* cam = nullptr;

    void SetUp() override {
        if (!Context()) GTEST_SKIP() << "no offscreen GL ES 3.0 context";
        Display::Reset();
        Display::SetRenderWidth(200);  // 200 x 356
        world = std::make_unique<World>();
        gl = &world->Sys<GlRenderer>();
        ASSERT_TRUE(gl->Ok());
        Object* c = world->CreateObject("Main Camera");
        c->tag = "MainCamera";
        cam = c->AddComponent<Camera>();
        cam->backgroundColor = Color::Bytes(10, 20, 30);
    }
    void TearDown() override {
        if (gl) gl->ReleaseGpu();
        world.reset();
        Display::Reset();
    }
    MeshRenderer* Thing(MeshPtr mesh, MaterialPtr mat, Vec3 at) {
        Object* o = world->CreateObject("thing");
        o->SetPosition(at);
        return o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    }
    std::vector<uint8_t> Draw(int& w, int& h) {
        world->Frame(1 / 60.f, true);
        std::vector<uint8_t> px;
        EXPECT_TRUE(gl->ReadPixels(px, w, h));
        return px;
    }
    Rgb Centre() {
        int w = 0, h = 0;
        auto px = Draw(w, h);
        const uint8_t* p = &px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
        return {p[0], p[1], p[2]};
    }
};

}  // namespace

TEST_F(GlFixture, ThingsSharingAMeshDrawInOneCallWhateverTheirColours) {
    MeshPtr sphere = meshgen::Sphere();
    MaterialPtr shared = MakeMaterial({1, 1, 1, 1});
    const Color colours[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                              {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
    for (int i = 0; i < 120; ++i) {
        auto* r = Thing(sphere, shared, {float(i % 12) - 5.5f, float(i / 12) - 5, 20});
        r->material()->color = colours[i % 6];  // a copy each, as balls are coloured
    }
    Thing(meshgen::Cube(), MakeMaterial({1, 1, 1, 1}), {0, 0, 30});
    int w = 0, h = 0;
    Draw(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 356);
    EXPECT_EQ(gl->LastStats().instances, 121);
    EXPECT_EQ(gl->LastStats().drawCalls, 2);
}

TEST_F(GlFixture, SharedMaterialAndMeshChangesShowInTheNextFrame) {
    world->CreateObject("Sun")->AddComponent<Light>()->intensity = 0;  // flat: ambient only
    MaterialPtr road = MakeMaterial({1, 0, 0, 1});
    road->unlit = true;
    MeshPtr cube = meshgen::Cube();
    Thing(cube, road, {0, 0, 5});
    Rgb c = Centre();
    EXPECT_GT(c.r, 240);
    EXPECT_LT(c.g, 15);

    road->color = {0, 1, 0, 1};  // recolouring the shared material
    c = Centre();
    EXPECT_LT(c.r, 15);
    EXPECT_GT(c.g, 240);

    road->color = {1, 1, 1, 1};
    road->mainTexture = texgen::Placeholder();  // magenta and black checks
    c = Centre();
    EXPECT_LT(c.g, 15);
    EXPECT_TRUE((c.r > 240 && c.b > 240) || (c.r < 30 && c.b < 30)) << c.r << " " << c.g << " " << c.b;

    for (Vertex& v : cube->vertices) v.position.x += 100;  // edited mesh data, out of view
    ++cube->version;
    c = Centre();
    EXPECT_EQ(c.r, 10);
    EXPECT_EQ(c.g, 20);
    EXPECT_EQ(c.b, 30);
}

TEST_F(GlFixture, UiQuadsLandOnTheirPixels) {
    UiDrawList list;
    list.screenWidth = 100;  // laid out at half the render size
    list.screenHeight = 178;
    UiQuad q;
    q.corners[0] = {10, 10};
    q.corners[1] = {30, 10};
    q.corners[2] = {30, 30};
    q.corners[3] = {10, 30};
    q.color = {1, 0, 0, 1};
    list.quads.push_back(q);
    gl->SetUiDrawList(&list);
    int w = 0, h = 0;
    auto px = Draw(w, h);
    auto at = [&](int x, int y) {
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(40, 40).r, 255);  // inside: 20..60 render pixels, from the top left
    EXPECT_EQ(at(40, 40).g, 0);
    EXPECT_EQ(at(70, 40).r, 10);  // outside
    EXPECT_EQ(at(40, 70).r, 10);
    gl->SetUiDrawList(nullptr);
}
