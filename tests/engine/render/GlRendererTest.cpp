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
#include "engine/render/RenderSettings.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/World.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiModel.h"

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
    static Rgb Pixel(const std::vector<uint8_t>& px, int w, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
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
    auto at = [&](int x, int y) { return Pixel(px, w, x, y); };
    EXPECT_EQ(at(40, 40).r, 255);  // inside: 20..60 render pixels, from the top left
    EXPECT_EQ(at(40, 40).g, 0);
    EXPECT_EQ(at(70, 40).r, 10);  // outside
    EXPECT_EQ(at(40, 70).r, 10);
    gl->SetUiDrawList(nullptr);
}

// A figure shown in the UI is drawn in the UI's pixels between the quads before and after it, and not
// in the scene, though the camera looks straight at it.
TEST_F(GlFixture, UiFiguresDrawBetweenTheirQuadsAndNotInTheScene) {
    cam->GetObject().SetPosition({100, 100, -200});
    Object* holder = world->CreateObject("Figure");
    auto* model = holder->AddComponent<UiModel>();
    model->fit = false;
    MaterialPtr red = MakeMaterial({1, 0, 0, 1});
    red->unlit = true;
    MeshRenderer* cube = Thing(meshgen::Cube(), red, {100, 100, 0});
    cube->GetObject().SetParent(holder);
    cube->GetObject().SetLocalScale(Vec3(40));  // pixels: 80..120 across, 236..276 down from the top
    const auto quad = [](float x0, float y0, float x1, float y1, Color c) {
        UiQuad q;
        q.corners[0] = {x0, y0};
        q.corners[1] = {x1, y0};
        q.corners[2] = {x1, y1};
        q.corners[3] = {x0, y1};
        q.color = c;
        return q;
    };
    UiDrawList list;
    list.screenWidth = 200;
    list.screenHeight = 356;
    list.quads.push_back(quad(0, 178, 200, 356, {0, 0, 1, 1}));    // under the figure
    list.quads.push_back(quad(105, 230, 160, 290, {0, 1, 0, 1}));  // over its right side
    list.models.push_back({1, model});
    gl->SetUiDrawList(&list);
    int w = 0, h = 0;
    auto px = Draw(w, h);
    auto at = [&](int x, int y) { return Pixel(px, w, x, y); };
    EXPECT_EQ(at(90, 256).r, 255);  // the figure over the first quad
    EXPECT_EQ(at(90, 256).b, 0);
    EXPECT_EQ(at(120, 256).g, 255);  // the second quad over the figure
    EXPECT_EQ(at(20, 300).b, 255);
    EXPECT_EQ(at(100, 160).r, 10);  // where the scene would have shown it: the clear colour
    gl->SetUiDrawList(nullptr);
}

TEST(GlRendererMsaa, OnByDefaultOnlyWhereTheGlIsHardware) {
    struct {
        const char* renderer;
        int samples;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {"softpipe", 0},
        {"Software Rasterizer", 0},
        {"Google SwiftShader", 0},
        {"Microsoft Basic Render Driver", 0},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
        {"AMD Radeon RX 6700 XT (radeonsi, navi22, LLVM 15.0.6, DRM 3.49)", 4},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", 4},
        {"Mali-G78", 4},
        {"", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlRenderer::DefaultMsaaSamples(c.renderer), c.samples) << c.renderer;
}

// A white triangle edge over black: multisampling leaves grey pixels along it, none without.
TEST_F(GlFixture, MultisamplingFollowsTheGlAndCanBeForced) {
    EXPECT_FALSE(gl->GlRendererName().empty());
    EXPECT_EQ(gl->MsaaSamples(), GlRenderer::DefaultMsaaSamples(gl->GlRendererName()));
    cam->backgroundColor = {0, 0, 0, 1};
    MaterialPtr white = MakeMaterial({1, 1, 1, 1});
    white->unlit = true;
    Object* o = world->CreateObject("wedge");
    o->SetPosition({0, 0, 5});
    o->SetEuler({0, 0, 17});  // a slanted edge through the middle of the picture
    o->AddComponent<MeshRenderer>(meshgen::Cube({6, 6, 0.1f}), white)->GetObject().Translate({3, 0, 0});
    auto greys = [&] {
        int w = 0, h = 0, n = 0;
        auto px = Draw(w, h);
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] > 20 && px[i] < 235) ++n;
        return n;
    };
    for (int samples : {0, 4}) {
        gl->SetMsaaSamples(samples);
        EXPECT_EQ(gl->MsaaSamples(), samples);
        if (samples)
            EXPECT_GT(greys(), 100);
        else
            EXPECT_EQ(greys(), 0);
    }
    gl->SetMsaaSamples(1000);  // more than any GL offers: its maximum
    EXPECT_GE(gl->MsaaSamples(), 4);
    EXPECT_LE(gl->MsaaSamples(), 64);
}

// The same ball near the camera keeps its full mesh; far away it is drawn with its coarsest level.
TEST_F(GlFixture, MeshDetailFollowsTheSizeOnScreen) {
    MeshPtr ball = meshgen::Sphere();  // 720 triangles, the coarsest level 36
    MaterialPtr red = MakeMaterial({1, 0, 0, 1});
    Thing(ball, red, {0, 0, 1.2f});  // about 250 pixels across
    Thing(ball, red, {0, 0, 150});   // about 2
    int w = 0, h = 0;
    Draw(w, h);
    EXPECT_EQ(gl->LastStats().triangles, 720 + 36);
    EXPECT_EQ(gl->LastStats().drawCalls, 2);
    RenderSettings::Of(*world).lodTrianglesPerPixel = 1e9f;  // full detail everywhere
    Draw(w, h);
    EXPECT_EQ(gl->LastStats().triangles, 2 * 720);
    EXPECT_EQ(gl->LastStats().drawCalls, 1);
}

// Each shader variant in use: a point light brightens what it reaches, fog covers what is far, a
// texture shows, and an unlit colour stays as it is.
TEST_F(GlFixture, LightsFogAndTexturesEachShow) {
    world->CreateObject("Sun")->AddComponent<Light>()->intensity = 0;  // ambient only
    MeshPtr cube = meshgen::Cube({4, 4, 0.1f});
    MeshRenderer* wall = Thing(cube, MakeMaterial({0.5f, 0.5f, 0.5f, 1}), {0, 0, 5});
    Rgb plain = Centre();
    Object* lamp = world->CreateObject("Lamp");
    lamp->SetPosition({0, 0, 4});
    auto* point = lamp->AddComponent<Light>();
    point->type = Light::Type::Point;
    point->range = 5;
    point->color = {1, 0.2f, 0.2f, 1};
    Rgb lit = Centre();
    EXPECT_GT(lit.r, plain.r + 40) << plain.r << " -> " << lit.r;
    point->SetEnabled(false);
    EXPECT_NEAR(Centre().r, plain.r, 2);

    RenderSettings& rs = RenderSettings::Of(*world);
    rs.fog = true;
    rs.fogColor = {0, 1, 0, 1};
    rs.fogStartDistance = 1;
    rs.fogEndDistance = 3;  // the wall at 5 is all fog
    Rgb fogged = Centre();
    EXPECT_GT(fogged.g, 245);
    EXPECT_LT(fogged.r, 10);
    wall->sharedMaterial->fog = false;
    EXPECT_NEAR(Centre().g, plain.g, 2);
    rs.fog = false;

    wall->sharedMaterial->mainTexture = texgen::Solid({0, 0, 1, 1});
    wall->sharedMaterial->color = {1, 1, 1, 1};
    wall->sharedMaterial->unlit = true;
    Rgb blue = Centre();
    EXPECT_LT(blue.r, 5);
    EXPECT_GT(blue.b, 250);
}
