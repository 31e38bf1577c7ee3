#pragma once
// Private to src/engine/physics/*.cpp: Bullet's convex hull with a faster support query.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics_detail {

// A btConvexHullShape whose support point (asked many times in every contact query) is found by a
// vectorised scan instead of Bullet's point-by-point one. The answer is the same point to the bit: the
// first point of greatest dot product, each dot product summed in Bullet's order. The shape reports
// Bullet's custom convex type, so Bullet's queries reach the override rather than their own scan;
// everything else (bounds, inertia, margin, the collision algorithms chosen) is the hull's.
ATTRIBUTE_ALIGNED16(class) HullShape final : public btConvexHullShape {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    HullShape();
    // Call once every point is added (and after any change of points or scaling).
    void Seal();
    btVector3 localGetSupportingVertexWithoutMargin(const btVector3& dir) const override;

    // The index Bullet's scan picks for `dir` (exposed for tests).
    int SupportIndex(const btVector3& dir) const;

  private:
    // The points by coordinate, padded to a multiple of four with copies of the first point (which a
    // later equal value never displaces).
    std::vector<float> xs_, ys_, zs_;
};

}  // namespace engine::physics_detail
