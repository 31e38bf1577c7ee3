#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"

using namespace engine;

namespace {

// Writes every contact and trigger event it receives as "<object> <kind> <other>".
struct Recorder : ComponentOf<Recorder> {
    std::vector<std::string>* log = nullptr;
    std::vector<Contact> contacts;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void Note(const char* kind, const Contact& c) {
        log->push_back(GetObject().name + " " + kind + " " + c.otherName);
        contacts.push_back(c);
    }
    void OnCollisionEnter(const Contact& c) override { Note("enter", c); }
    void OnCollisionExit(const Contact& c) override { Note("exit", c); }
    void OnTriggerEnter(const Contact& c) override { Note("tenter", c); }
    void OnTriggerExit(const Contact& c) override { Note("texit", c); }
};

class Physics : public ::testing::Test {
  protected:
    World w;
    PhysicsWorld& phys = w.Sys<PhysicsWorld>();
    std::vector<std::string> log;

    Object* Ground(const Vec3& size = {20, 1, 20}, const std::string& name = "Ground") {
        Object* o = w.CreateObject(name);
        o->SetPosition({0, -size.y / 2, 0});
        o->AddComponent<BoxCollider>(size);
        return o;
    }
    Rigidbody* Ball(const std::string& name, const Vec3& pos, float radius = 0.5f) {
        Object* o = w.CreateObject(name);
        o->tag = "Ball";
        o->SetPosition(pos);
        o->AddComponent<SphereCollider>(radius);
        return o->AddComponent<Rigidbody>();
    }
    Recorder* Record(Object* o) { return o->AddComponent<Recorder>(&log); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) w.Frame(0.02f);
    }
    int Count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
};

TEST_F(Physics, RestingBodyBeginsOnceAndEndsOnceWhenItLeaves) {
    Object* ground = Ground();
    Rigidbody* ball = Ball("Ball", {0, 1, 0});
    Record(ground);
    Recorder* rec = Record(&ball->GetObject());

    Steps(200);  // falls, settles and falls asleep
    EXPECT_NEAR(ball->GetObject().Position().y, 0.5f, 0.05f);
    EXPECT_EQ(Count("Ball enter Ground"), 1);
    EXPECT_EQ(Count("Ground enter Ball"), 1);
    EXPECT_EQ(Count("Ball exit Ground"), 0);
    ASSERT_FALSE(rec->contacts.empty());
    const Contact& c = rec->contacts.front();
    EXPECT_EQ(c.other.Get(), ground);
    EXPECT_EQ(c.otherTag, "Untagged");
    EXPECT_EQ(c.otherCollider.Get(), ground->GetComponent<Collider>());
    EXPECT_EQ(c.collider.Get(), ball->GetObject().GetComponent<Collider>());
    EXPECT_NEAR(c.normal.y, 1.f, 1e-3f);  // from the ground toward the ball
    EXPECT_NEAR(c.point.y, 0.f, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 1.f);  // the ground comes up at the falling ball

    ball->SetVelocity({0, 8, 0});
    Steps(10);
    EXPECT_EQ(Count("Ball exit Ground"), 1);
    EXPECT_EQ(Count("Ground exit Ball"), 1);
    Steps(100);  // lands again
    EXPECT_EQ(Count("Ball enter Ground"), 2);
    EXPECT_EQ(Count("Ball exit Ground"), 1);
}

TEST_F(Physics, TriggersReportEnterAndExitAndLetBodiesThrough) {
    Object* zone = w.CreateObject("Zone");
    zone->SetPosition({0, 0, 0});
    zone->AddComponent<BoxCollider>(Vec3(4, 1, 4))->SetTrigger(true);
    Record(zone);
    Rigidbody* ball = Ball("Ball", {0, 2, 0});
    Record(&ball->GetObject());

    Steps(60);
    EXPECT_LT(ball->GetObject().Position().y, -3.f);  // fell through
    EXPECT_EQ(log, (std::vector<std::string>{"Zone tenter Ball", "Ball tenter Zone", "Zone texit Ball",
                                             "Ball texit Zone"}));
}

TEST_F(Physics, KinematicTriggerFindsStaticMarkersAndDisablingEndsTheOverlap) {
    // A scoop's trigger sweeps over a marker on the road; the marker switches itself off.
    Object* marker = w.CreateObject("Door");
    marker->SetPosition({0, 0.5f, 5});
    auto* markerBox = marker->AddComponent<BoxCollider>(Vec3(4, 1, 0.5f));
    markerBox->SetTrigger(true);
    Object* scoop = w.CreateObject("Sweeper");
    auto* rb = scoop->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    scoop->AddComponent<BoxCollider>(Vec3(1))->SetTrigger(true);
    Record(scoop);

    for (int i = 0; i < 60 && Count("Sweeper tenter Door") == 0; ++i) {
        rb->MovePosition(scoop->Position() + Vec3(0, 0, 0.2f));
        Steps(1);
    }
    ASSERT_EQ(Count("Sweeper tenter Door"), 1);
    markerBox->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(Count("Sweeper texit Door"), 1);
    markerBox->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Count("Sweeper tenter Door"), 2);
}

TEST_F(Physics, LayerMatrixDecidesWhatCollides) {
    struct Case {
        int ballLayer, groundLayer;
        bool rests;
    } cases[] = {{0, 0, true}, {3, 5, false}, {5, 3, false}, {3, 6, true}, {18, 0, true}};
    phys.SetLayerCollision(3, 5, false);
    EXPECT_FALSE(phys.LayersCollide(5, 3));
    EXPECT_TRUE(phys.LayersCollide(3, 6));
    EXPECT_EQ(phys.CollisionMask(3), ~(1u << 5));
    float x = 0;
    for (const Case& c : cases) {
        Object* g =
            Ground({1, 1, 1}, "G" + std::to_string(c.ballLayer) + "_" + std::to_string(c.groundLayer));
        g->SetPosition({x, -0.5f, 0});
        g->layer = c.groundLayer;
        Rigidbody* b = Ball("B", {x, 1, 0});
        b->GetObject().layer = c.ballLayer;
        Steps(60);
        EXPECT_EQ(b->GetObject().Position().y > 0.4f, c.rests) << c.ballLayer << " on " << c.groundLayer;
        x += 3;
    }
}

TEST_F(Physics, ChangingLayerOrMatrixAtRunTimeRefilters) {
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Steps(30);
    EXPECT_NEAR(ball->GetObject().Position().y, 0.5f, 0.05f);
    phys.SetLayerCollision(0, 7, false);
    ball->GetObject().layer = 7;  // the ground is on layer 0
    Steps(30);
    EXPECT_LT(ball->GetObject().Position().y, -0.5f);
}

TEST_F(Physics, DragDividesVelocityByOnePlusDragTimesStep) {
    struct Case {
        float drag, angularDrag;
        int steps;
    } cases[] = {{0, 0, 5}, {2, 3, 1}, {2, 3, 5}, {10, 0.5f, 20}};
    for (const Case& c : cases) {
        World world;
        Object* o = world.CreateObject("B");
        o->AddComponent<SphereCollider>(0.5f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetDrag(c.drag);
        rb->SetAngularDrag(c.angularDrag);
        rb->SetVelocity({10, 0, 0});
        rb->SetAngularVelocity({0, 5, 0});
        float x = 0, v = 10;
        for (int i = 0; i < c.steps; ++i) {
            world.Frame(0.02f);
            v /= 1 + c.drag * 0.02f;
            x += v * 0.02f;
        }
        EXPECT_NEAR(rb->Velocity().x, 10 / std::pow(1 + c.drag * 0.02f, float(c.steps)), 1e-4f) << c.drag;
        EXPECT_NEAR(rb->AngularVelocity().y, 5 / std::pow(1 + c.angularDrag * 0.02f, float(c.steps)), 1e-4f);
        EXPECT_NEAR(o->Position().x, x, 1e-4f);
    }
}

TEST_F(Physics, ForcesAndTorquesFollowTheirModeOverOneStep) {
    // A 2 kg ball of radius 0.5 (inertia 2/5 m r² = 0.2) without gravity or drag, pushed once.
    const float dt = 0.02f, mass = 2, inertia = 0.2f;
    struct Case {
        ForceMode mode;
        float linear;   // expected speed change per unit of force
        float angular;  // expected spin change per unit of torque
    } cases[] = {{ForceMode::Force, dt / mass, dt / inertia},
                 {ForceMode::Acceleration, dt, dt},
                 {ForceMode::Impulse, 1 / mass, 1 / inertia},
                 {ForceMode::VelocityChange, 1, 1}};
    int i = 0;
    for (const Case& c : cases) {
        Rigidbody* rb = Ball("B" + std::to_string(i), {float(i) * 3, 0, 0});
        ++i;
        rb->SetMass(mass);
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0);
        rb->AddForce({0, 0, 3}, c.mode);
        rb->AddTorque({0, 5, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->Velocity().z, 3 * c.linear, 1e-3f) << int(c.mode);
        EXPECT_NEAR(rb->AngularVelocity().y, 5 * c.angular, 1e-3f) << int(c.mode);
        Steps(1);  // a force lasts one step; the speed it gave stays
        EXPECT_NEAR(rb->Velocity().z, 3 * c.linear, 1e-3f) << int(c.mode);
    }

    // Frozen axes take nothing; kinematic bodies ignore forces.
    Rigidbody* frozen = Ball("Frozen", {0, 5, 0});
    frozen->SetUseGravity(false);
    frozen->SetConstraints(FreezePositionZ | FreezeRotationY);
    frozen->AddForce({1, 0, 1}, ForceMode::VelocityChange);
    frozen->AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    Rigidbody* pushed = Ball("Kinematic", {0, 10, 0});
    pushed->SetKinematic(true);
    pushed->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_EQ(frozen->Velocity(), Vec3(1, 0, 0));
    EXPECT_EQ(frozen->AngularVelocity(), Vec3(0));
    EXPECT_EQ(pushed->Velocity(), Vec3(0));
}

TEST_F(Physics, ExplosionImpulseFollowsDistanceFalloffAndUpwardModifier) {
    const float s = 1 / std::sqrt(1 + 1.5f * 1.5f);  // (0, 1, 1.5) normalised
    struct Case {
        bool box;
        Vec3 centre;
        float force, radius, upwards;
        Vec3 velocity;  // of a body of mass 2
    } cases[] = {
        {false, {0, 0, -2}, 10, 4, 0, {0, 0, 6.25f / 2}},  // d = 1.5: 10 × (1 − 1.5/4)
        {false, {0, 0, -2}, 10, 1, 0, {0, 0, 0}},          // out of reach
        {false, {0, 0, -2}, 10, 4, 1, {0, 6.25f * s / 2, 6.25f * 1.5f * s / 2}},  // lifted
        {true, {3, 0, 0}, 8, 5, 0, {-2, 0, 0}},    // box face at d = 2.5: 8 × 0.5, away
        {false, {0, 0, -10}, 4, 0, 0, {0, 0, 2}},  // no radius: full force
    };
    for (const Case& c : cases) {
        World world;
        Object* o = world.CreateObject("B");
        if (c.box)
            o->AddComponent<BoxCollider>(Vec3(1));
        else
            o->AddComponent<SphereCollider>(0.5f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetUseGravity(false);
        rb->AddExplosionForce(c.force, c.centre, c.radius, c.upwards);
        Vec3 v = rb->Velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f) << c.centre.z << " r " << c.radius << " u " << c.upwards;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
    }
}

TEST_F(Physics, FreezesHoldPositionAxesAndRotation) {
    struct Case {
        uint32_t freeze;
        Vec3 expectMoved;  // 1 where the position may change
        bool spins;
    } cases[] = {{FreezeNone, {1, 1, 1}, true},
                 {FreezePositionX, {0, 1, 1}, true},
                 {FreezePositionY | FreezePositionZ, {1, 0, 0}, true},
                 {FreezeRotation, {1, 1, 1}, false},
                 {FreezeAll, {0, 0, 0}, false}};
    for (const Case& c : cases) {
        World world;
        Object* o = world.CreateObject("B");
        o->AddComponent<BoxCollider>(Vec3(1));
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetConstraints(c.freeze);
        rb->SetVelocity({3, 4, 5});
        rb->AddForceAtPosition({0, 0, 2}, {0, 0.5f, 0}, ForceMode::Impulse);  // off-centre: spins about x
        for (int i = 0; i < 10; ++i) world.Frame(0.02f);
        Vec3 p = o->Position();
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(std::abs(p[a]) > 0.01f, c.expectMoved[a] > 0) << c.freeze << " axis " << a;
        EXPECT_EQ(std::abs(o->Rotation().w) < 0.9999f, c.spins) << c.freeze;
    }
}

TEST_F(Physics, KinematicMovePushesDynamicSphereAndReportsOnTheCompoundChild) {
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 2});
    Record(&ball->GetObject());
    // A U-shaped pusher: back wall and two side walls as children of one kinematic body.
    Object* pusher = w.CreateObject("Pusher");
    pusher->SetPosition({0, 0.5f, 0});
    auto* prb = pusher->AddComponent<Rigidbody>();
    prb->SetKinematic(true);
    Object* back = w.CreateObject("Back", pusher);
    back->AddComponent<BoxCollider>(Vec3(3, 1, 0.2f));
    for (float side : {-1.4f, 1.4f}) {
        Object* wall = w.CreateObject("Side", pusher);
        wall->SetLocalPosition({side, 0, 1});
        wall->AddComponent<BoxCollider>(Vec3(0.2f, 1, 2));
    }
    Record(pusher);
    Record(back);

    for (int i = 0; i < 100; ++i) {
        prb->MovePosition(pusher->Position() + Vec3(0, 0, 2 * 0.02f));
        Steps(1);
    }
    EXPECT_NEAR(pusher->Position().z, 4.f, 1e-3f);
    EXPECT_NEAR(prb->Velocity().z, 2.f, 1e-3f);       // derived from the move
    EXPECT_GT(ball->GetObject().Position().z, 4.5f);  // ahead of the back wall
    EXPECT_NEAR(ball->GetObject().Position().x, 0.f, 0.5f);
    // The ball meets the body (named by its object); the wall's object and the body's object both hear.
    EXPECT_GE(Count("Ball enter Pusher"), 1);
    EXPECT_EQ(Count("Back enter Ball"), Count("Ball enter Pusher"));
    EXPECT_EQ(Count("Pusher enter Ball"), Count("Ball enter Pusher"));
    EXPECT_EQ(Count("Pusher enter Ground"), 0);  // kinematic and static pass through each other
    for (const Contact& c : ball->GetObject().GetComponent<Recorder>()->contacts)
        if (c.otherName == "Pusher") {
            EXPECT_EQ(c.otherCollider.Get(), back->GetComponent<Collider>());
            EXPECT_EQ(c.other.Get(), pusher);
        }
    EXPECT_EQ(back->GetComponent<Collider>()->AttachedRigidbody(), prb);
}

TEST_F(Physics, OverlapSphereFindsShapesByDistanceLayerAndTriggerFlag) {
    auto make = [&](const std::string& name, const Vec3& pos, int layer) {
        Object* o = w.CreateObject(name);
        o->SetPosition(pos);
        o->layer = layer;
        return o;
    };
    make("Sphere", {0, 0, 0}, 0)->AddComponent<SphereCollider>(0.5f);
    make("Box", {3, 0, 0}, 2)->AddComponent<BoxCollider>(Vec3(1));
    make("Capsule", {0, 0, 3}, 0)->AddComponent<CapsuleCollider>(0.25f, 2.f, 2);  // along z: 2 .. 4
    make("Trigger", {-3, 0, 0}, 0)->AddComponent<SphereCollider>(1.f)->SetTrigger(true);
    Object* mesh = make("Mesh", {0, 0, -3}, 0);
    mesh->AddComponent<MeshCollider>(std::vector<Vec3>{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 1, 0}});
    Object* body = make("Body", {0, 3, 0}, 0);
    body->AddComponent<Rigidbody>()->SetUseGravity(false);
    body->AddComponent<SphereCollider>(0.5f);
    w.CreateObject("Part", body)->AddComponent<SphereCollider>(0.5f, Vec3(0.5f, 0, 0));

    auto names = [&](const Vec3& c, float r, uint32_t mask = kAllLayers, bool triggers = true) {
        std::vector<std::string> out;
        for (Collider* col : phys.OverlapSphere(c, r, mask, triggers)) out.push_back(col->GetObject().name);
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names({0, 0, 0}, 0.1f), V{"Sphere"});
    EXPECT_EQ(names({1.5f, 0, 0}, 1.01f), (V{"Box", "Sphere"}));  // both surfaces 1.0 away
    EXPECT_EQ(names({1.5f, 0, 0}, 0.99f), V{});
    EXPECT_EQ(names({1.5f, 0, 0}, 1.01f, ~(1u << 2)), V{"Sphere"});
    EXPECT_EQ(names({0, 0, 1.85f}, 0.2f), V{"Capsule"});  // cap tip at z = 2
    EXPECT_EQ(names({-1.5f, 0, 0}, 0.6f), V{"Trigger"});
    EXPECT_EQ(names({-1.5f, 0, 0}, 0.6f, kAllLayers, false), V{});
    EXPECT_EQ(names({0, 1.1f, -3}, 0.15f), V{"Mesh"});  // the hull's apex is at y = 1
    EXPECT_EQ(names({0, 1.3f, -3}, 0.15f), V{});
    EXPECT_EQ(names({1.5f, 3, 0}, 0.6f), V{"Part"});
    auto objects = phys.OverlapSphereObjects({0.5f, 3, 0}, 1.f);
    EXPECT_EQ(objects.size(), 2u);  // Body and Part, once each
}

TEST_F(Physics, DestroyingOrDeactivatingAnObjectMidContactEndsItForTheOtherSide) {
    Ground();
    Record(w.Find("Ground"));
    Rigidbody* a = Ball("A", {-2, 0.5f, 0});
    Rigidbody* b = Ball("B", {2, 0.5f, 0});
    Record(&a->GetObject());
    Record(&b->GetObject());
    Object* zone = w.CreateObject("Zone");
    zone->AddComponent<BoxCollider>(Vec3(1))->SetTrigger(true);
    zone->SetPosition({2, 0.5f, 0});
    Steps(20);
    ASSERT_EQ(Count("Ground enter A"), 1);
    ASSERT_EQ(Count("B tenter Zone"), 1);

    log.clear();
    w.Destroy(&a->GetObject());
    Steps(1);  // still colliding during the frame it was destroyed in; removed at its end
    Steps(1);
    EXPECT_EQ(log, std::vector<std::string>{"Ground exit A"});

    log.clear();
    b->GetObject().SetActive(false);
    Steps(1);
    EXPECT_EQ(log, std::vector<std::string>{"Ground exit B"});  // the zone has no recorder
    b->GetObject().SetActive(true);
    Steps(1);
    EXPECT_EQ(Count("Ground enter B"), 1);
    EXPECT_EQ(Count("B tenter Zone"), 1);

    // A child collider of a body that leaves is named by its body, as while it touched.
    Object* part = w.CreateObject("Part", &b->GetObject());
    part->AddComponent<BoxCollider>(Vec3(0.2f))->SetCenter({0, -0.405f, 0});  // a little into the ground
    Steps(1);
    log.clear();
    w.Destroy(part);
    Steps(2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Ground exit B");
    EXPECT_EQ(Count("Ground exit Part"), 0);
    EXPECT_EQ(Count("Ground exit B") - Count("B exit Ground"), 1);  // the part's end has no mirror

    log.clear();
    w.Destroy(zone);
    Steps(2);
    EXPECT_EQ(log, std::vector<std::string>{"B texit Zone"});
    EXPECT_EQ(phys.GetStats().rigidBodies, 1);
}

TEST_F(Physics, MovingAnObjectTeleportsItsBody) {
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Steps(5);
    ball->GetObject().SetPosition({5, 3, 1});
    Steps(1);
    Vec3 p = ball->GetObject().Position();
    EXPECT_NEAR(p.x, 5.f, 1e-3f);
    EXPECT_NEAR(p.z, 1.f, 1e-3f);
    EXPECT_LT(p.y, 3.f);  // and falls from there
    EXPECT_GT(p.y, 2.9f);

    // A child collider moved under its body moves with it.
    Object* holder = w.CreateObject("Holder");
    holder->SetPosition({0, 5, 0});
    holder->AddComponent<Rigidbody>()->SetKinematic(true);
    Object* part = w.CreateObject("Part", holder);
    part->AddComponent<SphereCollider>(0.5f);
    Steps(1);
    part->SetLocalPosition({0, 0, 10});
    Steps(1);
    EXPECT_EQ(phys.OverlapSphere({0, 5, 10}, 0.1f).size(), 1u);
    EXPECT_TRUE(phys.OverlapSphere({0, 5, 0}, 0.1f).empty());
}

// Drives a kinematic body forward (and sideways by `steer`) with MovePosition every step.
struct Drive : ComponentOf<Drive> {
    Rigidbody* rb = nullptr;
    float speed = 5, steer = 0;
    void FixedUpdate() override {
        float dt = GetTime().fixedDeltaTime;
        rb->MovePosition(GetObject().Position() + Vec3(steer * dt, 0, speed * dt));
    }
};

TEST_F(Physics, StepTweenAndMovePositionShareTheBodyAxisByAxis) {
    // The scoop drives forward by MovePosition while a tween on the step centres it on x.
    Object* scoop = w.CreateObject("Sweeper");
    scoop->SetPosition({3, 0.5f, 0});
    scoop->AddComponent<BoxCollider>(Vec3(1));
    auto* rb = scoop->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    auto* drive = scoop->AddComponent<Drive>();
    drive->rb = rb;
    drive->steer = 1;  // loses x to the tween, which writes later in the step
    bool done = false;
    Tweens::Of(w).MoveX(scoop, 0, 0.5f).SetUpdateOnPhysicsStep().SetEase(Ease::Linear).OnComplete([&] {
        done = true;
    });
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, -3 / 0.5f, 0.05f);  // swept, not teleported: it pushes what it meets
    EXPECT_NEAR(rb->Velocity().z, 5, 0.05f);
    Steps(25);  // 0.5 s, and the step that rounding leaves
    ASSERT_TRUE(done);
    EXPECT_NEAR(scoop->Position().x, 0, 1e-4f);
    EXPECT_NEAR(scoop->Position().z, 26 * 0.1f, 1e-3f);
    Steps(5);  // steering has x again
    EXPECT_NEAR(scoop->Position().x, 5 * 0.02f, 1e-4f);
    EXPECT_NEAR(scoop->Position().z, 31 * 0.1f, 1e-3f);

    // A move that names an axis after the object was written wins it.
    struct WriteThenMove : ComponentOf<WriteThenMove> {
        Rigidbody* rb = nullptr;
        void FixedUpdate() override {
            GetObject().SetPosition(GetObject().Position() + Vec3(1, 0, 0));
            rb->MovePosition(GetObject().Position() + Vec3(-2, 0, 0));
        }
    };
    drive->SetEnabled(false);
    scoop->AddComponent<WriteThenMove>()->rb = rb;
    float x = scoop->Position().x;
    Steps(1);
    EXPECT_NEAR(scoop->Position().x, x - 1, 1e-4f);

    // Placing it back at the start by its transform, inside a step or outside one, jumps: no sweep
    // across the level that would fling what stands there.
    struct PlaceBack : ComponentOf<PlaceBack> {
        void FixedUpdate() override { GetObject().SetPosition({0, 0.5f, -50}); }
    };
    scoop->GetComponent<WriteThenMove>()->SetEnabled(false);
    drive->SetEnabled(true);
    auto* placeBack = scoop->AddComponent<PlaceBack>();
    Steps(1);
    EXPECT_EQ(rb->Velocity(), Vec3(0));
    EXPECT_NEAR(scoop->Position().z, -50, 1e-4f);
    placeBack->SetEnabled(false);
    drive->SetEnabled(false);
    scoop->SetPosition({0, 0.5f, 40});
    Steps(1);
    EXPECT_EQ(rb->Velocity(), Vec3(0));
    EXPECT_NEAR(scoop->Position().z, 40, 1e-4f);
}

TEST_F(Physics, MovingAStaticColliderWakesWhatRestsOnIt) {
    Object* tray = Ground({2, 0.2f, 2}, "Tray");
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Steps(150);  // asleep by now
    ASSERT_TRUE(ball->IsSleeping());
    tray->SetPosition({0, -2, 0});  // the floor drops away
    Steps(30);
    EXPECT_LT(ball->GetObject().Position().y, -1.f);
}

TEST_F(Physics, SleepingBodiesStayUntilWoken) {
    Rigidbody* ball = Ball("Ball", {0, 5, 0});
    ball->Sleep();
    EXPECT_TRUE(ball->IsSleeping());
    Steps(20);
    EXPECT_FLOAT_EQ(ball->GetObject().Position().y, 5.f);
    ball->WakeUp();
    EXPECT_FALSE(ball->IsSleeping());
    Steps(20);
    EXPECT_LT(ball->GetObject().Position().y, 4.5f);
}

TEST_F(Physics, ABodyOutOfTheSimulationLeavesWithItsCollidersAndComesBackAsItWas) {
    Ground();
    Record(w.Find("Ground"));
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Object* zone = w.CreateObject("Zone", &ball->GetObject());
    zone->AddComponent<BoxCollider>(Vec3(0.4f))->SetTrigger(true);
    Rigidbody* other = Ball("Other", {3, 0.5f, 0});
    Steps(20);
    ASSERT_EQ(Count("Ground enter Ball"), 1);
    const int touching = phys.GetStats().touchingPairs;

    log.clear();
    ball->SetVelocity({0, 0, 2});
    ball->SetSimulated(false);
    Steps(1);
    EXPECT_EQ(log, std::vector<std::string>{"Ground exit Ball"});  // the leaver's side hears nothing
    EXPECT_EQ(phys.GetStats().rigidBodies, 1);
    EXPECT_EQ(phys.GetStats().touchingPairs, touching - 1);
    EXPECT_EQ(phys.OverlapSphere({0, 0.5f, 0}, 0.6f).size(), 1u);  // the ground, not the body's trigger
    const Vec3 at = ball->GetObject().Position();
    Steps(30);
    EXPECT_EQ(ball->GetObject().Position(), at);
    // Nothing touches it: a body rolled into it passes through.
    other->GetObject().SetPosition({0, 0.5f, 0});
    Steps(5);
    EXPECT_EQ(ball->GetObject().Position(), at);

    other->GetObject().SetPosition({3, 0.5f, 0});
    ball->SetSimulated(true);
    Steps(2);
    EXPECT_EQ(Count("Ground enter Ball"), 1);
    EXPECT_EQ(phys.GetStats().rigidBodies, 2);
    EXPECT_GT(ball->GetObject().Position().z, at.z);  // with the velocity it had
}

TEST_F(Physics, GravityIsPerBodyAndSettable) {
    EXPECT_EQ(phys.Gravity(), Vec3(0, -9.81f, 0));
    Rigidbody* falls = Ball("A", {0, 0, 0});
    Rigidbody* floats = Ball("B", {5, 0, 0});
    floats->SetUseGravity(false);
    Steps(50);
    EXPECT_NEAR(falls->Velocity().y, -9.81f, 0.05f);
    EXPECT_EQ(floats->Velocity(), Vec3(0));
    phys.SetGravity({0, 0, 4});
    Steps(50);
    EXPECT_NEAR(falls->Velocity().z, 4.f, 0.05f);
    EXPECT_EQ(floats->GetObject().Position(), Vec3(5, 0, 0));
}

TEST_F(Physics, ContinuousCollisionStopsFastSmallBodies) {
    for (bool ccd : {false, true}) {
        World world;
        Object* wall = world.CreateObject("Wall");
        wall->SetPosition({0, 0, 5});
        wall->AddComponent<BoxCollider>(Vec3(4, 4, 0.1f));
        Object* o = world.CreateObject("Bullet");
        o->AddComponent<SphereCollider>(0.05f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        if (ccd) rb->SetCollisionDetection(CollisionDetection::Continuous);
        rb->SetVelocity({0, 0, 150});
        for (int i = 0; i < 5; ++i) world.Frame(0.02f);
        EXPECT_EQ(o->Position().z < 5.f, ccd);
    }
}

TEST_F(Physics, MaterialsCombineByTheStrongerMode) {
    struct Case {
        float a;
        PhysicCombine ma;
        float b;
        PhysicCombine mb;
        float expect;
    } cases[] = {{0.2f, PhysicCombine::Average, 0.6f, PhysicCombine::Average, 0.4f},
                 {0.2f, PhysicCombine::Minimum, 0.6f, PhysicCombine::Average, 0.2f},
                 {0.2f, PhysicCombine::Average, 0.6f, PhysicCombine::Multiply, 0.12f},
                 {0.2f, PhysicCombine::Maximum, 0.6f, PhysicCombine::Minimum, 0.6f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CombinePhysic(c.a, c.ma, c.b, c.mb), c.expect);

    // Bouncy balls on a dead floor: Maximum keeps the bounce, Minimum kills it.
    Ground();
    float peak[3] = {0, 0, 0};
    PhysicCombine modes[3] = {PhysicCombine::Maximum, PhysicCombine::Average, PhysicCombine::Minimum};
    Rigidbody* balls[3];
    for (int i = 0; i < 3; ++i) {
        balls[i] = Ball("B" + std::to_string(i), {float(i) * 3, 2, 0});
        PhysicMaterial m;
        m.bounciness = 0.9f;
        m.bounceCombine = modes[i];
        balls[i]->GetObject().GetComponent<Collider>()->SetMaterial(m);
    }
    bool landed[3] = {false, false, false};
    for (int s = 0; s < 100; ++s) {
        Steps(1);
        for (int i = 0; i < 3; ++i) {
            float y = balls[i]->GetObject().Position().y;
            landed[i] = landed[i] || y < 0.55f;
            if (landed[i]) peak[i] = std::max(peak[i], y);
        }
    }
    EXPECT_GT(peak[0], 1.1f);   // combined 0.9 (Bullet loses some of it on the impact step)
    EXPECT_GT(peak[1], 0.58f);  // combined 0.45
    EXPECT_LT(peak[1], peak[0] - 0.4f);
    EXPECT_LT(peak[2], 0.53f);  // combined 0
}

TEST_F(Physics, CylindersConesAndSmallHullsRestAtTheirSizeAndRollOnTheirSides) {
    Ground();
    // A square pyramid, its base at the origin: a small hull, shrunk by its round margin and grown back.
    const std::vector<Vec3> pyramid = {
        {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0}};
    enum Kind { Cylinder, Cone, Pyramid };
    struct Case {
        const char* name;
        Kind kind;
        Vec3 scale, euler;
        float restY;  // the centre's height at rest
    } cases[] = {
        {"Upright", Cylinder, Vec3(1), Vec3(0), 1.f},
        {"Scaled", Cylinder, {0.36f, 0.29f, 0.36f}, Vec3(0), 0.29f},
        {"Lying", Cylinder, Vec3(1), {0, 0, 90}, 0.5f},
        {"Cone", Cone, Vec3(1), Vec3(0), 0.5f},
        {"SmallCone", Cone, Vec3(0.36f), Vec3(0), 0.18f},
        {"Pyramid", Pyramid, Vec3(0.36f), Vec3(0), 0},
        {"PyramidOnItsSide", Pyramid, Vec3(1), {0, 0, 90 + 26.565f}, 0.4472f},  // a side face down
    };
    std::vector<Rigidbody*> bodies;
    float x = -12;  // 3 apart, all on the ground
    for (const Case& c : cases) {
        Object* o = w.CreateObject(c.name);
        o->SetPosition({x += 3, c.restY + 0.3f, 0});
        o->SetLocalScale(c.scale);
        o->SetEuler(c.euler);
        if (c.kind == Cone)
            o->AddComponent<ConeCollider>(0.5f, 1.f);
        else if (c.kind == Pyramid)
            o->AddComponent<MeshCollider>(pyramid);
        else
            o->AddComponent<CylinderCollider>(0.5f, 2.f);
        bodies.push_back(o->AddComponent<Rigidbody>());
    }
    Steps(150);
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_NEAR(bodies[i]->GetObject().Position().y, cases[i].restY, 0.02f) << cases[i].name;
    // Pushed across its axis the lying one rolls on, turning about its axis (now world x).
    Rigidbody* lying = bodies[2];
    lying->SetVelocity({0, 0, 2});
    Steps(10);
    EXPECT_GT(std::abs(lying->AngularVelocity().x), 2.f);
    EXPECT_NEAR(lying->GetObject().Position().y, 0.5f, 0.02f);

    // Nearest points: the side, the top face, the apex (rounded by the margin).
    Object* probe = w.CreateObject("Probe");
    probe->SetPosition({0, 10, 0});
    auto* cyl = probe->AddComponent<CylinderCollider>(0.5f, 2.f);
    auto* cone = w.CreateObject("ProbeCone")->AddComponent<ConeCollider>(0.5f, 1.f);
    cone->GetObject().SetPosition({0, 20, 0});
    const Vec3 side = cyl->ClosestPoint({3, 10.5f, 0}), top = cyl->ClosestPoint({0.2f, 15, 0});
    EXPECT_NEAR(glm::distance(side, Vec3(0.5f, 10.5f, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(top, Vec3(0.2f, 11, 0)), 0, 1e-4f);
    EXPECT_NEAR(cone->ClosestPoint({0, 25, 0}).y, 20.5f, 0.02f);
    EXPECT_EQ(cyl->ClosestPoint({0.1f, 10, 0}), Vec3(0.1f, 10, 0));  // inside
    // The pyramid's faces stay where its points put them; only its edges and apex are rounded.
    auto* hull = w.CreateObject("ProbeHull")->AddComponent<MeshCollider>(pyramid);
    hull->GetObject().SetPosition({0, 30, 0});
    EXPECT_NEAR(glm::distance(hull->ClosestPoint({0.1f, 25, 0.2f}), Vec3(0.1f, 30, 0.2f)), 0, 1e-3f);
    EXPECT_NEAR(hull->ClosestPoint({0, 35, 0}).y, 31, 0.1f);
}

TEST_F(Physics, SwitchedOffComponentsStillHearContactsAndTriggers) {
    // A ball whose behaviour waits until it is first seen falls through a zone and lands unseen.
    Ground();
    Object* zone = w.CreateObject("Zone");
    zone->SetPosition({0, 2, 0});
    zone->AddComponent<BoxCollider>(Vec3(4, 0.5f, 4))->SetTrigger(true);
    Rigidbody* ball = Ball("Ball", {0, 3, 0});
    Recorder* rec = Record(&ball->GetObject());
    rec->SetEnabled(false);
    Steps(100);
    EXPECT_EQ(log, (std::vector<std::string>{"Ball tenter Zone", "Ball texit Zone", "Ball enter Ground"}));

    rec->SetEnabled(true);  // seen at last: it already knows it rests on the ground
    Steps(20);
    EXPECT_EQ(Count("Ball enter Ground"), 1);
}

TEST_F(Physics, MeshCollidersFromAMeshAreItsHullOrItsTriangles) {
    // A V-shaped valley along z: its hull is a full prism, its triangles leave the valley open.
    auto valley = std::make_shared<Mesh>();
    for (float x : {-2.f, 0.f, 2.f})
        for (float z : {-2.f, 2.f}) valley->Add({x, std::abs(x), z}, {0, 1, 0}, {0, 0});
    valley->Quad(0, 1, 3, 2);
    valley->Quad(2, 3, 5, 4);
    struct Case {
        bool convex;
        float restY;
        bool nearMiddleHit;
    } cases[] = {{true, 2.25f, true}, {false, 0.25f * std::sqrt(2.f), false}};
    for (const Case& c : cases) {
        World world;
        Object* road = world.CreateObject("Road");
        auto* mc = road->AddComponent<MeshCollider>(valley, c.convex);
        Object* ball = world.CreateObject("Ball");
        ball->SetPosition({0.01f, 3, 0});
        ball->AddComponent<SphereCollider>(0.25f);
        ball->AddComponent<Rigidbody>();
        for (int i = 0; i < 150; ++i) world.Frame(0.02f);
        EXPECT_NEAR(ball->Position().y, c.restY, 0.03f) << "convex " << c.convex;
        EXPECT_EQ(world.Sys<PhysicsWorld>().OverlapSphere({0, 1, -1}, 0.5f).size(),
                  c.nearMiddleHit ? 1u : 0u);
        Vec3 nearest = mc->ClosestPoint({0.1f, 1, 0});
        if (c.convex)
            EXPECT_EQ(nearest, Vec3(0.1f, 1, 0));  // inside the hull
        else
            EXPECT_NEAR(glm::length(nearest - Vec3(0.55f, 0.55f, 0)), 0, 1e-4f);
    }
}

TEST_F(Physics, EventsReachComponentsThatThrowWithoutStoppingTheStep) {
    struct Thrower : ComponentOf<Thrower> {
        void OnCollisionEnter(const Contact&) override { throw std::runtime_error("boom"); }
    };
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 0.6f, 0});
    ball->GetObject().AddComponent<Thrower>();
    Record(&ball->GetObject());
    Steps(10);
    EXPECT_EQ(Count("Ball enter Ground"), 1);
}

}  // namespace

TEST_F(Physics, ManyBodiesLeavingInOneFrameEachEndTheirContactsForTheOtherSide) {
    // A level's balls go at once: the ground hears one end per ball, in the order they left, and
    // Bullet is left sound for what comes next. Two balls touching each other end their pair too.
    Ground();
    Record(w.Find("Ground"));
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 6; ++i) balls.push_back(Ball("B" + std::to_string(i), {-5.f + 2 * i, 0.5f, 0}));
    balls.push_back(Ball("Twin", {6.f, 0.5f, 0}));
    Rigidbody* stays = Ball("Stays", {-8, 0.5f, 0});
    Record(&balls[5]->GetObject());  // rests on the ground and touches the twin
    Steps(20);
    ASSERT_EQ(Count("Ground enter B3"), 1);
    ASSERT_EQ(Count("B5 enter Twin"), 1);
    ASSERT_EQ(phys.GetStats().touchingPairs, 9);

    log.clear();
    for (int i : {4, 1, 6, 3}) w.Destroy(&balls[size_t(i)]->GetObject());
    balls[0]->GetObject().SetActive(false);  // leaves at once, the others at the end of the frame
    Steps(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Ground exit B0", "Ground exit B4", "Ground exit B1",
                                             "Ground exit Twin", "B5 exit Twin", "Ground exit B3"}));
    EXPECT_EQ(phys.GetStats().touchingPairs, 3);
    EXPECT_EQ(phys.GetStats().rigidBodies, 3);

    // The world goes on: a new ball lands, the one switched off comes back, nobody hears the gone.
    log.clear();
    Ball("New", {0.3f, 2, 0});  // clear of B2
    balls[0]->GetObject().SetActive(true);
    Steps(50);
    EXPECT_EQ(Count("Ground enter New"), 1);
    EXPECT_EQ(Count("Ground enter B0"), 1);
    EXPECT_EQ(phys.GetStats().touchingPairs, 5);
    EXPECT_NEAR(stays->GetObject().Position().y, 0.5f, 0.02f);
}
