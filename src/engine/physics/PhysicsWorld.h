#pragma once
// The physics system: Bullet underneath, stepped once per fixed step after every component's
// FixedUpdate. Before the FixedUpdates it takes in what changed since the last step; then it
//   1. applies pending changes: new, changed, disabled and removed colliders and bodies; objects moved
//      or rescaled; layer changes;
//   2. applies the step's moves (below) and drag (v × 1 / (1 + drag × dt), angular the same);
//   3. steps Bullet;
//   4. writes the poses of moving bodies back to their objects;
//   5. compares the touching collider pairs with the previous step's and delivers the differences.
// Nothing reaches a component from inside Bullet: every callback runs in step 5, after Bullet is done.
// A static collider moved from outside wakes the sleeping bodies that touch it.
//
// Moving a body. Outside a physics step (Update, delayed calls, tweens on the frame, set-up), writing
// the pose of a body's object teleports the body there. Inside a step (FixedUpdate, tweens on the
// step, spline followers) the body goes with the step to the last value given to each position axis
// and to the rotation: MovePosition names its axes (a tween on x names only x, a follower all three),
// a write to the object's transform claims the axes it changed. So a tween centring a body on x and a
// script driving it forward on z both hold. What a move gave, a kinematic body sweeps to, with the
// velocity that pushes what it meets; what a transform write gave, it jumps to (placing a scoop back at
// the start never flings what is there). A dynamic body is placed there, keeping its velocity. Until
// the Bullet step, queries see a body where the step found it.
//
// Contacts and triggers. A pair of colliders touches while Bullet holds at least one contact point for
// it. A pair involving a trigger reports OnTriggerEnter/Exit, any other pair OnCollisionEnter/Exit, to
// both sides. Each side's event goes to the components of the collider's object and, when the collider
// sits on a child of its body's object, to the components of the body's object as well (once if they
// are the same); disabled components hear them too, inactive objects do not. Contact::other (and its name and
// tag) is, for a collision, the object of the other collider's body (the collider's own object when it is
// static) and, for a trigger event, the other collider's own object. Contact::point and normal come from the
// first contact point (zero for triggers); relativeVelocity is the other body's velocity minus ours, before
// the step. A body resting on another gives one begin and, when it leaves, one end; a sleeping body keeps its
// pairs. When a collider leaves the simulation (disabled, its object deactivated or destroyed, the component
// removed), each pair it was in ends: the other side gets the end event at the next step, with the
// leaver's name and tag; the leaver's side gets nothing. Objects destroyed with World::Destroy keep
// colliding until the end of the frame, but their components receive no more events.
// Pairs only form where the layer matrix lets the two layers collide and at least one side moves: a
// dynamic body touches anything; a kinematic body's solids touch dynamic bodies and triggers; a trigger
// on a moving body touches static colliders too; static colliders touch nothing static. Colliders of
// one body never pair with each other.
// A body's solid colliders use the layer of the body's object; a trigger and a static collider use the
// layer of their own object. Queries test the same layers.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/System.h"

namespace engine {

class Collider;
class Rigidbody;
class Object;
namespace physics_detail {
struct WorldImpl;
}

constexpr uint32_t kAllLayers = 0xffffffffu;

class PhysicsWorld final : public System {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    int Order() const override { return 0; }
    void BeginFixedStep() override;
    void FixedStep(float dt) override;

    // World gravity, (0, −9.81, 0) by default; bodies with UseGravity follow it.
    Vec3 Gravity() const;
    void SetGravity(const Vec3& g);

    // The collision matrix: whether objects of layers a and b (0..31) collide. All pairs do by default.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // The layers that `layer` collides with, one bit each.
    uint32_t CollisionMask(int layer) const;

    // Colliders whose shape overlaps the sphere, on layers in `layerMask`, in a stable order.
    std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius, uint32_t layerMask = kAllLayers,
                                         bool includeTriggers = true);
    // The same into a caller's buffer (cleared first); returns the count.
    size_t OverlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out,
                         uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    // The distinct objects that own those colliders.
    std::vector<Object*> OverlapSphereObjects(const Vec3& centre, float radius,
                                              uint32_t layerMask = kAllLayers, bool includeTriggers = true);

    // Applies pending changes now (queries and body calls do this themselves).
    void SyncNow();

    // Solver iterations per step (5; Bullet's default is 10).
    void SetSolverIterations(int iterations);
    // Below these speeds (units/s, radians/s) for a while, a body falls asleep.
    void SetSleepThresholds(float linear, float angular);

    struct Stats {
        int rigidBodies = 0;   // dynamic and kinematic
        int staticBodies = 0;  // objects with static colliders
        int colliders = 0;
        int touchingPairs = 0;
    };
    Stats GetStats() const;

  private:
    friend class Collider;
    friend class Rigidbody;
    physics_detail::WorldImpl& Get();
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace engine
