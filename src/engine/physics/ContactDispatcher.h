#pragma once
// Private to src/engine/physics/*.cpp: Bullet's collision dispatcher with cheaper answers for the pairs
// whose boxes overlap but whose shapes do not touch, and for trigger pairs.
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// Bits of btCollisionObject::getUserIndex() on our collision objects.
enum PartFlags : int {
    kPartDynamic = 1,
    kPartKinematic = 2,
    kPartTrigger = 4,
    kFrictionShift = 8,  // 2 bits of PhysicCombine
    kBounceShift = 10,   // 2 bits of PhysicCombine
    // The shape's contact threshold exceeds what the broadphase boxes are grown by (a shape more than
    // about 4 across), so two such boxes apart do not prove the shapes apart.
    kPartWideContact = 1 << 12,
};

// The flag above for a collision object with this shape.
int WideContactFlag(const btCollisionShape* shape);

// What it changes, each but the box one giving the contact points Bullet's own algorithms would keep, or
// none where they would keep none:
// - a box with another kind of convex shape (a ball on a road box, against a kerb or a scoop's wall)
//   takes one point a step from the box's face, or for a sphere from the box's nearest point, where that
//   settles the contact (BoxFaceContact.h): the distance Bullet's GJK and penetration search would find,
//   without them; elsewhere Bullet's algorithm, as below;
// - a pair whose broadphase boxes (the shapes' boxes grown by Bullet's contact threshold) do not
//   overlap is not tested; Bullet's broadphase keeps such pairs for a while, and its boxes are fatter;
// - two convex shapes tested by GJK (cylinders, hulls, cones, boxes against those) are first tested
//   along the last axis that held them apart; while it still does by more than the contact threshold,
//   the pair has no points and costs two support queries instead of a GJK and often a penetration search;
// - a pair with a trigger (no contact response) only needs to know whether the shapes touch: it holds
//   one point while they are within the contact threshold, found from a box's face where that settles it
//   (BoxFaceContact.h), else by a GJK without penetration depth.
class ContactDispatcher final : public btCollisionDispatcher {
  public:
    explicit ContactDispatcher(btCollisionConfiguration* config);

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* body0,
                                        const btCollisionObjectWrapper* body1, btPersistentManifold* shared,
                                        ebtDispatcherQueryType type) override;

  private:
    friend struct DispatcherAccess;
    bool fits_ = false;          // our algorithms fit the pool's blocks
    btManifoldArray manifolds_;  // scratch for the near callback
};

}  // namespace engine::physics_detail
