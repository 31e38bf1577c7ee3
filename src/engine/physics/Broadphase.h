#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine::physics_detail {

// Bullet's dynamic box tree broadphase with a cheaper box update: a box that outgrew its tree box
// looks for new overlaps by walking each tree against that one leaf, in Bullet's own order (the same
// pairs added in the same order, so the same play to the bit), instead of Bullet's general walk of
// two trees that carries a pair of nodes per step.
class Broadphase final : public btDbvtBroadphase {
  public:
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

  private:
    // Adds a pair for every leaf of `tree` whose box meets `leaf`'s, other than `leaf` itself.
    void CollideLeaf(const btDbvt& tree, const btDbvtNode* leaf);

    std::vector<const btDbvtNode*> stack_;  // scratch for CollideLeaf
};

}  // namespace engine::physics_detail
