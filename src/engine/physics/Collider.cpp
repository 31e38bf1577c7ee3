/*
 * Keeps the settings of collision shapes and turns them into world-space geometry and Bullet
 * shapes. A setter stores its value and then notifies the physics world, which is known only from
 * the first OnEnable on. WorldGeom reads the object's transform and the settings into one plain
 * description; MakeShape builds a Bullet shape from it and ClosestPointOn answers nearest-point
 * queries from it. Scale is therefore already worked into the sizes, and a shape stays as built
 * until a new one is made.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btGeometryUtil.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/physics/BulletInternal.h"
#include "engine/physics/HullShape.h"
#include "engine/render/Mesh.h"
#include "engine/scene/World.h"

namespace engine {

using physics_detail::ColliderGeom;

// The greater of the two modes in enum order decides, so swapping the two colliders gives the same
// result. For 0.2 and 0.6, Average gives 0.4, Multiply 0.12, Minimum 0.2 and Maximum 0.6.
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
    // Reached only with a mode outside the four above; it then multiplies.
    return a * b;
}

// Only the settings are copied. physics_ and rec_ tie the source to its own registration, so the
// copy has to get its own through OnEnable.
Collider::Collider(const Collider& o)
    : Component(o), shape_(o.shape_), isTrigger_(o.isTrigger_), center_(o.center_), material_(o.material_) {}

Collider::~Collider() = default;

void Collider::OnEnable() {
    physics_ = &GetWorld().Sys<PhysicsWorld>();
    physics_->Get().ColliderEnabled(*this);
}

// Disabling is reported as a change, not a removal; ColliderRemoved is kept for OnDestroy. The
// test covers a collider that was never enabled and so has no physics_.
void Collider::OnDisable() {
    if (physics_) physics_->Get().ColliderChanged(*this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->Get().ColliderRemoved(*this);
}

// Every setter that alters the shape or its place ends here. Before the first OnEnable there is
// nobody to tell, and the stored values are simply read when a shape is made.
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

// Takes its own route instead of GeometryChanged, since no size or position in WorldGeom depends
// on the material.
void Collider::SetMaterial(const PhysicMaterial& material) {
    if (material_ == material) return;
    material_ = material;
    if (physics_) physics_->Get().MaterialChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Settles queued changes first, so that the record's body is the one the collider belongs to
    // now.
    if (physics_) physics_->Get().Flush();
    // A live record is final: on a static body the answer is null, without a search. Only a
    // collider outside the simulation looks through its object and the parents.
    if (rec_ && rec_->live) return rec_->body && rec_->body->isRigid ? rec_->body->rb : nullptr;
    return GetObject().GetComponentInParent<Rigidbody>();
}

// With a record, the Bullet shape already built can serve the query. Without one, a cone or a
// convex mesh builds a temporary shape on every call, which is costly for large meshes.
Vec3 Collider::ClosestPoint(const Vec3& p) const {
    if (rec_) return physics_detail::NearestPoint(*rec_, p);
    return physics_detail::ClosestPointOn(physics_detail::WorldGeom(*this), *this, p, nullptr);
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

// The direction is clamped because WorldGeom uses it as a vector index: 5 becomes 2 (z) and -1
// becomes 0 (x).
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

RoundCollider::RoundCollider(ColliderShape shape, float radius, float height, const Vec3& center)
    : Collider(shape), radius_(radius), height_(height) {
    SetCenter(center);
}

void RoundCollider::SetRadius(float radius) {
    radius_ = radius;
    GeometryChanged();
}

void RoundCollider::SetHeight(float height) {
    height_ = height;
    GeometryChanged();
}

// The shape kind decides which class WorldGeom, MakeShape and ClosestPointOn cast the collider to.
// Change it only between kinds of the same class: cylinder and cone, or convex and triangle mesh.
void Collider::SetShape(ColliderShape shape) {
    if (shape_ == shape) return;
    shape_ = shape;
    GeometryChanged();
}

MeshCollider::MeshCollider(std::vector<Vec3> points) : Collider(ColliderShape::ConvexMesh) {
    SetPoints(std::move(points));
}

MeshCollider::MeshCollider(std::shared_ptr<const Mesh> mesh, bool convex)
    : Collider(convex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh) {
    SetSharedMesh(std::move(mesh));
}

// Returns a reference, so a shared empty list stands in while points_ is null. The reference is
// good only as long as that list is held: a later SetPoints or SetSharedMesh may free it.
const std::vector<Vec3>& MeshCollider::Points() const {
    static const std::vector<Vec3> kNone;
    return points_ ? *points_ : kNone;
}

void MeshCollider::SetPoints(std::vector<Vec3> points) {
    SetPoints(std::make_shared<const std::vector<Vec3>>(std::move(points)));
}

// Shares the caller's list without copying it. Dropping mesh_ leaves no triangles, so a collider
// of the triangle mesh kind is then treated as the hull of these points.
void MeshCollider::SetPoints(std::shared_ptr<const std::vector<Vec3>> points) {
    points_ = std::move(points);
    mesh_.reset();
    GeometryChanged();
}

// Keeps the mesh for its triangles and derives the hull's points from its vertices. A null mesh
// leaves an empty list.
void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    std::vector<Vec3> points;
    if (mesh_) {
        // A mesh repeats a position for each normal or texture coordinate it has there; the hull needs
        // it once (Bullet scans every point for each support query). First occurrences keep their order.
        const auto& verts = mesh_->vertices;
        // Indices are sorted, not vertices, so the points can be written out in their first order
        // afterwards.
        std::vector<uint32_t> order(verts.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        // Bit patterns also tell 0 from -0, so two positions differing only in that both stay.
        auto bits = [&verts](uint32_t i) {  // by bit pattern: a total order even with NaNs
            const Vec3& p = verts[i].position;
            return std::tuple(std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                              std::bit_cast<uint32_t>(p.z));
        };
        // The index as last key puts the first occurrence at the head of each run of equals. With
        // positions A, B, A and A sorting before B, the order is 0, 2, 1; vertices 0 and 1 are
        // kept and the points are A, B.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return std::tuple_cat(bits(a), std::tuple(a)) < std::tuple_cat(bits(b), std::tuple(b));
        });
        std::vector<bool> keep(verts.size(), false);
        for (size_t k = 0; k < order.size(); ++k)
            if (k == 0 || bits(order[k]) != bits(order[k - 1])) keep[order[k]] = true;
        points.reserve(verts.size());
        for (size_t i = 0; i < verts.size(); ++i)
            if (keep[i]) points.push_back(verts[i].position);
    }
    points_ = std::make_shared<const std::vector<Vec3>>(std::move(points));
    GeometryChanged();
}

void MeshCollider::SetConvex(bool convex) {
    SetShape(convex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh);
}

namespace physics_detail {

namespace {
// Least radius or half extent given to Bullet, so that a size or scale of zero still makes a shape
// with some volume.
constexpr float kMinSize = 1e-4f;
// Margin of hulls that are not inset. It is added outside their points, so they end up larger by
// this much.
constexpr float kHullMargin = 0.005f;
// Most points a hull may have for the plane search in InsetHull: the 8 corners of a box qualify,
// 17 points do not.
constexpr int kInsetHullPoints = 16;
// Collision margin of cylinders, Bullet's default (a box's too): their edges are rounded by
// it (at most a quarter of their radius or half height), and contacts shallower than it need no
// penetration search.
constexpr float kRoundMargin = 0.04f;
// A cone's is smaller: rounded that much, a small cone rolls about on the rim of its base where the
// hull of its mesh lay still.
constexpr float kConeMargin = 0.02f;

float MaxOf(const Vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

Vec3 AxisVector(int axis) {
    Vec3 v(0);
    v[axis] = 1;
    return v;
}

// A triangle mesh shape that owns its triangles.
class OwnedTriangleMesh final : public btBvhTriangleMeshShape {
  public:
    // Bullet keeps a pointer to the triangles and builds its tree over them here, so they must all
    // be added before and live as long as the shape. The flag asks for a quantized tree, which
    // takes less memory.
    explicit OwnedTriangleMesh(btTriangleMesh* triangles)
        : btBvhTriangleMeshShape(triangles, true), triangles_(triangles) {}
    ~OwnedTriangleMesh() override { delete triangles_; }

  private:
    btTriangleMesh* triangles_;
};

// The corners of triangle i of `mesh`, scaled; false for an index out of range.
bool Corners(const Mesh& mesh, size_t i, const Vec3& scale, Vec3 out[3]) {
    // On false, out may be partly written; callers must skip the triangle.
    for (int k = 0; k < 3; ++k) {
        uint32_t index = mesh.indices[i * 3 + k];
        if (index >= mesh.vertices.size()) return false;
        out[k] = mesh.vertices[index].position * scale;
    }
    return true;
}

// The point of triangle abc nearest to p (Ericson, Real-Time Collision Detection 5.1.5).
Vec3 NearestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Tests the regions in turn: corner a, corner b, edge ab, corner c, edge ac, edge bc, then the
    // inside. Each test relies on the earlier ones having failed. A triangle shrunk to one point
    // returns at corner a, before any division.
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // With a=(0,0,0), b=(4,0,0), c=(0,4,0) and p=(1,-2,0): d1=4, d3=-12 and vc=-128, so the point
    // lies 4/16 along ab, at (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p lies over the inside, and va, vb, vc are in proportion to the weights of a, b, c. In the
    // same triangle p=(1,1,5) gives 128, 64, 64, so weights 0.5, 0.25, 0.25 and the point (1,1,0).
    float denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

bool HasTriangles(const MeshCollider& m) {
    return m.SharedMesh() && m.SharedMesh()->indices.size() >= 3;
}

// Returns null if no triangle has all its indices in range; MakeShape then falls back to the hull.
// The scale is baked into the corners, so a new scale needs a new shape.
btCollisionShape* MakeTriangleMesh(const ColliderGeom& g, const Mesh& mesh) {
    auto* triangles = new btTriangleMesh();
    Vec3 v[3];
    for (size_t i = 0; i < mesh.TriangleCount(); ++i)
        if (Corners(mesh, i, g.scale, v)) triangles->addTriangle(ToBt(v[0]), ToBt(v[1]), ToBt(v[2]));
    if (triangles->getNumTriangles() == 0) {
        delete triangles;
        return nullptr;
    }
    return new OwnedTriangleMesh(triangles);
}

// A cylinder that turns as the hull of a many-sided mesh of its size did, so it rolls and tips the
// same: its inertia is that of its bounding box, as Bullet gives a hull.
ATTRIBUTE_ALIGNED16(class) CylinderShape final : public btCylinderShape {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    explicit CylinderShape(const btVector3& halfExtents) : btCylinderShape(halfExtents) {}
    // Box formula over the full outer size. With radius 1, half height 1 and mass 12 each axis
    // gets 12/12 * (4+4) = 8, where a solid cylinder would have 6 about its own axis.
    void calculateLocalInertia(btScalar mass, btVector3 & inertia) const override {
        const btVector3 size = 2 * getHalfExtentsWithMargin();
        const btVector3 sq = size * size;
        inertia = mass / 12 * btVector3(sq.y() + sq.z(), sq.x() + sq.z(), sq.x() + sq.y());
    }
};

btConvexShape* MakeCylinder(const ColliderGeom& g) {
    const float r = std::max(g.radius, kMinSize), hh = std::max(g.halfSegment, kMinSize);
    auto* shape = new CylinderShape(btVector3(r, hh, r));
    // Radius 1 and half height 1 reach the cap of 0.04; radius 0.1 and half height 0.5 give 0.025.
    shape->setMargin(std::min(kRoundMargin, 0.25f * std::min(r, 2 * hh)));  // keeps the outer size
    return shape;
}

btConvexShape* MakeCone(const ColliderGeom& g) {
    // Bullet grows a cone by its margin: the core is that much smaller all round.
    const float r = std::max(g.radius, kMinSize), hh = std::max(g.halfSegment, kMinSize);
    // m is at most a quarter of the radius and half of hh, so the core keeps a positive size.
    // Radius 0.5 and half height 0.5 give m=0.02 and a core of radius 0.48 and height 0.96.
    const float m = std::min(kConeMargin, 0.25f * std::min(r, 2 * hh));
    auto* shape = new btConeShape(r - m, 2 * (hh - m));
    shape->setMargin(m);
    return shape;
}

// The points of the hull of `points` moved in by `margin` from each of its face planes; empty where that
// leaves no solid (a flat or too thin hull).
btAlignedObjectArray<btVector3> InsetHull(const btAlignedObjectArray<btVector3>& points, btScalar margin) {
    btAlignedObjectArray<btVector3> planes, inset;
    // The cast is needed because Bullet takes the points by non-const reference, though it only
    // reads them.
    btGeometryUtil::getPlaneEquationsFromVertices(const_cast<btAlignedObjectArray<btVector3>&>(points),
                                                  planes);
    // Fewer than four planes cannot close off a volume.
    if (planes.size() < 4) return inset;
    // Points inside satisfy n·x + d <= 0, so a larger d moves the face inward: a face at x=0.5 has
    // d=-0.5, and with a margin of 0.04 it moves to x=0.46.
    for (int i = 0; i < planes.size(); ++i) planes[i][3] += margin;
    btGeometryUtil::getVerticesFromPlaneEquations(planes, inset);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < inset.size(); ++i) {
        lo.setMin(inset[i]);
        hi.setMax(inset[i]);
    }
    const btVector3 size = hi - lo;
    // An empty result tells MakeHull to keep the original points and the thin margin.
    if (inset.size() < 4 || size.minAxis() < 0 || size[size.minAxis()] < kMinSize) inset.clear();
    return inset;
}

btConvexHullShape* MakeHull(const ColliderGeom& g, const MeshCollider& m) {
    btAlignedObjectArray<btVector3> points;
    for (const Vec3& p : m.Points()) points.push_back(ToBt(p * g.scale));
    // A mesh without points still needs a shape: a single point, which the margin makes a tiny
    // ball.
    if (points.size() == 0) points.push_back(btVector3(0, 0, 0));
    // A small hull is shrunk by a round margin, which Bullet adds back: the same faces with edges rounded
    // by it, and contacts up to twice its depth found without a penetration search. Finding the planes
    // grows with the cube of the points, so larger hulls keep a thin margin around their points.
    btScalar margin = kHullMargin;
    if (points.size() <= kInsetHullPoints) {
        btVector3 lo = points[0], hi = points[0];
        for (int i = 1; i < points.size(); ++i) {
            lo.setMin(points[i]);
            hi.setMax(points[i]);
        }
        const btVector3 size = hi - lo;
        // A quarter of the thinnest side: a slab 0.1 thick gets 0.025 and is inset. One 0.01 thick
        // gets 0.0025, which is below kHullMargin, so its points stay as they are.
        const btScalar round = std::min(kRoundMargin, 0.25f * size[size.minAxis()]);
        if (round > kHullMargin) {
            btAlignedObjectArray<btVector3> inset = InsetHull(points, round);
            if (inset.size() > 0) {
                // Points and margin change together. The larger margin around the original points
                // would make the hull too big.
                points = inset;
                margin = round;
            }
        }
    }
    auto* hull = new HullShape();
    // False puts off the bounding box, which is then computed once after the last point.
    for (int i = 0; i < points.size(); ++i) hull->addPoint(points[i], false);
    hull->recalcLocalAabb();
    hull->setMargin(margin);
    hull->Seal();
    return hull;
}
}  // namespace

ColliderGeom WorldGeom(const Collider& c) {
    const Object& o = c.GetObject();
    ColliderGeom g;
    g.shape = c.Shape();
    g.rotation = o.Rotation();
    Vec3 scale = o.LossyScale();
    // A mirrored object has negative scale, but radii and extents must not be negative. Meshes
    // take the signed scale instead, so their points are mirrored too.
    Vec3 abs = glm::abs(scale);
    switch (c.Shape()) {
        case ColliderShape::Box:
            g.centre = o.TransformPoint(c.Center());
            g.halfExtents = static_cast<const BoxCollider&>(c).Size() * 0.5f * abs;
            break;
        case ColliderShape::Sphere:
            g.centre = o.TransformPoint(c.Center());
            // A sphere cannot stretch, so the largest axis counts: radius 0.5 under scale (1,2,1)
            // becomes 1.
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
            // The height includes both caps. Height 2 and radius 0.5 at scale 1 leave a half
            // segment of 0.5; height 0.8 would give -0.1, so it is held at 0 and the capsule is a
            // sphere.
            g.halfSegment = std::max(0.f, cap.Height() * abs[g.axis] * 0.5f - g.radius);
            break;
        }
        case ColliderShape::Cylinder:
        case ColliderShape::Cone: {
            const auto& round = static_cast<const RoundCollider&>(c);
            g.centre = o.TransformPoint(c.Center());
            // Cylinders and cones stand along the object's y axis and stay round, so the larger of
            // the x and z scales sets the radius.
            g.radius = round.Radius() * std::max(abs.x, abs.z);
            g.halfSegment = round.Height() * abs.y * 0.5f;
            break;
        }
        case ColliderShape::ConvexMesh:
        case ColliderShape::TriangleMesh:
            // Mesh points are relative to the object's origin; Center() is not used for them.
            g.centre = o.Position();
            g.scale = scale;
            break;
    }
    return g;
}

// A point inside a solid shape comes back unchanged. A triangle mesh is only a surface, so there
// the result is on the nearest triangle even for a point it encloses. `hull` matters only for
// cones and convex meshes.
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
            // At the centre len is 0 and, with a radius of zero or more, the first branch is
            // taken, so nothing is divided by zero.
            return len <= g.radius ? p : g.centre + d * (g.radius / len);
        }
        case ColliderShape::Capsule: {
            Vec3 axis = g.rotation * AxisVector(g.axis);
            // The nearest point on the segment between the cap centres; from there on it is the
            // sphere case.
            float t = std::clamp(glm::dot(p - g.centre, axis), -g.halfSegment, g.halfSegment);
            Vec3 q = g.centre + axis * t;
            Vec3 d = p - q;
            float len = glm::length(d);
            return len <= g.radius ? p : q + d * (g.radius / len);
        }
        case ColliderShape::Cylinder: {
            Vec3 local = glm::inverse(g.rotation) * (p - g.centre);
            Vec3 q = local;
            q.y = std::clamp(q.y, -g.halfSegment, g.halfSegment);
            const float across = std::sqrt(q.x * q.x + q.z * q.z);
            // Height and distance from the axis are limited separately. With radius 1 and half
            // height 2, local (3,5,4) has across=5 and becomes (0.6,2,0.8).
            if (across > g.radius) q.x *= g.radius / across, q.z *= g.radius / across;
            return g.centre + g.rotation * q;
        }
        case ColliderShape::Cone:
        case ColliderShape::ConvexMesh: {
            // Only a shape built here is deleted; a hull passed in stays the caller's.
            btConvexShape* temp = nullptr;
            if (!hull)
                hull = temp = g.shape == ColliderShape::Cone
                                  ? MakeCone(g)
                                  : MakeHull(g, static_cast<const MeshCollider&>(c));
            btGjkEpaSolver2::sResults res;
            // p is tested as a sphere of radius 0. The distance counts the hull's margin, so the
            // result lies on the rounded outer surface.
            btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(p), 0, hull, ToBt(g.centre, g.rotation), res);
            delete temp;
            return d <= 0 ? p : FromBt(res.witnesses[0]);
        }
        case ColliderShape::TriangleMesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            // The same fallback to the hull as in MakeShape, so queries agree with what the
            // simulation collides with.
            if (!HasTriangles(m)) {
                ColliderGeom hull = g;
                hull.shape = ColliderShape::ConvexMesh;
                return ClosestPointOn(hull, c, p, nullptr);
            }
            const Mesh& mesh = *m.SharedMesh();
            Vec3 local = glm::inverse(g.rotation) * (p - g.centre);
            // Starting from the point itself means that p comes back if every triangle is skipped.
            Vec3 best = local, v[3];
            float bestDistance = std::numeric_limits<float>::max();
            for (size_t i = 0; i < mesh.TriangleCount(); ++i) {
                if (!Corners(mesh, i, g.scale, v)) continue;
                Vec3 q = NearestOnTriangle(local, v[0], v[1], v[2]);
                float d = glm::length(q - local);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = q;
                }
            }
            return g.centre + g.rotation * best;
        }
    }
    return p;
}

// r.collider must not be null. The record's shape is reused only for kinds that are built convex:
// a triangle mesh's record may hold a btBvhTriangleMeshShape, for which this cast would be wrong.
Vec3 NearestPoint(const ColliderRec& r, const Vec3& p) {
    const Collider& c = *r.collider;
    const btConvexShape* hull = nullptr;
    const ColliderShape kind = c.Shape();
    if ((kind == ColliderShape::ConvexMesh || kind == ColliderShape::Cone) && r.shape)
        hull = static_cast<const btConvexShape*>(r.shape);
    return ClosestPointOn(WorldGeom(c), c, p, hull);
}

// The shape is built around its own origin: centre and rotation are ignored here, and the caller
// has to place it.
btCollisionShape* MakeShape(const ColliderGeom& g, const Collider& c, bool concave) {
    switch (g.shape) {
        case ColliderShape::Box:
            return new btBoxShape(ToBt(glm::max(g.halfExtents, Vec3(kMinSize))));
        case ColliderShape::Sphere:
            return new btSphereShape(std::max(g.radius, kMinSize));
        case ColliderShape::Capsule: {
            float r = std::max(g.radius, kMinSize);
            // Bullet's capsule height is the distance between the cap centres, without the caps:
            // half segment 0.5 and radius 0.5 give h=1 and a total length of 2.
            float h = g.halfSegment * 2;
            if (g.axis == 0) return new btCapsuleShapeX(r, h);
            if (g.axis == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
        case ColliderShape::Cylinder:
            return MakeCylinder(g);
        case ColliderShape::Cone:
            return MakeCone(g);
        case ColliderShape::ConvexMesh:
            return MakeHull(g, static_cast<const MeshCollider&>(c));
        case ColliderShape::TriangleMesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            // Moving bodies get the hull, as does a mesh with no usable triangle.
            if (concave && HasTriangles(m))
                if (btCollisionShape* shape = MakeTriangleMesh(g, *m.SharedMesh())) return shape;
            return MakeHull(g, m);
        }
    }
    return new btSphereShape(kMinSize);
}

}  // namespace physics_detail

}  // namespace engine
