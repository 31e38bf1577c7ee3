#include "engine/physics/ContactDispatcher.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btPoolAllocator.h>
#include <algorithm>
#include <new>

#include "engine/physics/BoxFaceContact.h"

namespace engine::physics_detail {

namespace {

// The broadphase grows every box by Bullet's contact threshold on each side.
bool WideContact(const btCollisionShape* shape) {
    return shape->getContactBreakingThreshold(gContactBreakingThreshold) > 2 * gContactBreakingThreshold;
}

// The gap between the two shapes along the unit axis pointing from a toward b, as Bullet's GJK sees
// them (each shape's core grown by its margin): the shapes are at least this far apart, and overlap
// where it is negative.
btScalar GapAlong(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                  const btVector3& axis) {
    const auto* sa = static_cast<const btConvexShape*>(a->getCollisionShape());
    const auto* sb = static_cast<const btConvexShape*>(b->getCollisionShape());
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    const btVector3 pa = ta(sa->localGetSupportVertexWithoutMarginNonVirtual(axis * ta.getBasis()));
    const btVector3 pb = tb(sb->localGetSupportVertexWithoutMarginNonVirtual(-axis * tb.getBasis()));
    return axis.dot(pb - pa) - sa->getMarginNonVirtual() - sb->getMarginNonVirtual();
}

// What the pair's contact points are judged against, as Bullet gives it to a new manifold.
btScalar PairThreshold(const btDispatcher* dispatcher, const btCollisionObject* a,
                       const btCollisionObject* b) {
    const auto* d = static_cast<const btCollisionDispatcher*>(dispatcher);
    if (!(d->getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD))
        return gContactBreakingThreshold;
    return std::min(a->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                    b->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
}

// Looks for an axis along which the shapes stand more than `threshold` apart: the last one, else the
// one between GJK's nearest points of the shapes' cores. Sets `axis` (a to b) when one is found.
bool SeparatedBy(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btScalar threshold,
                 btVector3& axis, bool& haveAxis, bool searchNew) {
    if (haveAxis && GapAlong(a, b, axis) > threshold) return true;
    haveAxis = false;
    if (!searchNew) return false;
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    btGjkEpaSolver2::sResults r;
    const btVector3 guess = (ta.getOrigin() - tb.getOrigin()) * ta.getBasis();
    if (!btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(a->getCollisionShape()), ta,
                                   static_cast<const btConvexShape*>(b->getCollisionShape()), tb, guess, r))
        return false;
    const btVector3 between = r.witnesses[1] - r.witnesses[0];
    const btScalar length = between.length();
    if (!(length > btScalar(1e-4))) return false;
    const btVector3 candidate = between / length;
    if (!(GapAlong(a, b, candidate) > threshold)) return false;
    axis = candidate;
    haveAxis = true;
    return true;
}

void ClearPoints(btPersistentManifold* m) {
    if (m && m->getNumContacts() > 0) m->clearManifold();
}

// Wraps Bullet's GJK-based algorithm for a convex pair: while a separating axis holds, no GJK runs.
class SeparatedConvexAlgorithm final : public btCollisionAlgorithm {
  public:
    SeparatedConvexAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner,
                             btScalar threshold)
        : btCollisionAlgorithm(ci), inner_(inner), threshold_(threshold) {}
    ~SeparatedConvexAlgorithm() override {
        inner_->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(inner_);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        // A pair that touched last step most likely still does: straight to Bullet's test then.
        const bool touched = manifold_ && manifold_->getNumContacts() > 0;
        if (SeparatedBy(a, b, threshold_, axis_, haveAxis_, !touched)) {
            ClearPoints(manifold_);
            return;
        }
        inner_->processCollision(a, b, info, result);
        if (!manifold_) manifold_ = result->getPersistentManifold();
    }
    btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                   btManifoldResult* result) override {
        return inner_->calculateTimeOfImpact(a, b, info, result);
    }
    void getAllContactManifolds(btManifoldArray& out) override { inner_->getAllContactManifolds(out); }

  private:
    btCollisionAlgorithm* inner_;
    btPersistentManifold* manifold_ = nullptr;  // the inner algorithm's, once it made one
    btVector3 axis_{0, 1, 0};
    btScalar threshold_;
    bool haveAxis_ = false;
};

// For a box with another kind of convex shape, whether they stand more than `threshold` apart, where the
// box's face settles it (BoxFaceContact.h); false where it does not.
bool BoxApart(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btScalar threshold,
              bool& apart) {
    const bool boxA = a->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    const bool boxB = b->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (boxA == boxB) return false;
    const btCollisionObjectWrapper* box = boxA ? a : b;
    const btCollisionObjectWrapper* other = boxA ? b : a;
    BoxContactPoint c;
    if (!BoxContact(*static_cast<const btBoxShape*>(box->getCollisionShape()), box->getWorldTransform(),
                    *static_cast<const btConvexShape*>(other->getCollisionShape()),
                    other->getWorldTransform(), c))
        return false;
    apart = c.distance > threshold;
    return true;
}

// A pair with a trigger: one point while the shapes are within the contact threshold, none otherwise.
class TriggerAlgorithm final : public btCollisionAlgorithm {
  public:
    explicit TriggerAlgorithm(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
    ~TriggerAlgorithm() override {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        if (!manifold_)
            manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
        result->setPersistentManifold(manifold_);
        const btScalar threshold = manifold_->getContactBreakingThreshold();
        bool apart;
        if (!BoxApart(a, b, threshold, apart)) apart = SeparatedBy(a, b, threshold, axis_, haveAxis_, true);
        if (apart) {
            ClearPoints(manifold_);
            return;
        }
        // Touching. A point kept from the last step stands; where there is none (the first touch, or
        // one a compound's refresh dropped as its shapes moved), one is added at b's centre.
        if (manifold_->getNumContacts() == 0)
            result->addContactPoint(btVector3(0, 1, 0), b->getWorldTransform().getOrigin(), 0);
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold_) out.push_back(manifold_);
    }

  private:
    btPersistentManifold* manifold_ = nullptr;
    btVector3 axis_{0, 1, 0};
    bool haveAxis_ = false;
};

// A box with a convex shape of another kind (a ball on a road box or against a wall): answered from
// the box's face where BoxContact settles it, else by the general algorithm it wraps, which shares its
// manifold. One point a step, as Bullet's GJK gives; the manifold keeps up to four over the steps.
class BoxAlgorithm final : public btCollisionAlgorithm {
  public:
    BoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btPersistentManifold* manifold,
                 btCollisionAlgorithm* general, bool boxFirst)
        : btCollisionAlgorithm(ci), manifold_(manifold), general_(general), boxFirst_(boxFirst) {}
    ~BoxAlgorithm() override {
        general_->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(general_);
        m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        result->setPersistentManifold(manifold_);
        const btCollisionObjectWrapper* box = boxFirst_ ? a : b;
        const btCollisionObjectWrapper* other = boxFirst_ ? b : a;
        BoxContactPoint c;
        if (BoxContact(*static_cast<const btBoxShape*>(box->getCollisionShape()), box->getWorldTransform(),
                       *static_cast<const btConvexShape*>(other->getCollisionShape()),
                       other->getWorldTransform(), c)) {
            // Bullet's point is on the second shape, its normal pointing from there to the first.
            if (boxFirst_)
                result->addContactPoint(-c.normal, c.onOther, c.distance);
            else
                result->addContactPoint(c.normal, c.onOther - c.normal * c.distance, c.distance);
        } else {
            general_->processCollision(a, b, info, result);
        }
        result->refreshContactPoints();
    }
    btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                   btManifoldResult* result) override {
        return general_->calculateTimeOfImpact(a, b, info, result);
    }
    void getAllContactManifolds(btManifoldArray& out) override { out.push_back(manifold_); }

  private:
    btPersistentManifold* manifold_;
    btCollisionAlgorithm* general_;
    bool boxFirst_;
};

// Pairs Bullet already answers without GJK, or almost: spheres, boxes, capsules among themselves.
bool CheapPair(int t0, int t1) {
    auto either = [&](int x, int y) { return (t0 == x && t1 == y) || (t0 == y && t1 == x); };
    return either(SPHERE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE) ||
           either(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE) ||
           either(CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE) ||
           either(CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE);
}

bool BoxesApart(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) {
    return !TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax);
}

}  // namespace

struct DispatcherAccess {
    static btManifoldArray& Scratch(btCollisionDispatcher& d) {
        return static_cast<ContactDispatcher&>(d).manifolds_;
    }
};

namespace {

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool bothWide = (a->getUserIndex() & b->getUserIndex() & kPartWideContact) != 0;
    if (!bothWide && BoxesApart(pair.m_pProxy0, pair.m_pProxy1)) {
        // No points can be within the threshold; drop what the last step found (a sleeping pair keeps its
        // own).
        if (pair.m_algorithm && dispatcher.needsCollision(a, b)) {
            btManifoldArray& manifolds = DispatcherAccess::Scratch(dispatcher);
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) ClearPoints(manifolds[i]);
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

int WideContactFlag(const btCollisionShape* shape) {
    return shape && WideContact(shape) ? kPartWideContact : 0;
}

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    const int block = config->getCollisionAlgorithmPool()->getElementSize();
    fits_ = block >=
            int(std::max({sizeof(SeparatedConvexAlgorithm), sizeof(TriggerAlgorithm), sizeof(BoxAlgorithm)}));
    setNearCallback(&NearCallback);
}

btCollisionAlgorithm* ContactDispatcher::findAlgorithm(const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1,
                                                       btPersistentManifold* shared,
                                                       ebtDispatcherQueryType type) {
    const btCollisionShape* s0 = body0->getCollisionShape();
    const btCollisionShape* s1 = body1->getCollisionShape();
    const int t0 = s0->getShapeType(), t1 = s1->getShapeType();
    const bool ours = fits_ && type == BT_CONTACT_POINT_ALGORITHMS && !shared && s0->isConvex() &&
                      s1->isConvex() && t0 != TRIANGLE_SHAPE_PROXYTYPE && t1 != TRIANGLE_SHAPE_PROXYTYPE;
    if (!ours) return btCollisionDispatcher::findAlgorithm(body0, body1, shared, type);
    const btCollisionObject* o0 = body0->getCollisionObject();
    const btCollisionObject* o1 = body1->getCollisionObject();
    btCollisionAlgorithmConstructionInfo ci;
    ci.m_dispatcher1 = this;
    if (!o0->hasContactResponse() || !o1->hasContactResponse())
        return new (allocateCollisionAlgorithm(sizeof(TriggerAlgorithm))) TriggerAlgorithm(ci);
    const bool box0 = t0 == BOX_SHAPE_PROXYTYPE, box1 = t1 == BOX_SHAPE_PROXYTYPE;
    if (box0 != box1) {
        btPersistentManifold* manifold = getNewManifold(o0, o1);
        btCollisionAlgorithm* general = btCollisionDispatcher::findAlgorithm(body0, body1, manifold, type);
        if (!general) {
            releaseManifold(manifold);
            return nullptr;
        }
        if (t0 != SPHERE_SHAPE_PROXYTYPE && t1 != SPHERE_SHAPE_PROXYTYPE)
            general = new (allocateCollisionAlgorithm(sizeof(SeparatedConvexAlgorithm)))
                SeparatedConvexAlgorithm(ci, general, PairThreshold(this, o0, o1));
        return new (allocateCollisionAlgorithm(sizeof(BoxAlgorithm)))
            BoxAlgorithm(ci, manifold, general, box0);
    }
    btCollisionAlgorithm* inner = btCollisionDispatcher::findAlgorithm(body0, body1, shared, type);
    if (!inner || CheapPair(t0, t1)) return inner;
    return new (allocateCollisionAlgorithm(sizeof(SeparatedConvexAlgorithm)))
        SeparatedConvexAlgorithm(ci, inner, PairThreshold(this, o0, o1));
}

}  // namespace engine::physics_detail
