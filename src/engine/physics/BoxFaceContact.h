#pragma once
// Private to src/engine/physics/*.cpp: the contact of a box with a convex shape in the cases that need no
// general convex search: the shape lies over one face of the box (a ball on a road box, against a kerb or
// a scoop's wall), or it is a sphere.
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// The deepest point between a box and another convex shape, as a contact point gives it.
struct BoxContactPoint {
    btVector3 normal;   // world, from the box toward the other shape
    btVector3 onOther;  // world, the other shape's point nearest the box (its deepest inside it)
    btScalar distance;  // along the normal; negative where they overlap
};

// Whether the contact is found without a general search, and then `out`. It is when the other shape's
// bounds, seen from the box, lie within the flat part of one face and the shape stands over that face or
// sinks into it by less than it would have to move to leave the box sideways; a sphere's always is. The
// shapes are the ones Bullet's convex search sees: margins included, the box's edges rounded by its own.
bool BoxContact(const btBoxShape& box, const btTransform& boxPose, const btConvexShape& other,
                const btTransform& otherPose, BoxContactPoint& out);

}  // namespace engine::physics_detail
