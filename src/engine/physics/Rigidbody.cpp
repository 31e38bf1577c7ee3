/*
 * Holds a body's settings and state in the component and passes them on to its Bullet body while
 * there is one. Calls that need Bullet go through Body(), which first applies the world's pending
 * changes. With no body, the setters still store their values, the getters answer from the stored
 * fields or the object, and moves and forces are dropped. Moves are only noted in the body's
 * record for the coming step, while forces and velocities go to Bullet directly and wake the body.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <limits>

#include "engine/physics/BulletInternal.h"
#include "engine/scene/World.h"

namespace engine {

using physics_detail::BodyRec;
using physics_detail::FromBt;
using physics_detail::ToBt;

// physics_ and rec_ are left out on purpose and start null: the record belongs to the source's
// body, and the copy gets its own world in OnEnable.
Rigidbody::Rigidbody(const Rigidbody& o)
    : ComponentOf<Rigidbody>(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      useGravity_(o.useGravity_),
      kinematic_(o.kinematic_),
      constraints_(o.constraints_),
      ccd_(o.ccd_),
      velocity_(o.velocity_),
      angularVelocity_(o.angularVelocity_),
      sleeping_(o.sleeping_),
      simulated_(o.simulated_) {}

Rigidbody::~Rigidbody() = default;

// physics_ is first set here, so until then Body() is null and the setters only store values.
void Rigidbody::OnEnable() {
    physics_ = &GetWorld().Sys<PhysicsWorld>();
    physics_->Get().RigidbodyChanged(*this, true);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->Get().RigidbodyChanged(*this, true);
}

void Rigidbody::OnDestroy() {
    if (physics_) physics_->Get().RigidbodyRemoved(*this);
}

// Null also covers a body that is disabled or not in the simulation, since a move recorded on it
// would go nowhere.
Rigidbody* Rigidbody::MovedThrough(Object& o) {
    if (!o.GetWorld().GetTime().inFixedStep) return nullptr;
    auto* rb = o.GetComponent<Rigidbody>();
    return rb && rb->IsActiveAndEnabled() && rb->Body() ? rb : nullptr;
}

BodyRec* Rigidbody::Body() const {
    if (!physics_) return nullptr;
    // The flush must come before rec_ is read, because applying pending changes may build the body
    // or take it away.
    physics_->Get().Flush();
    return rec_ && rec_->bt ? rec_ : nullptr;
}

void Rigidbody::SetMass(float mass) {
    // Bullet takes a mass of 0 to mean a static body, so SetMass(0) stores 0.000001 and the body
    // stays dynamic.
    mass_ = std::max(mass, 1e-6f);
    if (BodyRec* b = Body()) physics_->Get().ApplyBodySettings(b);
}

void Rigidbody::SetDrag(float drag) {
    // Nothing is pushed to Bullet, as the world applies drag itself in each step. The floor of 0
    // keeps the factor at 1 or less: drag 2 with dt 0.02 gives 1 / 1.04, about 0.96, while a
    // negative drag would speed the body up.
    drag_ = std::max(drag, 0.f);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.f);
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    maxAngularVelocity_ = std::max(radiansPerSecond, 0.f);
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    if (BodyRec* b = Body()) {
        physics_->Get().ApplyBodySettings(b);
        // A body asleep in mid-air would otherwise hang there after gravity is switched on.
        if (use) b->bt->activate(true);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    // Without a record there is nothing to change yet; the stored flag is enough.
    if (physics_ && rec_) physics_->Get().RigidbodyChanged(*this, false);
}

void Rigidbody::SetSimulated(bool simulated) {
    if (simulated_ == simulated) return;
    simulated_ = simulated;
    if (physics_ && rec_) physics_->Get().RigidbodyChanged(*this, true);
}

void Rigidbody::SetConstraints(uint32_t freezeFlags) {
    // Bits beyond the six freeze flags are dropped: 71 becomes 7, which is FreezePosition.
    constraints_ = freezeFlags & FreezeAll;
    if (BodyRec* b = Body()) physics_->Get().ApplyBodySettings(b);
}

void Rigidbody::SetCollisionDetection(CollisionDetection mode) {
    ccd_ = mode;
    if (BodyRec* b = Body()) physics_->Get().ApplyBodySettings(b);
}

Vec3 Rigidbody::Velocity() const {
    BodyRec* b = Body();
    return b ? FromBt(b->bt->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    BodyRec* b = Body();
    if (!b || b->kinematic) return;
    // setLinearVelocity ignores the linear factor, so it is multiplied in here to hold frozen
    // axes: with X frozen, (3, 0, 5) becomes (0, 0, 5). velocity_ keeps the full value.
    b->bt->setLinearVelocity(ToBt(v) * b->bt->getLinearFactor());
    // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
    b->bt->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    BodyRec* b = Body();
    return b ? FromBt(b->bt->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    BodyRec* b = Body();
    if (!b || b->kinematic) return;
    b->bt->setAngularVelocity(ToBt(w) * b->bt->getAngularFactor());
    b->bt->activate(true);
}

// A pending MovePosition does not show here, because it changes only the record until the step
// applies it.
Vec3 Rigidbody::Position() const {
    BodyRec* b = Body();
    return b ? FromBt(b->bt->getWorldTransform().getOrigin()) : GetObject().Position();
}

Quat Rigidbody::Rotation() const {
    BodyRec* b = Body();
    return b ? FromBt(b->bt->getWorldTransform().getRotation()) : GetObject().Rotation();
}

// Each named axis is recorded separately. With axes = 5, X and Z take new values and Y keeps what
// an earlier call or write gave it. The stamp holds the object's transform version at the call,
// which lets a later transform write be told from an earlier one. Clearing the jump bit makes the
// axis a move again after a transform write had claimed it.
void Rigidbody::MovePosition(const Vec3& position, uint32_t axes) {
    BodyRec* b = Body();
    if (!b) return;
    const uint64_t version = GetObject().TransformVersion();
    for (int i = 0; i < 3; ++i)
        if ((axes >> i) & 1u) {
            b->movePos[i] = position[i];
            b->moveStamp[i] = version;
            b->moveAxes |= uint8_t(1u << i);
            b->jumpAxes &= uint8_t(~(1u << i));
        }
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    if (BodyRec* b = Body()) {
        b->hasMoveRot = true;
        // Rotations need a unit quaternion, and a blended one may have drifted from length 1.
        b->moveRot = glm::normalize(rotation);
        b->moveRotStamp = GetObject().TransformVersion();
        b->jumpRot = false;
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    BodyRec* b = Body();
    if (!b || b->kinematic) return;
    btRigidBody* bt = b->bt;
    // Bullet's force calls do not wake a body, so it is woken first.
    bt->activate(true);
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            bt->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying first cancels it: an acceleration of 3 on
            // mass 2 is a force of 6, and 6 / 2 = 3.
            bt->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            bt->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            bt->setLinearVelocity(bt->getLinearVelocity() + f * bt->getLinearFactor());
            break;
    }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
    BodyRec* b = Body();
    if (!b || b->kinematic) return;
    btRigidBody* bt = b->bt;
    bt->activate(true);
    btVector3 f = ToBt(force);
    // The lever arm runs from the centre of mass. A force (0, 0, 10) at arm (1, 0, 0) gives the
    // torque (0, -10, 0).
    btVector3 rel = ToBt(point) - bt->getCenterOfMassPosition();
    // The turning part is not reduced by position freezes (Bullet's applyForce would).
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            // Scaling by mass makes the change in linear motion independent of mass; the spin
            // still depends on the body's inertia.
            if (mode == ForceMode::Acceleration) f *= mass_;
            bt->applyCentralForce(f);
            bt->applyTorque(rel.cross(f));
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
            if (mode == ForceMode::VelocityChange) f *= mass_;
            bt->applyCentralImpulse(f);
            bt->applyTorqueImpulse(rel.cross(f));
            break;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    BodyRec* b = Body();
    if (!b || b->kinematic) return;
    btRigidBody* bt = b->bt;
    bt->activate(true);
    btVector3 t = ToBt(torque);
    // Gives the torque that produces a wanted angular acceleration: Bullet multiplies torque by
    // the inverse inertia, so this multiplies by the inertia first. A nearly singular inverse
    // cannot be inverted and yields no torque.
    auto inertiaTimes = [&](const btVector3& v) {
        btMatrix3x3 inv = bt->getInvInertiaTensorWorld();
        if (std::abs(inv.determinant()) < 1e-12f) return btVector3(0, 0, 0);
        return inv.inverse() * v;
    };
    switch (mode) {
        case ForceMode::Force:
            bt->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            bt->applyTorque(inertiaTimes(t));
            break;
        case ForceMode::Impulse:
            bt->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // As with linear velocity, the factor is applied by hand so that frozen rotation axes
            // gain no spin.
            bt->setAngularVelocity(bt->getAngularVelocity() + t * bt->getAngularFactor());
            break;
    }
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float upwards,
                                  ForceMode mode) {
    BodyRec* b = Body();
    if (!b || b->kinematic) return;
    // The nearest point of the body's solid colliders (the body's position when it has none).
    Vec3 nearest = Position();
    float best = std::numeric_limits<float>::max();
    for (const auto* r : b->solids) {
        Vec3 p = physics_detail::NearestPoint(*r, centre);
        float d = glm::length(p - centre);
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    // Falloff uses the real centre; `upwards` lowers only the origin of the direction. With force
    // 100, radius 10 and the nearest point 4 away, the scale is 0.6 and the push is 60.
    float d = glm::length(nearest - centre);
    if (radius > 0 && d > radius) return;
    float scale = radius > 0 ? 1.f - d / radius : 1.f;
    Vec3 dir = nearest - (centre - Vec3(0, upwards, 0));
    float len = glm::length(dir);
    // A point that coincides with the lowered centre has no direction, and dividing by its length
    // would give invalid numbers.
    if (len < 1e-6f) return;
    AddForceAtPosition(dir / len * (force * scale), nearest, mode);
}

void Rigidbody::Sleep() {
    sleeping_ = true;
    BodyRec* b = Body();
    if (!b || b->kinematic) return;
    // The velocities are cleared so that the body does not resume its old motion when something
    // wakes it.
    b->bt->setLinearVelocity(btVector3(0, 0, 0));
    b->bt->setAngularVelocity(btVector3(0, 0, 0));
    b->bt->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
    if (BodyRec* b = Body()) b->bt->activate(true);
}

bool Rigidbody::IsSleeping() const {
    BodyRec* b = Body();
    // A body that Bullet is only about to put to sleep still counts as awake.
    return b ? b->bt->getActivationState() == ISLAND_SLEEPING : sleeping_;
}

}  // namespace engine
