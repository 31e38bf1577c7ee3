#pragma once
// The engine demo (`roadscoop demo`): a kinematic U-shaped pusher drives down a walled road and pushes
// 50 balls over its end into a sunken pit, whose floor trigger counts each ball once by name. When the
// pusher has arrived and the balls have settled (or after a time-out) it requests quit; at quit, also
// after --frames ran out early, it prints "counted N/50" as its last line on stdout.
//
// Objects (each solid one carries the collider that gives its size):
//   "Road" (tag "Road"), "RoadWallLeft", "RoadWallRight"            static boxes
//   "Pit" with "PitFloor", "PitWallNear", "PitWallFar", "PitWallLeft", "PitWallRight"
//   "PitCounter" (child of "Pit")                                    the counting trigger on the floor
//   "Pusher" (tag "Sweeper", kinematic) with "PusherBack", "PusherLeft", "PusherRight"
//   "Ball0" .. "Ball49" (tag "Ball", dynamic spheres)
//   "Demo"                                                           the DemoReport component
#include <set>
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class World;
class Rigidbody;
}  // namespace engine

namespace app {

constexpr int kDemoBalls = 50;

// Counts the distinct balls that reach the pit floor.
class PitCounter : public engine::ComponentOf<PitCounter> {
  public:
    std::set<std::string> counted;
    const char* TypeName() const override { return "PitCounter"; }
    void OnTriggerEnter(const engine::Contact& c) override;
};

// Drives the pusher forward at a steady speed until it reaches the end of the road.
class DemoPusher : public engine::ComponentOf<DemoPusher> {
  public:
    float speed = 3.f;  // units per second
    float endZ = 40.6f;
    bool arrived = false;
    const char* TypeName() const override { return "DemoPusher"; }
    void Start() override;
    void FixedUpdate() override;

  private:
    engine::Rigidbody* rb_ = nullptr;
};

// Ends the demo once the pusher has arrived and the balls had time to fall, or after `timeout` seconds.
class DemoReport : public engine::ComponentOf<DemoReport> {
  public:
    engine::Ref<PitCounter> counter;
    engine::Ref<DemoPusher> pusher;
    float settleSeconds = 2.f;
    float timeout = 40.f;
    const char* TypeName() const override { return "DemoReport"; }
    void Update() override;
    int Counted() const;

  private:
    double arrivedAt_ = -1;
    double startedAt_ = -1;
};

// Fills the world with the demo scene and prints the count line when the world quits.
void BuildDemoScene(engine::World& world);

// Meshes, materials, camera and light for the demo's objects. The physics scene above is complete
// without it; the renderer side supplies it (DemoVisuals.cpp).
void AddDemoVisuals(engine::World& world);

}  // namespace app
