/*
 * Checks the parts of rendering that need no GL context: display sizes, camera projection,
 * visibility tracking, material sharing and particles. The visibility tests place renderers, run
 * world.Frame so that the pass updates what is seen, then compare IsVisible and the callback
 * counts; a move shows only after the next frame. Two modes of RenderScene, testing every renderer
 * or only those heard or read, are held to the same answers. Display is shared static state, so
 * tests that change it reset it before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Counts the visibility calls its object receives.
struct SeenProbe : ComponentOf<SeenProbe> {
    // The calls come on changes, not once per frame, so these count entries into and exits from
    // view since the probe was added.
    int visible = 0, invisible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
};

// Gives each test a fresh world with one tagged camera at the origin looking along +z, rendering
// at 600 x 1067. The world owns the camera and the balls; the raw pointers are only borrowed.
struct CameraFixture : ::testing::Test {
    World world;
    Camera* cam = nullptr;
    void SetUp() override {
        Display::Reset();
        Display::SetWindowSize(540, 960);
        Display::SetRenderWidth(600);
        Object* o = world.CreateObject("Main Camera");
        o->tag = "MainCamera";
        cam = o->AddComponent<Camera>();
    }
    void TearDown() override { Display::Reset(); }
    // The ball has a diameter of 1, so it reaches 0.5 to each side of the given point; the
    // edge-of-view positions below count on that.
    MeshRenderer* Ball(const std::string& name, Vec3 at) {
        Object* o = world.CreateObject(name);
        o->SetPosition(at);
        return o->AddComponent<MeshRenderer>(meshgen::Sphere(), MakeMaterial({1, 0, 0, 1}));
    }
};

}  // namespace

TEST(Display, RenderHeightFollowsTheWindowShape) {
    Display::Reset();
    EXPECT_EQ(Display::Width(), 540);
    EXPECT_EQ(Display::Height(), 960);
    Display::SetRenderWidth(600);
    EXPECT_EQ(Display::Width(), 600);
    // 1066.67 rounded to the nearest pixel.
    EXPECT_EQ(Display::Height(), 1067);  // 600 * 960 / 540
    Display::SetWindowSize(1920, 1080);
    // 600 * 1080 / 1920 = 337.5, which rounds up.
    EXPECT_EQ(Display::Height(), 338);
    // The middle of the window lands on the middle of the render target: 960 * 600 / 1920 = 300
    // across and 540 * 338 / 1080 = 169 down, using the rounded height.
    EXPECT_EQ(Display::WindowToRender({960, 540}), Vec2(300, 169));
    Display::Reset();
}

TEST_F(CameraFixture, WorldToScreenAndBack) {
    cam->GetObject().SetPosition({1, 5, -8});
    cam->GetObject().SetEuler({30, 10, 0});
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(2, 1, 5), Vec3(-3, 0.5f, 20), Vec3(1, 5, 0)}) {
        Vec3 s = cam->WorldToScreenPoint(p);
        EXPECT_GT(s.z, 0) << "in front";
        // The z of the screen point carries the depth, so the same triple is enough to undo the
        // projection; x and y alone would give only a ray.
        Vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, p), 0, 1e-3f) << p.x << "," << p.y << "," << p.z;
    }
}

TEST_F(CameraFixture, ScreenAxesInTheLeftHandedFrame) {
    // Looking along +z: +x is to the right, +y up (smaller pixel y), the centre in the middle.
    Vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 300, 1e-3f);
    // Half of the 1067 pixel height, so the centre falls on a half pixel.
    EXPECT_NEAR(centre.y, 533.5f, 1e-3f);
    // Depth is in world units along the view direction, not a normalised 0 to 1 value.
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, centre.x);
    EXPECT_LT(cam->WorldToScreenPoint({0, 1, 10}).y, centre.y);
    // The top edge of the view is half the vertical field of view up.
    float up = 10 * std::tan(glm::radians(30.f));
    // With a 60 degree field of view the top edge at depth 10 is 10 * tan(30) = 5.77 up, which
    // must map to pixel row 0.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, up, 10}).y, 0, 0.01f);
    Ray r = cam->ScreenPointToRay({300, 533.5f});
    EXPECT_NEAR(glm::dot(r.direction, Vec3(0, 0, 1)), 1, 1e-4f);
}

TEST_F(CameraFixture, MainCameraPrefersTheTag) {
    Camera* other = world.CreateObject("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), cam);
    cam->GetObject().tag = "Untagged";
    // The tag is a preference, not a requirement: without it the first usable camera wins, which
    // is still the one made in SetUp.
    EXPECT_EQ(Camera::Main(world), cam) << "first camera when none is tagged";
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), other);
    other->GetObject().SetActive(false);
    // A disabled camera and a camera on an inactive object are both passed over, so the result can
    // be null and callers have to allow for it.
    EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST_F(CameraFixture, BecameVisibleOnceWhenEnteringTheView) {
    MeshRenderer* r = Ball("ball", {0, 0, -10});  // behind the camera
    auto* probe = r->GetObject().AddComponent<SeenProbe>();
    // Switched off, as the game does with things that wait to be seen: it hears it all the same.
    probe->SetEnabled(false);
    world.Frame(1 / 60.f);
    EXPECT_FALSE(r->IsVisible());
    EXPECT_EQ(probe->visible, 0);
    // A renderer starts out as not visible, so a first pass that does not see it is no change and
    // sends no call.
    EXPECT_EQ(probe->invisible, 0);

    r->GetObject().SetPosition({0, 0, 10});
    // Three frames in view must still give a single call.
    for (int i = 0; i < 3; ++i) world.Frame(1 / 60.f);
    EXPECT_TRUE(r->IsVisible());
    EXPECT_EQ(probe->visible, 1);

    // Partly inside the view counts as visible.
    r->GetObject().SetPosition({10 * std::tan(glm::radians(30.f)) * 0.5625f + 0.3f, 0, 10});
    // At depth 10 the view reaches 5.77 * 0.5625 = 3.25 to the side. The ball's centre is at 3.55,
    // outside, but its near side is at 3.05, inside.
    world.Frame(1 / 60.f);
    EXPECT_EQ(probe->visible, 1);
    EXPECT_EQ(probe->invisible, 0);

    r->GetObject().SetPosition({0, 0, 2000});  // beyond the far plane
    world.Frame(1 / 60.f);
    EXPECT_EQ(probe->invisible, 1);
    r->GetObject().SetPosition({0, 0, 10});
    world.Frame(1 / 60.f);
    EXPECT_EQ(probe->visible, 2);

    // Hiding the object or switching the renderer off makes it invisible.
    r->GetObject().SetActive(false);
    world.Frame(1 / 60.f);
    EXPECT_EQ(probe->invisible, 2);
    r->GetObject().SetActive(true);
    world.Frame(1 / 60.f);
    EXPECT_EQ(probe->visible, 3);
    r->SetEnabled(false);
    world.Frame(1 / 60.f);
    EXPECT_EQ(probe->invisible, 3);
}

TEST_F(CameraFixture, VisibilityNeedsAMainCameraAndSurvivesRemovals) {
    MeshRenderer* a = Ball("a", {0, 0, 10});
    MeshRenderer* b = Ball("b", {1, 0, 10});
    auto* pb = b->GetObject().AddComponent<SeenProbe>();
    world.Frame(1 / 60.f);
    EXPECT_EQ(world.Sys<RenderScene>().VisibleCount(), 2u);
    world.Destroy(&a->GetObject());
    world.Frame(1 / 60.f);
    EXPECT_EQ(world.Sys<RenderScene>().Renderers().size(), 1u);
    // Removing a neighbour must not disturb the state kept for b: still one entry, not a second
    // one.
    EXPECT_EQ(pb->visible, 1);
    // With no usable main camera nothing counts as seen, so b gets its exit call although it has
    // not moved.
    cam->GetObject().SetActive(false);
    world.Frame(1 / 60.f);
    EXPECT_FALSE(b->IsVisible());
    EXPECT_EQ(pb->invisible, 1);
}

// What a world sees of its renderers while the camera pans past them, with every renderer tested
// (drawing) or only those heard or read (nothing draws): both must tell the same story.
std::vector<std::string> PanPast(bool testEvery) {
    // Display is left at its default 540 x 960, so the view reaches about 18 degrees to each side
    // of the camera's heading.
    World world;
    Object* camObj = world.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>();
    world.Sys<RenderScene>().SetTestEveryRenderer(testEvery);
    auto ball = [&](const std::string& name, Vec3 at) {
        Object* o = world.CreateObject(name);
        o->SetPosition(at);
        return o->AddComponent<MeshRenderer>(meshgen::Sphere(), MakeMaterial({1, 0, 0, 1}));
    };
    MeshRenderer* heard = ball("heard", {6, 0, 10});
    auto* probe = heard->GetObject().AddComponent<SeenProbe>();
    MeshRenderer* watched = ball("watched", {-6, 0, 10});
    watched->WatchVisibility();
    MeshRenderer* readLate = ball("readLate", {6.4f, 0, 7.7f});  // seen from the turn at frame 30 on
    // Neither heard nor read, so it adds nothing to the story; it is the kind of renderer the
    // reduced mode may skip.
    MeshRenderer* never = ball("never", {0, 0, 12});
    // Watched, and heard, only once the pan is under way; in view for a while from frame 20.
    MeshRenderer* watchedLate = ball("watchedLate", {3.4f, 0, 9.4f});
    MeshRenderer* heardLate = ball("heardLate", {3.4f, 1, 9.4f});
    SeenProbe* lateProbe = nullptr;
    std::vector<std::string> story;
    for (int f = 0; f < 40; ++f) {
        if (f == 20) watchedLate->WatchVisibility();
        if (f == 25) lateProbe = heardLate->GetObject().AddComponent<SeenProbe>();  // in view already
        // Turns 3 degrees a frame, from -60 at frame 0 to 57 at frame 39. The watched ball lies at
        // about -31 degrees, the two late ones at 20, the heard one at 31 and readLate at 40.
        camObj->SetEuler({0, float(f - 20) * 3.f, 0});
        world.Frame(1 / 60.f);
        // One line per frame: the heard ball's entries/exits, then whether the watched one is
        // visible. Later columns join as their renderers come into use.
        std::string line = std::to_string(probe->visible) + "/" + std::to_string(probe->invisible) + " " +
                           std::to_string(watched->IsVisible());
        if (f >= 20) line += " late " + std::to_string(watchedLate->IsVisible());
        if (f >= 25)
            line += " " + std::to_string(lateProbe->visible) + "/" + std::to_string(lateProbe->invisible);
        // Not read before frame 30 on purpose: an earlier IsVisible call would make it a renderer
        // that is read, and the first-read case would go untested.
        if (f >= 30) line += " " + std::to_string(readLate->IsVisible());
        if (f == 35) {
            // Made after this pass: not tested yet, so not visible, as with every renderer tested.
            MeshRenderer* fresh = ball("fresh", {7.07f, 0, 7.07f});  // straight ahead
            line += " fresh " + std::to_string(fresh->IsVisible());
        }
        story.push_back(line);
    }
    (void)never;
    return story;
}

TEST(Visibility, RenderersLeftOutWhereNothingDrawsAnswerAsIfTested) {
    const std::vector<std::string> every = PanPast(true), heardOrRead = PanPast(false);
    // The main check: the whole stories must match. The lines picked out below guard against both
    // modes being wrong in the same way.
    EXPECT_EQ(heardOrRead, every);
    // The heading is -45 degrees here, 14 away from the watched ball and so within the 18 of the
    // view.
    EXPECT_EQ(every[5], "0/0 1") << "the watched one seen early";
    EXPECT_EQ(every[22], "0/0 0 late 1") << "watched late, seen";
    // The late probe shows 0/0 because its ball was in view before the probe came; joining late
    // does not replay the entry call.
    EXPECT_EQ(every[26], "1/0 0 late 1 0/0") << "heard late, in view since before";
    // The heading is 48 degrees, 28 past the late balls. The late probe therefore has an exit
    // without an entry, 0/1, which listeners must be able to take.
    EXPECT_EQ(every[36], "1/0 0 late 0 0/1 1") << "both out of sight again";
    EXPECT_EQ(every[30], "1/0 0 late 1 0/0 1")
        << "the heard one seen; the one read late seen at its first read";
    EXPECT_EQ(every[39].substr(0, 3), "1/1") << "the heard one out of sight again";
}

TEST_F(CameraFixture, OnlyHeardOrReadRenderersAreTestedWhereNothingDraws) {
    world.Sys<RenderScene>().SetTestEveryRenderer(false);
    for (float x : {-1.f, 0.f, 1.f}) Ball("plain", {x, 0, 10});
    Ball("heard", {0, 1, 10})->GetObject().AddComponent<SeenProbe>();
    world.Frame(1 / 60.f);
    // All four balls are in view, but the three plain ones have no listener and no reader, so they
    // are not counted.
    EXPECT_EQ(world.Sys<RenderScene>().VisibleCount(), 1u);
    world.Sys<RenderScene>().SetTestEveryRenderer(true);
    world.Frame(1 / 60.f);
    EXPECT_EQ(world.Sys<RenderScene>().VisibleCount(), 4u);
}

TEST_F(CameraFixture, AThrowingListenerIsReportedAndOthersStillHear) {
    struct Thrower : ComponentOf<Thrower> {
        void OnBecameVisible() override { throw std::runtime_error("boom"); }
    };
    MeshRenderer* r = Ball("ball", {0, 0, 10});
    // Added before the probe, so the throw has a chance to cut off a listener that comes after it.
    r->GetObject().AddComponent<Thrower>();
    auto* probe = r->GetObject().AddComponent<SeenProbe>();
    // Must return normally: an exception escaping the visibility pass would fail the test here.
    world.Frame(1 / 60.f);
    EXPECT_EQ(probe->visible, 1);
}

TEST(Materials, SharedByReferenceAndCopiedPerRenderer) {
    World world;
    MaterialPtr road = MakeMaterial(Color::Bytes(90, 90, 110), "mtrRoad");
    MeshPtr cube = meshgen::Cube();
    auto* a = world.CreateObject("piece1")->AddComponent<MeshRenderer>(cube, road);
    auto* b = world.CreateObject("piece2")->AddComponent<MeshRenderer>(cube, road);

    // Colouring the shared material colours every piece.
    road->color = Color::Bytes(255, 120, 0);
    EXPECT_EQ(a->sharedMaterial->color, Color::Bytes(255, 120, 0));
    EXPECT_EQ(b->sharedMaterial->color, Color::Bytes(255, 120, 0));
    EXPECT_FALSE(a->HasOwnMaterial());

    // material() gives this renderer a copy: its changes stay here.
    MaterialPtr own = a->material();
    EXPECT_NE(own, road);
    EXPECT_EQ(own->color, road->color);
    own->color = Color{0, 1, 0, 1};
    EXPECT_EQ(b->sharedMaterial->color, Color::Bytes(255, 120, 0));
    EXPECT_EQ(a->material(), own) << "one copy, not one per call";
    road->color = Color{0, 0, 1, 1};
    EXPECT_EQ(a->sharedMaterial->color, (Color{0, 1, 0, 1})) << "the copy no longer follows the shared one";

    // Assigning a shared material again: the next material() copies that one.
    a->sharedMaterial = road;
    // The field was assigned directly, with no call to give up the old copy, yet the renderer must
    // notice that it no longer uses its own material.
    EXPECT_FALSE(a->HasOwnMaterial());
    MaterialPtr second = a->material();
    EXPECT_NE(second, road);
    // A new copy of the reassigned material, not the earlier one brought back with its old colour.
    EXPECT_NE(second, own);

    // A copy of a renderer owning its material owns a copy of it; one sharing keeps sharing.
    auto cloneA = a->Clone();
    auto* ca = static_cast<MeshRenderer*>(cloneA.get());
    EXPECT_TRUE(ca->HasOwnMaterial());
    EXPECT_NE(ca->sharedMaterial, a->sharedMaterial);
    EXPECT_EQ(ca->sharedMaterial->color, a->sharedMaterial->color);
    auto cloneB = b->Clone();
    // Compares the pointers, not the colours: the clone must hold the very same material so that
    // later recolouring still reaches it.
    EXPECT_EQ(static_cast<MeshRenderer*>(cloneB.get())->sharedMaterial, road);

    // No material at all: material() makes a white one.
    auto* c = world.CreateObject("bare")->AddComponent<MeshRenderer>();
    EXPECT_EQ(c->material()->color, (Color{1, 1, 1, 1}));
    EXPECT_TRUE(c->HasOwnMaterial());
}

TEST(Particles, BurstLivesAndDiesWithTheGameClock) {
    World world;
    Object* o = world.CreateObject("fx");
    auto* ps = o->AddComponent<ParticleSystem>();  // plays on creation
    // Stopped before the preset goes on, so the count below comes from the Play that follows and
    // not from the start on creation.
    ps->Stop(true);
    ps->ApplyPreset(ParticleSystem::Preset::Burst);
    ps->Play();
    // The burst is out as soon as Play returns, before any frame has run.
    EXPECT_EQ(ps->Particles().size(), size_t(ps->burstCount));
    world.GetTime().timeScale = 0;
    // Two seconds of frames, twice what empties the system below, so particles ageing on unscaled
    // time would be gone by now.
    for (int i = 0; i < 120; ++i) world.Frame(1 / 60.f);
    EXPECT_EQ(ps->Particles().size(), size_t(ps->burstCount)) << "paused time stops particles";
    world.GetTime().timeScale = 1;
    for (int i = 0; i < 60; ++i) world.Frame(1 / 60.f);  // longer than the longest life
    EXPECT_TRUE(ps->Particles().empty());
    EXPECT_FALSE(ps->IsAlive());
}

TEST(Particles, TrailEmitsAlongThePathAndRespectsTheCap) {
    World world;
    Object* o = world.CreateObject("trail");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->ApplyPreset(ParticleSystem::Preset::Trail);
    ps->rateOverDistance = 10;
    // Far longer than the test runs, so no particle dies and the count equals what was emitted.
    ps->lifetime = {100, 100};
    ps->Play();
    world.Frame(1 / 60.f);
    EXPECT_TRUE(ps->Particles().empty()) << "standing still leaves no trail";
    for (int i = 1; i <= 10; ++i) {
        o->SetPosition({0, 0, float(i) * 0.1f});
        world.Frame(1 / 60.f);
    }
    // The tolerance of one allows for float rounding in the ten 0.1 steps.
    EXPECT_NEAR(float(ps->Particles().size()), 10.f, 1.f);  // 1 unit at 10 per unit
    // Particles lie on the path covered so far, not ahead of the object, which has stopped at z =
    // 1.
    for (const Particle& p : ps->Particles()) EXPECT_LE(p.position.z, 1.05f);
    ps->maxParticles = 12;
    o->SetPosition({0, 0, 50});
    world.Frame(1 / 60.f);
    // The jump of 49 units asks for about 490 particles, but with some 10 alive there is room for
    // only a couple more; the total stops exactly at the cap.
    EXPECT_EQ(ps->Particles().size(), 12u);
}
