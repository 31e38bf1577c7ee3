#include "engine/physics/Collider.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletInternal.h"
#include "engine/scene/World.h"

namespace engine {

using physics_detail::ColliderGeom;

float CombinePhysic(float a, PhysicCombine modeA, float b, PhysicCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicCombine::Average:
            return (a + b) * 0.5f;
        case PhysicCombine::Minimum:
            return std::min(a, b);
        case PhysicCombine::Multiply:
            return a * b;
        case PhysicCombine::Maximum:
            return std::max(a, b);
    }
    return a * b;
}

Collider::Collider(const Collider& o)
    : Component(o), shape_(o.shape_), isTrigger_(o.isTrigger_), center_(o.center_), material_(o.material_) {}

Collider::~Collider() = default;

void Collider::OnEnable() {
    physics_ = &GetWorld().Sys<PhysicsWorld>();
    physics_->Get().ColliderEnabled(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Get().ColliderChanged(*this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->Get().ColliderRemoved(*this);
}

void Collider::GeometryChanged() {
    if (physics_) physics_->Get().ColliderChanged(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    GeometryChanged();
}

void Collider::SetCenter(const Vec3& center) {
    center_ = center;
    GeometryChanged();
}

void Collider::SetMaterial(const PhysicMaterial& material) {
    if (material_ == material) return;
    material_ = material;
    if (physics_) physics_->Get().MaterialChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (physics_) physics_->Get().Flush();
    if (rec_ && rec_->live) return rec_->body && rec_->body->isRigid ? rec_->body->rb : nullptr;
    return GetObject().GetComponentInParent<Rigidbody>();
}

Vec3 Collider::ClosestPoint(const Vec3& p) const {
    const btConvexShape* hull = nullptr;
    if (rec_ && rec_->shape && shape_ == ColliderShape::ConvexMesh)
        hull = static_cast<btConvexShape*>(rec_->shape);
    return physics_detail::ClosestPointOn(physics_detail::WorldGeom(*this), *this, p, hull);
}

BoxCollider::BoxCollider(const Vec3& size, const Vec3& center) : Collider(ColliderShape::Box), size_(size) {
    SetCenter(center);
}

void BoxCollider::SetSize(const Vec3& size) {
    size_ = size;
    GeometryChanged();
}

SphereCollider::SphereCollider(float radius, const Vec3& center)
    : Collider(ColliderShape::Sphere), radius_(radius) {
    SetCenter(center);
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    GeometryChanged();
}

CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const Vec3& center)
    : Collider(ColliderShape::Capsule),
      radius_(radius),
      height_(height),
      direction_(std::clamp(direction, 0, 2)) {
    SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    GeometryChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    GeometryChanged();
}

MeshCollider::MeshCollider(std::vector<Vec3> points) : Collider(ColliderShape::ConvexMesh) {
    SetPoints(std::move(points));
}

const std::vector<Vec3>& MeshCollider::Points() const {
    static const std::vector<Vec3> kNone;
    return points_ ? *points_ : kNone;
}

void MeshCollider::SetPoints(std::vector<Vec3> points) {
    SetPoints(std::make_shared<const std::vector<Vec3>>(std::move(points)));
}

void MeshCollider::SetPoints(std::shared_ptr<const std::vector<Vec3>> points) {
    points_ = std::move(points);
    GeometryChanged();
}

namespace physics_detail {

namespace {
constexpr float kMinSize = 1e-4f;
constexpr float kHullMargin = 0.005f;

float MaxOf(const Vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

Vec3 AxisVector(int axis) {
    Vec3 v(0);
    v[axis] = 1;
    return v;
}

btConvexHullShape* MakeHull(const ColliderGeom& g, const MeshCollider& m) {
    auto* hull = new btConvexHullShape();
    for (const Vec3& p : m.Points()) hull->addPoint(ToBt(p * g.scale), false);
    if (m.Points().empty()) hull->addPoint(btVector3(0, 0, 0), false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    return hull;
}
}  // namespace

ColliderGeom WorldGeom(const Collider& c) {
    const Object& o = c.GetObject();
    ColliderGeom g;
    g.shape = c.Shape();
    g.rotation = o.Rotation();
    Vec3 scale = o.LossyScale();
    Vec3 abs = glm::abs(scale);
    switch (c.Shape()) {
        case ColliderShape::Box:
            g.centre = o.TransformPoint(c.Center());
            g.halfExtents = static_cast<const BoxCollider&>(c).Size() * 0.5f * abs;
            break;
        case ColliderShape::Sphere:
            g.centre = o.TransformPoint(c.Center());
            g.radius = static_cast<const SphereCollider&>(c).Radius() * MaxOf(abs);
            break;
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            g.centre = o.TransformPoint(c.Center());
            g.axis = cap.Direction();
            float across = 0;
            for (int i = 0; i < 3; ++i)
                if (i != g.axis) across = std::max(across, abs[i]);
            g.radius = cap.Radius() * across;
            g.halfSegment = std::max(0.f, cap.Height() * abs[g.axis] * 0.5f - g.radius);
            break;
        }
        case ColliderShape::ConvexMesh:
            g.centre = o.Position();
            g.scale = scale;
            break;
    }
    return g;
}

Vec3 ClosestPointOn(const ColliderGeom& g, const Collider& c, const Vec3& p, const btConvexShape* hull) {
    switch (g.shape) {
        case ColliderShape::Box: {
            Vec3 local = glm::inverse(g.rotation) * (p - g.centre);
            Vec3 clamped = glm::clamp(local, -g.halfExtents, g.halfExtents);
            return g.centre + g.rotation * clamped;
        }
        case ColliderShape::Sphere: {
            Vec3 d = p - g.centre;
            float len = glm::length(d);
            return len <= g.radius ? p : g.centre + d * (g.radius / len);
        }
        case ColliderShape::Capsule: {
            Vec3 axis = g.rotation * AxisVector(g.axis);
            float t = std::clamp(glm::dot(p - g.centre, axis), -g.halfSegment, g.halfSegment);
            Vec3 q = g.centre + axis * t;
            Vec3 d = p - q;
            float len = glm::length(d);
            return len <= g.radius ? p : q + d * (g.radius / len);
        }
        case ColliderShape::ConvexMesh: {
            btConvexHullShape* temp = nullptr;
            if (!hull) hull = temp = MakeHull(g, static_cast<const MeshCollider&>(c));
            btGjkEpaSolver2::sResults res;
            btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(p), 0, hull, ToBt(g.centre, g.rotation), res);
            delete temp;
            return d <= 0 ? p : FromBt(res.witnesses[0]);
        }
    }
    return p;
}

btCollisionShape* MakeShape(const ColliderGeom& g, const Collider& c) {
    switch (g.shape) {
        case ColliderShape::Box:
            return new btBoxShape(ToBt(glm::max(g.halfExtents, Vec3(kMinSize))));
        case ColliderShape::Sphere:
            return new btSphereShape(std::max(g.radius, kMinSize));
        case ColliderShape::Capsule: {
            float r = std::max(g.radius, kMinSize);
            float h = g.halfSegment * 2;
            if (g.axis == 0) return new btCapsuleShapeX(r, h);
            if (g.axis == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
        case ColliderShape::ConvexMesh:
            return MakeHull(g, static_cast<const MeshCollider&>(c));
    }
    return new btSphereShape(kMinSize);
}

}  // namespace physics_detail

}  // namespace engine
