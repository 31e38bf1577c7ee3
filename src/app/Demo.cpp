/*
 * Builds and runs a small physics scene in which a moving pusher shoves balls along a road into a
 * pit. BuildDemoScene creates all the objects and links the report to the counter and the pusher.
 * After that DemoPusher moves on the physics steps, PitCounter collects the balls that reach the
 * pit floor, and DemoReport watches both and quits the world. The count is printed from the quit
 * handler.
 */
#include "app/Demo.h"

#include <algorithm>
#include <cstdio>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace app {

using engine::Object;
using engine::Vec3;

namespace {

// Road: 4 wide, 40 long, its top at y = 0, from z = 0 to z = 40. The pit lies beyond, 2 deep.
constexpr float kRoadHalfWidth = 2.f;
// The pit starts where the road ends, so the pit's positions and the pusher's end point are
// derived from this.
constexpr float kRoadLength = 40.f;
constexpr float kWallHeight = 1.2f;
constexpr float kPitLength = 4.f;
constexpr float kPitDepth = 2.f;
// Also the balls' starting height, which makes them begin resting on the road.
constexpr float kBallRadius = 0.25f;

// The size is given in full edge lengths: the road is centred at y -0.5 and 1 high, so its top
// lies at 0. No rigidbody is added, so the box stays put.
Object* StaticBox(engine::World& world, const std::string& name, const Vec3& centre, const Vec3& size,
                  Object* parent = nullptr) {
    Object* o = world.CreateObject(name, parent);
    o->SetPosition(centre);
    o->AddComponent<engine::BoxCollider>(size);
    return o;
}

}  // namespace

void PitCounter::OnTriggerEnter(const engine::Contact& c) {
    // Collected by name, so a ball that bounces out of the trigger and back in counts once. This
    // relies on each ball having a name of its own.
    if (c.otherTag == "Ball") counted.insert(c.otherName);
}

void DemoPusher::Start() {
    rb_ = GetObject().GetComponent<engine::Rigidbody>();
}

void DemoPusher::FixedUpdate() {
    if (!rb_ || arrived) return;
    Vec3 p = rb_->Position();
    // The clamp makes the last step land exactly on endZ, so the comparison below is sure to
    // become true.
    p.z = std::min(p.z + speed * GetTime().deltaTime, endZ);
    rb_->MovePosition(p);
    arrived = p.z >= endZ;
}

int DemoReport::Counted() const {
    const PitCounter* c = counter.Get();
    return c ? int(c->counted.size()) : 0;
}

void DemoReport::Update() {
    double now = GetTime().time;
    const DemoPusher* p = pusher.Get();
    // A negative time means not yet; the arrival is recorded once and starts the settling period.
    if (arrivedAt_ < 0 && p && p->arrived) arrivedAt_ = now;
    bool settled = arrivedAt_ >= 0 && now - arrivedAt_ >= settleSeconds;
    if (startedAt_ < 0) startedAt_ = now;
    // Three ways to end: the balls had settleSeconds to come to rest after the pusher arrived, all
    // of them are counted already, or the timeout since the first Update has run out, which covers
    // a pusher that never arrives.
    if (settled || Counted() >= kDemoBalls || now - startedAt_ >= timeout) GetWorld().Quit();
}

void BuildDemoScene(engine::World& world) {
    world.Sys<engine::PhysicsWorld>();

    // The road and its side walls, which run on along the pit.
    Object* road =
        StaticBox(world, "Road", {0, -0.5f, kRoadLength / 2}, {2 * kRoadHalfWidth, 1, kRoadLength});
    road->tag = "Road";
    const float wallLength = kRoadLength + kPitLength;
    for (float side : {-1.f, 1.f})
        StaticBox(world, side < 0 ? "RoadWallLeft" : "RoadWallRight",
                  {side * (kRoadHalfWidth + 0.1f), kWallHeight / 2, wallLength / 2},
                  {0.2f, kWallHeight, wallLength});

    // The pit: a sunken box past the road's end; its floor carries the counting trigger.
    Object* pit = world.CreateObject("Pit");
    const float pitZ = kRoadLength + kPitLength / 2;
    const float floorY = -kPitDepth;
    // The centre lies half the thickness below floorY, so the floor's upper face is at -2.
    StaticBox(world, "PitFloor", {0, floorY - 0.25f, pitZ}, {2 * kRoadHalfWidth + 0.4f, 0.5f, kPitLength},
              pit);
    // The walls run from -2.5, the underside of the floor, up to 1.2, level with the road walls:
    // 3.7 high, centred at -0.65.
    const float wallBottom = floorY - 0.5f, wallTop = kWallHeight;
    const float wallMid = (wallBottom + wallTop) / 2, wallHeight = wallTop - wallBottom;
    // Spans y -2.5 to -1 and so meets the underside of the road, which is 1 thick.
    StaticBox(world, "PitWallNear", {0, (wallBottom - 1) / 2, kRoadLength - 0.1f},
              {2 * kRoadHalfWidth + 0.4f, -1 - wallBottom, 0.2f}, pit);  // under the road's end
    StaticBox(world, "PitWallFar", {0, wallMid, kRoadLength + kPitLength + 0.1f},
              {2 * kRoadHalfWidth + 0.8f, wallHeight, 0.2f}, pit);
    for (float side : {-1.f, 1.f})
        StaticBox(world, side < 0 ? "PitWallLeft" : "PitWallRight",
                  {side * (kRoadHalfWidth + 0.3f), wallMid, pitZ}, {0.2f, wallHeight, kPitLength}, pit);
    Object* counterObj = world.CreateObject("PitCounter", pit);
    // The trigger fills y -2 to -1.6. A ball at rest on the floor has its centre at -1.75 and so
    // lies inside it.
    counterObj->SetPosition({0, floorY + 0.2f, pitZ});
    counterObj->AddComponent<engine::BoxCollider>(Vec3(2 * kRoadHalfWidth + 0.3f, 0.4f, kPitLength - 0.1f))
        ->SetTrigger(true);
    auto* counter = counterObj->AddComponent<PitCounter>();

    // The pusher: a U of three walls, open towards +z, almost as wide as the road.
    Object* pusherObj = world.CreateObject("Pusher");
    pusherObj->tag = "Sweeper";
    pusherObj->SetPosition({0, 0.02f, 1});
    // Kinematic, so the balls cannot push it back or tip it; it goes where MovePosition sends it.
    pusherObj->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    const float inner = kRoadHalfWidth - 0.2f;  // centre of the side walls, 0.1 from the road walls
    Object* back = world.CreateObject("PusherBack", pusherObj);
    back->SetLocalPosition({0, kWallHeight / 2, 0});
    back->AddComponent<engine::BoxCollider>(Vec3(2 * inner + 0.2f, kWallHeight, 0.3f));
    for (float side : {-1.f, 1.f}) {
        Object* wall = world.CreateObject(side < 0 ? "PusherLeft" : "PusherRight", pusherObj);
        // Each side wall reaches from the back wall 3 units forward, which keeps the balls from
        // slipping out round the sides.
        wall->SetLocalPosition({side * inner, kWallHeight / 2, 1.5f});
        wall->AddComponent<engine::BoxCollider>(Vec3(0.2f, kWallHeight, 3));
    }
    auto* pusher = pusherObj->AddComponent<DemoPusher>();
    // The back wall is 0.3 thick, so its front face stops at 40.75, past the road's end at 40, and
    // no ball is left on the edge.
    pusher->endZ = kRoadLength + 0.6f;

    // The balls: ten rows of five ahead of the pusher.
    for (int i = 0; i < kDemoBalls; ++i) {
        Object* ball = world.CreateObject("Ball" + std::to_string(i));
        ball->tag = "Ball";
        // Integer arithmetic gives column and row: ball 7 is in column 2, row 1, at x 0 and z 6.2.
        // The 0.6 spacing exceeds the 0.5 diameter, so neighbours start apart.
        ball->SetPosition({(i % 5 - 2) * 0.6f, kBallRadius, 5 + (i / 5) * 1.2f});
        ball->AddComponent<engine::SphereCollider>(kBallRadius);
        ball->AddComponent<engine::Rigidbody>();
    }

    auto* report = world.CreateObject("Demo")->AddComponent<DemoReport>();
    report->counter = counter;
    report->pusher = pusher;
    AddDemoVisuals(world);
    // The quit handler may run after the report is gone, so it holds a Ref and prints 0 in that
    // case.
    engine::Ref<DemoReport> reportRef(report);
    world.onQuit.push_back([reportRef] {
        const DemoReport* r = reportRef.Get();
        std::printf("counted %d/%d\n", r ? r->Counted() : 0, kDemoBalls);
        std::fflush(stdout);
    });
}

}  // namespace app
