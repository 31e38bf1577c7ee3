// Sweeper: the load carried along a sharp sideways slide. The scoop slides at up to 10 units a
// second and starts, stops or turns back within a physics step or two; a heap left to the contacts
// alone is slammed by the walls at that speed, climbs them and spills over, and a ball the heap
// presses into a wall is overtaken by it and pushed out on the far side. So a ball between the walls
// that lags the scoop's sideways speed by more than the walls can pass on by pushing within a step
// takes up the difference at once, as a load that rides in it; so do the balls the load's front
// pushes along just ahead of the walls' ends, between them. Gentler steering, and forward, up and
// down, are left to the contacts (the blade pushes the load, gravity holds it, and the walls' nudges
// keep the heap packed).
// On a Wide road the scoop also turns up to 80 degrees toward where it slides; turning back from a
// slow sweep it swings its mouth round faster than it drives on, so for a moment it backs along its
// own axis and the load would roll out of the open front. While it turns, a ball inside is kept
// from running toward the mouth faster than the scoop carries it there, as if the front were shut.
#include <algorithm>
#include <cmath>

#include "actors/Sweeper.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

using engine::Vec3;

namespace {

// Sideways accelerations, units a second squared, that would bring a ball to the scoop's sideways
// speed within one step: up to the first the walls push it along themselves; past the second it
// takes the whole difference at once, and in between a share growing with it.
constexpr float kPushedFrom = 250.f;
constexpr float kCarriedFrom = 500.f;
// Physics steps after a change of the scoop's sideways speed in which the load is looked at.
constexpr int kWatchSteps = 3;
// How far in front of the walls' ends, world units, a ball pushed along by the load's front is
// carried with it on a sharp slide: about a road ball's width (0.36).
constexpr float kPushedAhead = 0.4f;
// Yaw rates, degrees a second, below which the scoop is taken to drive straight on.
constexpr float kTurningFrom = 5.f;

}  // namespace

const Sweeper::Interior& Sweeper::Inside() const {
    if (insideMeasured_) return inside_;
    insideMeasured_ = true;
    float inner = 1e9f, tip = -1e9f, top = 1e9f, bottom = 1e9f, back = -1e9f;
    bool walls = false;
    for (const auto& ref : colliders) {
        const auto* box = dynamic_cast<const engine::BoxCollider*>(ref.Get());
        if (!box) continue;
        const engine::Object& part = box->GetObject();
        const Vec3 scale = part.LocalScale();
        const Vec3 c = part.LocalPosition() + box->Center() * scale;
        const Vec3 ext = 0.5f * glm::abs(box->Size() * scale);
        if (c.x - ext.x < 0 && c.x + ext.x > 0) {
            // Across the middle: the blade (the front blocker) or the cab behind it.
            back = std::max(back, c.z + ext.z);
            continue;
        }
        walls = true;
        inner = std::min(inner, std::abs(c.x) - ext.x);
        tip = std::max(tip, c.z + ext.z);
        top = std::min(top, c.y + ext.y);
        bottom = std::min(bottom, c.y - ext.y);
    }
    if (!walls || inner <= 0 || back >= tip) return inside_;  // no scoop to hold anything in
    inside_.centre = Vec3(0, 0.5f * (top + bottom), 0.5f * (back + tip));
    inside_.half = Vec3(inner, 0.5f * (top - bottom), 0.5f * (tip - back));
    return inside_;
}

bool Sweeper::HoldsPoint(const Vec3& world, float ahead) const {
    const Interior& in = Inside();
    if (in.half.x <= 0) return false;
    const Vec3 d = GetObject().InverseTransformPoint(world) - in.centre;
    return std::abs(d.x) <= in.half.x && std::abs(d.y) <= in.half.y && d.z >= -in.half.z &&
           d.z <= in.half.z + ahead;
}

void Sweeper::HoldLoad(float across, const Vec3& axis) {
    const float dt = GetTime().deltaTime;
    const float change = std::abs(across - holdAcross_);
    holdAcross_ = across;
    if (!play || !isPlayable || dt <= 0) return;
    // The load lags the scoop by more than the walls pass on only after the scoop's speed changed,
    // or where the scoop slides faster than that onto balls at rest: steering that is steady and
    // slow, or gentler than half of what the walls pass on, is left to the contacts.
    if (change > 0.5f * kPushedFrom * dt) holdWatch_ = kWatchSteps;
    const bool fast = std::abs(across) > kPushedFrom * dt;
    if (holdWatch_ == 0 && !fast) return;
    if (holdWatch_ > 0) --holdWatch_;
    const float ahead = kPushedAhead / std::max(std::abs(GetObject().LocalScale().z), 1e-3f);
    for (engine::Rigidbody* body : Held(ahead)) {
        // What the ball lags the scoop's sideways speed by is what the walls would have to pass on
        // within this step. A ball moving with the scoop lags it by the scoop's change of speed; one
        // that has not yet caught up with an earlier change lags it by more. (Judging by the scoop's
        // change alone missed a stop at the lateral limit spread over two steps: the heap ran on
        // into the stopped wall, and the turn back pushed it through that wall.)
        const Vec3 v = body->Velocity();
        const float lag = across - glm::dot(v, axis);
        const float sharp = std::abs(lag) / dt;
        if (sharp <= kPushedFrom) continue;
        const float share = std::min((sharp - kPushedFrom) / (kCarriedFrom - kPushedFrom), 1.f);
        body->SetVelocity(v + axis * (lag * share));
    }
}

const std::vector<engine::Rigidbody*>& Sweeper::Held(float ahead) {
    held_.clear();
    const Interior& in = Inside();
    if (in.half.x <= 0) return held_;
    engine::Object& o = GetObject();
    const Vec3 reach = in.half + Vec3(0, 0, 0.5f * ahead);
    const Vec3 centre = o.TransformPoint(in.centre + Vec3(0, 0, 0.5f * ahead));
    const float radius = glm::length(reach * glm::abs(o.LocalScale()));
    auto& physics = GetWorld().Sys<engine::PhysicsWorld>();
    physics.OverlapSphere(centre, radius, overlap_, engine::kAllLayers, false);
    for (engine::Collider* c : overlap_) {
        engine::Rigidbody* body = c->AttachedRigidbody();
        if (!body || body->IsKinematic()) continue;
        const engine::Object& b = body->GetObject();
        if (b.tag != "Ball" && b.tag != "Human") continue;
        if (std::find(held_.begin(), held_.end(), body) != held_.end()) continue;
        if (HoldsPoint(b.Position(), ahead)) held_.push_back(body);
    }
    return held_;
}

void Sweeper::HoldMouth(const Vec3& velocity) {
    const float turn = rotationY - holdYaw_;
    holdYaw_ = rotationY;
    const float dt = GetTime().deltaTime;
    if (!play || !isPlayable || dt <= 0 || std::abs(turn) / dt <= kTurningFrom) return;
    const engine::Quat now = engine::EulerToQuat({0, rotationY, 0});
    const engine::Quat step = now * glm::inverse(engine::EulerToQuat({0, rotationY - turn, 0}));
    const Vec3 forward = now * Vec3(0, 0, 1);
    const Vec3 pivot = GetObject().Position();
    for (engine::Rigidbody* body : Held()) {
        // The scoop's own motion where the ball is: its slide and drive, and its turn about the pivot.
        const Vec3 r = body->GetObject().Position() - pivot;
        const Vec3 carried = velocity + (step * r - r) / dt;
        const float out = glm::dot(body->Velocity() - carried, forward);
        if (out > 0) body->SetVelocity(body->Velocity() - forward * out);
    }
}
