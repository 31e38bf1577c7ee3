#include "engine/physics/BoxFaceContact.h"

#include <cmath>

namespace engine::physics_detail {

namespace {

btVector3 Axis(int k, btScalar sign) {
    btVector3 v(0, 0, 0);
    v[k] = sign;
    return v;
}

// A sphere (centre c, radius r, in the box's frame) against the box of half extents h whose edges are
// rounded by `margin`: from the nearest point of the box's core when the centre is outside it, else out
// through the nearest face.
void SphereContact(const btVector3& h, btScalar margin, const btVector3& c, btScalar r,
                   BoxContactPoint& out) {
    const btVector3 core = h - btVector3(margin, margin, margin);
    const btVector3 nearest(btClamped(c.x(), -core.x(), core.x()), btClamped(c.y(), -core.y(), core.y()),
                            btClamped(c.z(), -core.z(), core.z()));
    const btVector3 away = c - nearest;
    const btScalar length2 = away.length2();
    if (length2 > btScalar(1e-12)) {
        const btScalar length = std::sqrt(length2);
        out.normal = away / length;
        out.distance = length - margin - r;
    } else {
        int axis = 0;
        btScalar sign = 1, gap = BT_LARGE_FLOAT;
        for (int k = 0; k < 3; ++k)
            for (btScalar s : {btScalar(1), btScalar(-1)})
                if (h[k] - s * c[k] < gap) {
                    gap = h[k] - s * c[k];
                    axis = k;
                    sign = s;
                }
        out.normal = Axis(axis, sign);
        out.distance = -gap - r;
    }
    out.onOther = c - out.normal * r;
}

// A convex shape (pose `rel` in the box's frame) that lies over the flat part of one face of the box
// (within its rounded edges): the face's normal and the shape's point deepest toward it. False where that
// does not settle the contact.
bool FaceContact(const btVector3& h, btScalar margin, const btConvexShape& other, const btTransform& rel,
                 BoxContactPoint& out) {
    const btVector3 flat = h - btVector3(margin, margin, margin);
    btVector3 lo, hi;
    other.getAabb(rel, lo, hi);
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        if (lo[k] >= -flat[k] && hi[k] <= flat[k]) continue;
        if (axis >= 0) return false;  // out over an edge or a corner
        axis = k;
    }
    if (axis < 0) return false;  // wholly inside
    const bool above = hi[axis] > h[axis], below = lo[axis] < -h[axis];
    if (above == below) return false;  // wider than the box along the normal
    const btScalar sign = above ? 1 : -1;
    const btVector3 p = rel(other.localGetSupportingVertex(Axis(axis, -sign) * rel.getBasis()));
    const btScalar distance = sign * p[axis] - h[axis];
    if (distance < 0) {
        // Overlapping: the way out along the normal must be the shortest, shorter than the deepest
        // point's way to a side of the box or through its far face.
        const int j = (axis + 1) % 3, k = (axis + 2) % 3;
        const btScalar side = std::min(flat[j] - std::abs(p[j]), flat[k] - std::abs(p[k]));
        if (-distance > side || -distance > h[axis]) return false;
    }
    out.normal = Axis(axis, sign);
    out.onOther = p;
    out.distance = distance;
    return true;
}

}  // namespace

bool BoxContact(const btBoxShape& box, const btTransform& boxPose, const btConvexShape& other,
                const btTransform& otherPose, BoxContactPoint& out) {
    const btVector3 h = box.getHalfExtentsWithMargin();
    const btTransform rel = boxPose.inverseTimes(otherPose);
    bool found;
    if (other.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        SphereContact(h, box.getMargin(), rel.getOrigin(),
                      static_cast<const btSphereShape&>(other).getRadius(), out);
        found = true;
    } else {
        found = FaceContact(h, box.getMargin(), other, rel, out);
    }
    if (found) {
        out.normal = boxPose.getBasis() * out.normal;
        out.onOther = boxPose(out.onOther);
    }
    return found;
}

}  // namespace engine::physics_detail
