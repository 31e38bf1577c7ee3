#pragma once
// A rigid body: makes its object (and the colliders on it and its children) move under physics.
// Dynamic bodies are moved by gravity, forces and contacts; kinematic bodies move only when placed
// (MovePosition/MoveRotation, or their object's pose: see PhysicsWorld.h) and push dynamic bodies out
// of the way.
#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
struct WorldImpl;
}  // namespace physics_detail

enum class ForceMode {
    Force,          // mass × distance / s², applied over the next step
    Acceleration,   // distance / s², applied over the next step, whatever the mass
    Impulse,        // mass × distance / s, applied at once
    VelocityChange  // distance / s, applied at once, whatever the mass
};

// Coordinates named by MovePosition, one bit per world axis.
enum MoveAxes : uint32_t { MoveX = 1, MoveY = 2, MoveZ = 4, MoveXYZ = 7 };

enum class CollisionDetection { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Freeze flags, on world axes: a frozen position axis keeps its coordinate, a frozen rotation axis
// gets no spin about it.
enum Freeze : uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePositionZ = 4,
    FreezeRotationX = 8,
    FreezeRotationY = 16,
    FreezeRotationZ = 32,
    FreezePosition = 7,
    FreezeRotation = 56,
    FreezeAll = 63,
};

class Rigidbody final : public ComponentOf<Rigidbody> {
  public:
    Rigidbody() = default;
    // Copies the settings and velocities; the copy joins the simulation once attached.
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;
    const char* TypeName() const override { return "Rigidbody"; }
    const FieldList* Fields() const override;

    // --- settings (take effect at once) ---
    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Each step: velocity × 1 / (1 + drag × dt).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    // Each step: angular velocity × 1 / (1 + angularDrag × dt).
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // Spin limit in radians per second, applied before each step. A body whose colliders are scaled
    // down to almost nothing has almost no inertia, and a small torque impulse would otherwise spin it
    // fast enough to fling it off the road the moment it touches it.
    float MaxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    uint32_t Constraints() const { return constraints_; }
    void SetConstraints(uint32_t freezeFlags);
    CollisionDetection GetCollisionDetection() const { return ccd_; }
    void SetCollisionDetection(CollisionDetection mode);

    // --- state ---
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    // Radians per second about each world axis.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    // The body's pose as the simulation has it.
    Vec3 Position() const;
    Quat Rotation() const;

    // Moves the body to this pose during the next step. A kinematic body gets the velocity that
    // takes it there, so it pushes what it meets; a dynamic body is placed there. `axes` names the
    // coordinates meant (MoveX | MoveY | MoveZ); each keeps the last value given to it during the step,
    // by these calls or by writes to the object's transform (see PhysicsWorld.h).
    void MovePosition(const Vec3& position, uint32_t axes = MoveXYZ);
    void MoveRotation(const Quat& rotation);
    // The body that moves `o` when its pose is set now: its enabled Rigidbody inside a physics step,
    // null outside one (a write then teleports). Tweens and followers place objects through it.
    static Rigidbody* MovedThrough(Object& o);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // For the body's nearest solid collider point at distance d ≤ radius from `centre`: F × (1 − d /
    // radius) along the direction from centre − (0, upwards, 0) to that point, applied at that point.
    // A radius of 0 or less applies the full force at any distance.
    void AddExplosionForce(float force, const Vec3& centre, float radius, float upwards = 0,
                           ForceMode mode = ForceMode::Impulse);

    // A body taken out of the simulation leaves the physics world with its colliders, as if they were
    // disabled: its object keeps its pose and looks, nothing touches it and queries do not find it.
    // Put back, it goes on from there with the velocities it had. For what can no longer take part
    // (a ball left far behind), so the step's cost follows what can still move.
    bool IsSimulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    // A sleeping body is not simulated until something touches it, a force moves it or WakeUp().
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    physics_detail::BodyRec* Body() const;  // built and in sync, or null when not in the simulation

    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 50.f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    uint32_t constraints_ = FreezeNone;
    CollisionDetection ccd_ = CollisionDetection::Discrete;
    // Kept while the body is not in the simulation, and handed over when it joins.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    bool sleeping_ = false;
    bool simulated_ = true;

    PhysicsWorld* physics_ = nullptr;
    physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace engine
