/*
 * Keeps a Bullet world in step with the engine's objects and turns its contacts into enter and
 * exit callbacks. Structural changes are queued on records; Flush then settles which collider
 * belongs to which body and rebuilds the Bullet objects concerned. BeginStep must come before
 * Step, and transforms written between the two count as moves of that step. Step pushes transforms
 * in, simulates, writes poses back, compares the touching pairs with the last step's and delivers
 * events. Sphere queries flush and push first, so they see recent changes. User pointers lead from
 * Bullet objects to body records, and collider ids name the pairs.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/physics/BulletInternal.h"
#include "engine/scene/World.h"

namespace engine::physics_detail {

namespace {

// Reads back the two bits that PartFlags packed into the user index. Two bits hold exactly the
// four modes, so the cast cannot leave the enum.
PhysicCombine FrictionMode(const btCollisionObject* o) {
    return PhysicCombine((o->getUserIndex() >> kFrictionShift) & 3);
}
PhysicCombine BounceMode(const btCollisionObject* o) {
    return PhysicCombine((o->getUserIndex() >> kBounceShift) & 3);
}

// Bullet asks these for every new contact point. Objects of other Bullet worlds carry no user pointer
// and keep Bullet's own rule (the product).
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (a->getUserPointer() && b->getUserPointer())
        return CombinePhysic(a->getFriction(), FrictionMode(a), b->getFriction(), FrictionMode(b));
    // The clamp to ±10 belongs to Bullet's rule for friction; its rule for restitution below has
    // none.
    return std::clamp(a->getFriction() * b->getFriction(), btScalar(-10), btScalar(10));
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    if (a->getUserPointer() && b->getUserPointer())
        return CombinePhysic(a->getRestitution(), BounceMode(a), b->getRestitution(), BounceMode(b));
    return a->getRestitution() * b->getRestitution();
}

// The material of the collider a contact point belongs to, for bodies whose colliders differ.
const PhysicMaterial* MaterialOf(const btCollisionObject* o, int index) {
    auto* b = static_cast<const BodyRec*>(o->getUserPointer());
    if (!b || b->solids.empty()) return nullptr;
    // The index picks a collider only in a compound. For a lone shape, or an index out of range,
    // the body's first solid answers.
    const ColliderRec* r =
        b->compound && index >= 0 && index < int(b->solids.size()) ? b->solids[index] : b->solids[0];
    return r->collider ? &r->collider->Material() : nullptr;
}

// Bullet calls this when at least one of the two objects carries the custom material flag, which
// ApplyMaterial sets on bodies of mixed materials. The values already combined come from each
// body's first solid, so they are replaced by those of the colliders the indices pick. If either
// side has no material here, they stay as they are.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1) {
    const PhysicMaterial* a = MaterialOf(w0->getCollisionObject(), index0);
    const PhysicMaterial* b = MaterialOf(w1->getCollisionObject(), index1);
    if (a && b) {
        cp.m_combinedFriction =
            CombinePhysic(a->friction, a->frictionCombine, b->friction, b->frictionCombine);
        cp.m_combinedRestitution =
            CombinePhysic(a->bounciness, a->bounceCombine, b->bounciness, b->bounceCombine);
    }
    return true;
}

// Counts ancestors: a root object gives 0, its child 1. DropDeadBodies sorts bodies by this.
int Depth(const Object* o) {
    int d = 0;
    for (const Object* p = o->Parent(); p; p = p->Parent()) ++d;
    return d;
}

// A rigid body that fails this test keeps its record but has no Bullet object, so it can come back
// later with the velocity saved on its component.
bool RigidLive(const BodyRec* b) {
    return b->isRigid && b->rb && b->rb->Enabled() && b->rb->IsSimulated() && b->obj->ActiveInHierarchy();
}

// The smaller id goes in the high half, so a pair has one key whichever way round it is met: (7,
// 3) and (3, 7) both give 3 * 2^32 + 7. Sorting by key therefore sorts by smaller id, then by
// larger.
uint64_t PairKey(int a, int b) {
    return a < b ? (uint64_t(uint32_t(a)) << 32) | uint32_t(b) : (uint64_t(uint32_t(b)) << 32) | uint32_t(a);
}

}  // namespace

// Decides whether two objects may form a pair at all. The layer test has to pass in both
// directions, and the later tests read the flags that PartFlags stored in the user index, so those
// must be set before an object is added to the world.
bool Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->getUserPointer() == b->getUserPointer()) return false;  // one body's own parts
    int both = a->getUserIndex() | b->getUserIndex();
    // Static parts carry neither flag, so a static trigger does not notice static solids either.
    if (!(both & (kPartDynamic | kPartKinematic))) return false;  // static with static
    // During a sweep two dynamic parts are refused, so a fast body is stopped by static and
    // kinematic things but not by another dynamic one.
    if (sweeping && (a->getUserIndex() & b->getUserIndex() & kPartDynamic)) return false;
    // Triggers pass before the solid rule below: a kinematic body meets a static trigger, though
    // not a static wall.
    if (both & kPartTrigger) return true;
    return (both & kPartDynamic) != 0;  // kinematic and static solids pass through each other
}

namespace {

// Marks the filter as sweeping for its lifetime.
struct Sweeping {
    // The destructor clears the flag on every way out of the scope. It sets false rather than the
    // former value, so two of these must not be nested.
    explicit Sweeping(Filter& f) : filter(f) { filter.sweeping = true; }
    ~Sweeping() { filter.sweeping = false; }
    Filter& filter;
};

}  // namespace

void SweptWorld::predictUnconstraintMotion(btScalar timeStep) {
    // Bullet's, skipping sleeping bodies: with no velocity and no damping they would only have their
    // interpolation pose, which nothing reads for a dynamic body, made again where they stand.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // A kinematic body has to keep the interpolation pose ApplyMoves gave it, since its
        // velocity is derived from that pose.
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void SweptWorld::createPredictiveContacts(btScalar timeStep) {
    // Bullet's, over only the bodies that are swept at all: it would predict every body's motion first.
    Sweeping sweeping(filter_);
    // Released even when nothing is swept below, or the predicted contacts of the last step would
    // stay in the solver.
    releasePredictiveContacts();
    swept_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() > 0)
            swept_.push_back(m_nonStaticRigidBodies[i]);
    if (!swept_.empty()) createPredictiveContactsInternal(swept_.data(), int(swept_.size()), timeStep);
}

void SweptWorld::integrateTransforms(btScalar timeStep) {
    // Bullet sweeps fast bodies here too, so the filter needs the same flag as during prediction.
    Sweeping sweeping(filter_);
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

// ---------------------------------------------------------------------------------------------------
// Set-up

WorldImpl::WorldImpl(PhysicsWorld& s) : self(s) {
    for (auto& m : matrix) m = kAllLayers;
    dyn.setGravity(ToBt(gravity));
    dyn.getPairCache()->setOverlapFilterCallback(&filter);
    // Bullet then refreshes the bounds of active objects only. Static and sleeping ones that are
    // moved by hand need updateSingleAabb, as in Teleport, PlaceTriggers and TakeChildMoves.
    dyn.setForceUpdateAllAabbs(false);
    // Half Bullet's ten solver passes: warm started from the last step's impulses, a load heaped in the
    // scoop holds as well, and the passes were a third of the step.
    dyn.getSolverInfo().m_numIterations = 5;
    // These three are globals of Bullet and act on every Bullet world in the process, which is why
    // the functions check for a user pointer before they trust an object to be one of ours.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    gContactAddedCallback = &ContactAdded;
}

// Bodies go before colliders, because Unbuild reads the shapes and trigger objects held by the
// collider records. The back pointers are cleared so that components which live longer do not
// reach a deleted record.
WorldImpl::~WorldImpl() {
    for (BodyRec* b : bodies) {
        Unbuild(b);
        if (b->rb) b->rb->rec_ = nullptr;
        delete b;
    }
    for (ColliderRec* r : colliders) {
        // Slots of freed ids hold null until they are used again.
        if (!r) continue;
        if (r->collider) {
            r->collider->rec_ = nullptr;
            r->collider->physics_ = nullptr;
        }
        delete r;
    }
}

// ---------------------------------------------------------------------------------------------------
// Registration

ColliderRec* WorldImpl::NewColliderRec(Collider& c) {
    auto* r = new ColliderRec;
    r->collider = &c;
    r->obj = &c.GetObject();
    if (!freeIds.empty()) {
        r->id = freeIds.back();
        freeIds.pop_back();
        colliders[r->id] = r;
    } else {
        r->id = int(colliders.size());
        colliders.push_back(r);
    }
    return r;
}

// The flag keeps a record in the list at most once, however often it changes before the next
// Flush.
void WorldImpl::QueueCollider(ColliderRec* r) {
    if (!r->queued) {
        r->queued = true;
        dirtyColliders.push_back(r);
    }
    dirty = true;
}

void WorldImpl::QueueBody(BodyRec* b) {
    b->rebuild = true;
    if (!b->queued) {
        b->queued = true;
        dirtyBodies.push_back(b);
    }
    dirty = true;
}

void WorldImpl::QueueSubtree(Object& root) {
    // Colliders without a record are passed over; ColliderEnabled makes one and queues it when
    // their time comes.
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->rec_) QueueCollider(c->rec_);
}

void WorldImpl::ColliderEnabled(Collider& c) {
    if (!c.rec_) c.rec_ = NewColliderRec(c);
    QueueCollider(c.rec_);
}

void WorldImpl::ColliderChanged(Collider& c) {
    if (c.rec_) QueueCollider(c.rec_);
}

void WorldImpl::ColliderRemoved(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    // The pairs must be ended while the component is still reachable, since EndPairsOf copies the
    // object's name and tag and does nothing once `collider` is null. The record itself lives on
    // until SettleColliders deletes it.
    if (r->live) EndPairsOf(r);
    r->live = false;
    r->collider = nullptr;
    c.rec_ = nullptr;
    QueueCollider(r);
}

// A new material needs no rebuild: the body's values are set in place. Triggers are left out
// because they give no contact response.
void WorldImpl::MaterialChanged(Collider& c) {
    ColliderRec* r = c.rec_;
    if (r && r->body && r->body->bt && !c.IsTrigger()) ApplyMaterial(r->body);
}

// Makes the record on first use and returns the same one afterwards. The new body makes the order
// dirty, so it is sorted in by depth at the next Flush.
BodyRec* WorldImpl::RigidRec(Rigidbody& rb) {
    if (!rb.rec_) {
        auto* b = new BodyRec;
        b->obj = &rb.GetObject();
        b->rb = &rb;
        b->isRigid = true;
        bodies.push_back(b);
        orderDirty = true;
        rb.rec_ = b;
    }
    return rb.rec_;
}

void WorldImpl::RigidbodyChanged(Rigidbody& rb, bool regroup) {
    BodyRec* b = RigidRec(rb);
    // Regrouping makes the colliders below this body look for their body again. Without it the
    // body is rebuilt with the colliders it already has.
    if (regroup) b->regroup = true;
    QueueBody(b);
}

void WorldImpl::RigidbodyRemoved(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    // The component is cut off at once, while the record waits as dying until Flush has moved its
    // colliders elsewhere and dropped it. From here on `b->rb` is null, so code that reaches this
    // record has to test it.
    rb.rec_ = nullptr;
    b->rb = nullptr;
    b->dying = true;
    b->regroup = true;
    QueueBody(b);
    QueueSubtree(rb.GetObject());
}

// ---------------------------------------------------------------------------------------------------
// Structure: which colliders form which body, and the Bullet objects for it

BodyRec* WorldImpl::BodyFor(ColliderRec* r) {
    // The nearest enabled Rigidbody on the object or above it wins, so a collider two levels down
    // still joins the one at the top if there is none between. Whether that body is simulated is
    // not asked here; SettleColliders does so, or its colliders would turn static.
    for (Object* o = r->obj; o; o = o->Parent())
        for (const auto& comp : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->Enabled() && o->ActiveInHierarchy()) return RigidRec(*rb);
    // Without a Rigidbody the collider is static, and colliders on the same object share one
    // static record.
    auto it = statics.find(r->obj);
    if (it != statics.end()) return it->second;
    auto* b = new BodyRec;
    b->obj = r->obj;
    statics.emplace(r->obj, b);
    bodies.push_back(b);
    orderDirty = true;
    return b;
}

void WorldImpl::Attach(ColliderRec* r, BodyRec* b) {
    // The old Bullet objects are taken down before the list changes, because the compound and the
    // child indices depend on it. RebuildBodies makes them anew.
    Unbuild(b);
    (r->collider->IsTrigger() ? b->triggers : b->solids).push_back(r);
    r->body = b;
    QueueBody(b);
}

void WorldImpl::Detach(ColliderRec* r) {
    BodyRec* b = r->body;
    if (!b) return;
    // This has to run while `r` is still in the lists: Unbuild walks them to free each shape and
    // trigger object, and would miss this collider's once it is erased.
    Unbuild(b);
    for (auto* list : {&b->solids, &b->triggers, &b->childObjects})
        list->erase(std::remove(list->begin(), list->end(), r), list->end());
    r->body = nullptr;
    QueueBody(b);
}

void WorldImpl::EndPairsOf(ColliderRec* r) {
    if (!r->collider) return;
    // `leaveOrder` is indexed by collider id and holds 0 for a collider that stays, or its place
    // in `leavers` counted from 1. A collider that leaves twice before the next Flush is recorded
    // once, with its first place.
    if (leaveOrder.size() <= size_t(r->id)) leaveOrder.resize(size_t(r->id) + 1, 0);
    if (leaveOrder[size_t(r->id)] != 0) return;
    Leaver l;
    l.id = r->id;
    l.trigger = r->collider->IsTrigger();
    l.collider = r->collider;
    // Name and tag are copied because the object may be gone by the time the other side is told.
    l.own = r->obj;
    l.ownName = r->obj->name;
    l.ownTag = r->obj->tag;
    if (r->body && r->body->isRigid && r->body->rb) {
        l.hasBody = true;
        l.body = r->body->obj;
        l.bodyName = r->body->obj->name;
        l.bodyTag = r->body->obj->tag;
    }
    leavers.push_back(std::move(l));
    leaveOrder[size_t(r->id)] = uint32_t(leavers.size());
}

void WorldImpl::EndLeaversPairs() {
    if (leavers.empty()) return;
    // One pass over the touching pairs: a pair with a leaver ends; the side that left first is the
    // leaver, and the other side hears it if it is still there.
    auto order = [&](uint32_t id) { return id < leaveOrder.size() ? leaveOrder[id] : 0u; };
    leaverEnds.clear();
    size_t kept = 0;
    for (const Pair& p : prev) {
        // Unpacks the key as PairKey packed it. If 7 left first and 3 second, the pair (3, 7) has
        // olo = 2 and ohi = 1, so the entry is (0, 3): the first leaver, heard by collider 3.
        uint32_t lo = uint32_t(p.key >> 32), hi = uint32_t(p.key);
        uint32_t olo = order(lo), ohi = order(hi);
        if (olo == 0 && ohi == 0) {
            prev[kept++] = p;
            continue;
        }
        if (olo != 0 && (ohi == 0 || olo < ohi))
            leaverEnds.emplace_back(olo - 1, int(hi));
        else
            leaverEnds.emplace_back(ohi - 1, int(lo));
    }
    // The kept pairs moved forward in their old order, so `prev` is still sorted by key, as
    // GatherContacts needs.
    prev.resize(kept);
    touching = int(prev.size());
    // Ends in leaving order, each leaver's in pair order: as if each had left on its own.
    std::stable_sort(leaverEnds.begin(), leaverEnds.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, receiverId] : leaverEnds) {
        // The receiver may have left too. Its slot is already null if its component was removed,
        // but a collider that was merely disabled still hears the end.
        ColliderRec* o = size_t(receiverId) < colliders.size() ? colliders[size_t(receiverId)] : nullptr;
        if (!o || !o->collider) continue;
        const Leaver& l = leavers[index];
        QueuedEnd q;
        q.trigger = l.trigger || o->collider->IsTrigger();
        q.receiver = o->collider;
        // Named as in the step's events: a collision names the leaver's body.
        const bool byBody = !q.trigger && l.hasBody;
        q.contact.other = byBody ? l.body : l.own;
        q.contact.otherName = byBody ? l.bodyName : l.ownName;
        q.contact.otherTag = byBody ? l.bodyTag : l.ownTag;
        q.contact.otherCollider = l.collider;
        q.contact.collider = o->collider;
        queuedEnds.push_back(std::move(q));
    }
    // Resets just the entries that were used, which leaves the whole table at 0 for the next
    // round.
    for (const Leaver& l : leavers) leaveOrder[size_t(l.id)] = 0;
    leavers.clear();
}

// The order of the stages is fixed by what they feed: regrouping queues colliders, settling them
// queues bodies, rebuilding marks dead bodies, and those can be deleted only after nothing in the
// queues points at them.
void WorldImpl::Flush() {
    if (!dirty) return;
    dirty = false;
    simulatedDirty = true;
    holdRemovals = true;  // bodies taken down below leave Bullet together at the end
    RegroupBodies();
    SettleColliders();
    RebuildBodies();
    DropDeadBodies();
    TakeOutHeld();
}

void WorldImpl::RegroupBodies() {
    // Bodies that appeared, went or changed: the colliders below them look for their body again.
    for (size_t i = 0; i < dirtyBodies.size(); ++i) {
        BodyRec* b = dirtyBodies[i];
        if (!b->regroup) continue;
        b->regroup = false;
        // A body that is going hands on the colliders in its own lists. A live one searches its
        // whole subtree instead, since it may take over colliders that belonged to another body.
        if (b->dying || !RigidLive(b)) {
            for (auto* list : {&b->solids, &b->triggers})
                for (ColliderRec* r : *list) QueueCollider(r);
        } else {
            QueueSubtree(*b->obj);
        }
    }
}

void WorldImpl::SettleColliders() {
    // Each changed collider leaves, joins or moves to its body.
    for (size_t i = 0; i < dirtyColliders.size(); ++i) {
        ColliderRec* r = dirtyColliders[i];
        r->queued = false;
        if (!r->collider) {  // the component is gone
            // Detach comes first, since the body's lists still point at this record. The slot is
            // cleared before the id is offered for reuse.
            Detach(r);
            colliders[r->id] = nullptr;
            freeIds.push_back(r->id);
            delete r;
            continue;
        }
        bool live = r->collider->Enabled() && r->obj->ActiveInHierarchy();
        BodyRec* target = live ? BodyFor(r) : nullptr;
        // The colliders of a body taken out of the simulation leave with it.
        if (target && target->isRigid && !target->rb->IsSimulated()) live = false;
        if (!live) {
            if (r->live) EndPairsOf(r);
            r->live = false;
            Detach(r);
            continue;
        }
        r->live = true;
        // Leaves and joins even when the body is the same one, because its geometry may have
        // changed or it may have turned into a trigger. Pairs go by collider id, so a contact
        // found again afterwards counts as the same contact.
        Detach(r);
        Attach(r, target);
    }
    dirtyColliders.clear();
    // Runs after the loop so that one pass over the pairs serves all the colliders that left.
    EndLeaversPairs();
}

void WorldImpl::RebuildBodies() {
    // The bodies whose colliders or settings changed are made anew, taken out, or marked dead.
    for (BodyRec* b : dirtyBodies) {
        b->queued = false;
        b->rebuild = false;
        // A rigid record lasts as long as its component. A static one lasts as long as it has a
        // collider.
        bool keep = b->isRigid ? !b->dying : !(b->solids.empty() && b->triggers.empty());
        if (!keep) {
            for (auto* list : {&b->solids, &b->triggers})
                for (ColliderRec* r : *list) r->body = nullptr;
            Unbuild(b);
            // Removed from the map now, so that a later collider on this object gets a new record
            // instead of the dead one.
            if (!b->isRigid) statics.erase(b->obj);
            b->dead = true;
            continue;
        }
        // Taken out but kept: Unbuild saves the velocities on the component, and a later Build
        // starts from them.
        if (b->isRigid && !RigidLive(b))
            Unbuild(b);
        else
            Build(b);
    }
    dirtyBodies.clear();
}

void WorldImpl::DropDeadBodies() {
    if (std::any_of(bodies.begin(), bodies.end(), [](BodyRec* b) { return b->dead; })) {
        auto firstDead =
            std::stable_partition(bodies.begin(), bodies.end(), [](BodyRec* b) { return !b->dead; });
        for (auto it = firstDead; it != bodies.end(); ++it) delete *it;
        bodies.erase(firstDead, bodies.end());
    }
    if (orderDirty) {
        // Parents first, so a body written back moves the bodies below it before they are read.
        for (BodyRec* b : bodies) b->depth = Depth(b->obj);
        std::stable_sort(bodies.begin(), bodies.end(),
                         [](BodyRec* a, BodyRec* b) { return a->depth < b->depth; });
        orderDirty = false;
    }
}

// Packs what the filter and the combine callbacks need into one integer. Static parts get neither
// the dynamic nor the kinematic flag, and the combine modes are those of the body's first solid.
int WorldImpl::PartFlags(const BodyRec* b, const ColliderRec* trigger) const {
    int f = b->isRigid ? (b->kinematic ? kPartKinematic : kPartDynamic) : 0;
    if (trigger) f |= kPartTrigger;
    f |= WideContactFlag(trigger ? trigger->shape : b->bt ? b->bt->getCollisionShape() : nullptr);
    if (!b->solids.empty() && b->solids[0]->collider) {
        const PhysicMaterial& m = b->solids[0]->collider->Material();
        f |= int(m.frictionCombine) << kFrictionShift;
        f |= int(m.bounceCombine) << kBounceShift;
    }
    return f;
}

void WorldImpl::ApplyMaterial(BodyRec* b) {
    if (!b->bt || b->solids.empty()) return;
    const PhysicMaterial& m = b->solids[0]->collider->Material();
    b->bt->setFriction(m.friction);
    b->bt->setRestitution(m.bounciness);
    b->bt->setUserIndex(PartFlags(b, nullptr));
    // The body as a whole carries its first solid's values. If another solid differs, Bullet is
    // told to call ContactAdded, which corrects them point by point; a uniform body is spared that
    // cost.
    bool mixed = std::any_of(b->solids.begin(), b->solids.end(),
                             [&](const ColliderRec* r) { return !(r->collider->Material() == m); });
    int flags = b->bt->getCollisionFlags();
    b->bt->setCollisionFlags(mixed ? flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK
                                   : flags & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

btVector3 WorldImpl::Inertia(const BodyRec* b, const btCollisionShape* shape) const {
    btVector3 inertia(0, 0, 0);
    float m = b->rb->mass_;
    // A solid ball of radius 0.5 has inertia 0.4 * m * 0.25 = 0.1 * m about each axis, so a mass
    // of 2 gives 0.2. A zero inertia would keep the body from turning at all.
    if (b->solids.empty())
        inertia.setValue(0.1f * m, 0.1f * m, 0.1f * m);  // no shape: a small ball's worth
    else
        shape->calculateLocalInertia(m, inertia);
    return inertia;
}

void WorldImpl::ApplyBodySettings(BodyRec* b) {
    btRigidBody* bt = b->bt;
    Rigidbody* rb = b->rb;
    if (!bt || !rb) return;
    // Bullet derives a kinematic body's velocity only while it is not asleep, so it is kept from
    // sleeping. The mass, gravity and sweep settings below concern dynamic bodies.
    if (b->kinematic) {
        bt->setActivationState(DISABLE_DEACTIVATION);
        return;
    }
    bt->setMassProps(rb->mass_, Inertia(b, bt->getCollisionShape()));
    bt->updateInertiaTensor();
    bt->setGravity(rb->useGravity_ ? ToBt(gravity) : btVector3(0, 0, 0));
    // Drag is applied in ApplyMoves by a formula of its own, and Bullet's damping on top would
    // slow the body twice.
    bt->setDamping(0, 0);
    bt->setSleepingThresholds(sleepLinear, sleepAngular);
    // Freezes.
    uint32_t c = rb->constraints_;
    btVector3 lin(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1);
    btVector3 ang(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1);
    bt->setLinearFactor(lin);
    bt->setAngularFactor(ang);
    // The factors act on impulses from now on and not on velocity the body already has, so what it
    // has along frozen axes is removed here.
    bt->setLinearVelocity(bt->getLinearVelocity() * lin);
    bt->setAngularVelocity(bt->getAngularVelocity() * ang);
    // Continuous collision: sweep a sphere a little smaller than the thinnest part.
    if (rb->ccd_ == CollisionDetection::Discrete || b->solids.empty()) {
        bt->setCcdMotionThreshold(0);
        bt->setCcdSweptSphereRadius(0);
    } else {
        btVector3 mn, mx;
        bt->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = mx - mn;
        // Half the thinnest side of the bounds. For bounds of 2 x 1 x 0.4, r is 0.2, the swept
        // sphere has radius 0.16, and the sweep starts when the body moves more than 0.1 in one
        // step.
        btScalar r = std::min(ext.x(), std::min(ext.y(), ext.z())) * 0.5f;
        bt->setCcdMotionThreshold(r * 0.5f);
        bt->setCcdSweptSphereRadius(r * 0.8f);
    }
}

void WorldImpl::Build(BodyRec* b) {
    // Unbuild also saves the velocities and the sleeping state on the component, and AddBody gives
    // them back, so a rebuild in mid-flight does not stop the body.
    Unbuild(b);
    Object* o = b->obj;
    b->kinematic = b->isRigid && b->rb->kinematic_;
    b->depth = Depth(o);
    b->layer = o->layer;
    // Scale, version and layer are remembered as built. NeedsRebuild and TakeObjectChanges compare
    // against them to find out what changed since.
    b->lossyScale = o->LossyScale();
    b->version = o->TransformVersion();
    const btTransform bodyTr = ToBt(o->Position(), o->Rotation());
    MakeColliderShapes(b, bodyTr);
    if (btCollisionShape* shape = SolidShape(b)) AddBody(b, shape, bodyTr);
    AddTriggers(b, bodyTr);
}

void WorldImpl::MakeColliderShapes(BodyRec* b, const btTransform& bodyTr) {
    const btTransform inv = bodyTr.inverse();
    b->childObjects.clear();
    // Bullet moves no triangle mesh under forces: a dynamic body takes the hulls of its meshes.
    const bool concave = !b->isRigid || b->kinematic;
    auto prepare = [&](ColliderRec* r, int index) {
        if (!concave && r->collider->Shape() == ColliderShape::TriangleMesh && !r->warned) {
            r->warned = true;
            LogWarn("'" + r->obj->name + "' (MeshCollider): a dynamic body uses the convex hull of its mesh");
        }
        ColliderGeom g = WorldGeom(*r->collider);
        r->shape = MakeShape(g, *r->collider, concave);
        // The collider's world pose seen from the body: with an unrotated body at (10, 0, 0) and a
        // collider centred at (10, 1, 0), the offset is (0, 1, 0).
        r->local = inv * ToBt(g.centre, g.rotation);
        r->childIndex = index;
        r->version = r->obj->TransformVersion();
        r->lossyScale = r->obj->LossyScale();
        r->layer = r->obj->layer;
        // Colliders on other objects can move against the body, so they are listed for
        // TakeChildMoves. Those on the body's own object move with it.
        if (r->obj != b->obj) b->childObjects.push_back(r);
    };
    for (size_t i = 0; i < b->solids.size(); ++i) prepare(b->solids[i], int(i));
    for (ColliderRec* r : b->triggers) prepare(r, -1);
}

btCollisionShape* WorldImpl::SolidShape(BodyRec* b) {
    // One collider's own shape where it sits at the body's origin, else a compound of them all.
    b->compound = false;
    // The absolute value is needed because q and -q are the same rotation. The limit on w lets
    // through a turn of about 0.16 degrees.
    if (b->solids.size() == 1 && b->solids[0]->local.getOrigin().fuzzyZero() &&
        std::abs(b->solids[0]->local.getRotation().getW()) > 0.999999f)
        return b->solids[0]->shape;
    if (!b->solids.empty()) {
        // The argument asks Bullet for a bounding tree over the children, made here from nine
        // children on.
        auto* compound = new btCompoundShape(b->solids.size() > 8);
        for (ColliderRec* r : b->solids) compound->addChildShape(r->local, r->shape);
        // `own` holds just the compound. The children's shapes belong to the collider records, and
        // a lone shape is not put here, or Unbuild would free it twice.
        b->own = compound;
        b->compound = true;
        return compound;
    }
    return b->isRigid ? &emptyShape : nullptr;  // a static object with only triggers has no body
}

void WorldImpl::AddBody(BodyRec* b, btCollisionShape* shape, const btTransform& bodyTr) {
    bool dynamic = b->isRigid && !b->kinematic;
    btRigidBody::btRigidBodyConstructionInfo ci(dynamic ? b->rb->mass_ : 0, nullptr, shape,
                                                dynamic ? Inertia(b, shape) : btVector3(0, 0, 0));
    ci.m_startWorldTransform = bodyTr;
    b->bt = new btRigidBody(ci);  // a zero mass makes it static
    // Zero mass gave the body the static flag. It must be cleared before addRigidBody, which puts
    // static bodies to sleep and keeps them out of its list of moving ones.
    if (b->kinematic)
        b->bt->setCollisionFlags((b->bt->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    // The pointer, and the flags set by ApplyMaterial, have to be in place before the body is
    // added, because pairs may be formed then and the filter reads both.
    b->bt->setUserPointer(b);
    // -1 marks a solid part. Trigger objects store their collider's id here instead.
    b->bt->setUserIndex3(-1);
    // Gravity is set per body in ApplyBodySettings, so that useGravity can switch it off; this
    // flag keeps the world from writing over it.
    b->bt->setFlags(b->bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->bt->setInterpolationWorldTransform(bodyTr);
    ApplyMaterial(b);
    if (dynamic) {
        b->bt->setLinearVelocity(ToBt(b->rb->velocity_));
        b->bt->setAngularVelocity(ToBt(b->rb->angularVelocity_));
    }
    // The group is the layer's bit, so layer 5 gives 32, and the mask is that layer's row of the
    // matrix. A body without solids gets 0 for both and forms no pairs, though it still moves.
    int group = b->solids.empty() ? 0 : int(1u << (b->layer & 31));
    int mask = b->solids.empty() ? 0 : int(matrix[b->layer & 31]);
    dyn.addRigidBody(b->bt, group, mask);
    ApplyBodySettings(b);
    // Comes last, so that a body that slept before the rebuild sleeps on.
    if (dynamic && b->rb->sleeping_) b->bt->setActivationState(ISLAND_SLEEPING);
}

void WorldImpl::AddTriggers(BodyRec* b, const btTransform& bodyTr) {
    // Each trigger is a collision object of its own, carried along with its body.
    for (ColliderRec* r : b->triggers) {
        auto* co = new btCollisionObject;
        co->setCollisionShape(r->shape);
        co->setWorldTransform(bodyTr * r->local);
        co->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (b->isRigid ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        co->setUserPointer(b);
        co->setUserIndex(PartFlags(b, r));
        co->setUserIndex3(r->id);
        // A trigger carried by a rigid body stays active, so Bullet keeps its bounds up to date. A
        // static one sleeps, and PlaceTriggers refreshes its bounds by hand.
        co->setActivationState(b->isRigid ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        // A trigger uses the layer of its own object, whereas solids share the layer of their
        // body.
        dyn.addCollisionObject(co, int(1u << (r->layer & 31)), int(matrix[r->layer & 31]));
        r->trigger = co;
    }
}

// Takes down whatever Build made, and may be called on a body that has nothing built. Objects go
// before the shapes they point at, whether they are deleted at once or held for TakeOutHeld.
void WorldImpl::Unbuild(BodyRec* b) {
    if (b->bt) {
        if (b->isRigid && b->rb) {
            // `b->kinematic` still tells how the body was built, as Build updates it after this
            // call. A body that turns from kinematic to dynamic therefore starts at rest.
            if (b->kinematic) {
                b->rb->velocity_ = b->rb->angularVelocity_ = Vec3(0);
                b->rb->sleeping_ = false;
            } else {
                b->rb->velocity_ = FromBt(b->bt->getLinearVelocity());
                b->rb->angularVelocity_ = FromBt(b->bt->getAngularVelocity());
                b->rb->sleeping_ = b->bt->getActivationState() == ISLAND_SLEEPING;
            }
        }
        TakeOut(b->bt);
        b->bt = nullptr;
    }
    FreeShape(b->own);
    b->own = nullptr;
    b->compound = false;
    for (ColliderRec* r : b->triggers)
        if (r->trigger) {
            TakeOut(r->trigger);
            r->trigger = nullptr;
        }
    for (auto* list : {&b->solids, &b->triggers})
        for (ColliderRec* r : *list) {
            FreeShape(r->shape);
            r->shape = nullptr;
        }
}

void WorldImpl::TakeOut(btCollisionObject* o) {
    // During Flush the objects are only collected, and they stay in the world until TakeOutHeld
    // runs.
    if (holdRemovals) {
        heldObjects.push_back(o);
        return;
    }
    dyn.removeCollisionObject(o);  // a rigid body leaves the dynamics lists too
    delete o;
}

void WorldImpl::FreeShape(btCollisionShape* shape) {
    if (holdRemovals && shape)
        heldShapes.push_back(shape);
    else
        delete shape;
}

void WorldImpl::TakeOutHeld() {
    // Cleared first, so that a body rebuilt later by PushTransforms is taken out at once and not
    // left in the held lists.
    holdRemovals = false;
    if (!heldObjects.empty()) {
        // Bullet searches every broadphase pair for each object it takes out; instead, drop the pairs
        // of all of them in one pass, then take them out with an empty pair cache in place.
        // They leave in the order they were taken down: Bullet's object list and broadphase tree depend
        // on that order, and the solver on those, so an order by address would differ from run to run.
        std::vector<btCollisionObject*> sorted = heldObjects;
        // A sorted copy for the binary search below. `heldObjects` itself keeps its order, which
        // the last loop follows.
        std::sort(sorted.begin(), sorted.end());
        std::vector<const btBroadphaseProxy*> proxies;
        proxies.reserve(heldObjects.size());
        for (btCollisionObject* o : heldObjects)
            if (o->getBroadphaseHandle()) proxies.push_back(o->getBroadphaseHandle());
        std::sort(proxies.begin(), proxies.end());
        struct Leaving final : btOverlapCallback {
            const std::vector<const btBroadphaseProxy*>* proxies = nullptr;
            bool Has(const btBroadphaseProxy* p) const {
                return std::binary_search(proxies->begin(), proxies->end(), p);
            }
            bool processOverlap(btBroadphasePair& pair) override {
                // Returning true tells the cache to drop the pair, and with it the contact points
                // it held.
                return Has(pair.m_pProxy0) || Has(pair.m_pProxy1);
            }
        } leaving;
        leaving.proxies = &proxies;
        btOverlappingPairCache* pairs = broadphase.m_paircache;
        pairs->processAllOverlappingPairs(&leaving, &dispatcher);
        // The call below goes straight to the base class and so skips Bullet's own clean-up of
        // this list. The bodies that leave are removed here instead, with the order of the rest
        // unchanged.
        auto& moving = dyn.getNonStaticRigidBodies();
        int kept = 0;
        for (int i = 0; i < moving.size(); ++i)
            if (!std::binary_search(sorted.begin(), sorted.end(), static_cast<btCollisionObject*>(moving[i])))
                moving[kept++] = moving[i];
        moving.resize(kept);
        btNullPairCache none;
        broadphase.m_paircache = &none;
        for (btCollisionObject* o : heldObjects) {
            dyn.btCollisionWorld::removeCollisionObject(o);
            delete o;
        }
        // The real cache has to be back before anything else touches the broadphase, as `none`
        // goes out of scope here.
        broadphase.m_paircache = pairs;
        heldObjects.clear();
    }
    // The shapes wait until the objects that used them are deleted.
    for (btCollisionShape* shape : heldShapes) delete shape;
    heldShapes.clear();
}

// ---------------------------------------------------------------------------------------------------
// Stepping

void WorldImpl::PlaceTriggers(BodyRec* b) {
    // The Bullet pose comes first, since during a step it may differ from the object's. A static
    // object with nothing but triggers has no Bullet body, so its object's pose is used.
    btTransform bodyTr = b->bt ? b->bt->getWorldTransform() : ToBt(b->obj->Position(), b->obj->Rotation());
    for (ColliderRec* r : b->triggers) {
        if (!r->trigger) continue;
        r->trigger->setWorldTransform(bodyTr * r->local);
        if (!b->isRigid) dyn.updateSingleAabb(r->trigger);
    }
}

bool WorldImpl::NeedsRebuild(const BodyRec* b) const {
    const Object* o = b->obj;
    if (o->layer != b->layer) return true;
    // The version is compared first because it is cheap; the world scale is worked out only if the
    // transform was touched.
    if (o->TransformVersion() != b->version && o->LossyScale() != b->lossyScale) return true;
    for (const ColliderRec* r : b->childObjects) {
        const Object* co = r->obj;
        if (co->layer != r->layer) return true;
        if (co->TransformVersion() == r->version) continue;
        if (co->LossyScale() != r->lossyScale) return true;
        // This is what lets TakeChildMoves cast `own` to a compound without asking: a moved solid
        // child without one is sent to Build instead.
        if (!r->trigger && !b->compound) return true;  // a single offset shape moved: needs a compound
    }
    return false;
}

// A cached list in the order of `bodies`, parents first. It is made again only after a Flush that
// had work to do or a rebuild in PushTransforms.
const std::vector<BodyRec*>& WorldImpl::Simulated() {
    if (simulatedDirty) {
        simulated.clear();
        for (BodyRec* b : bodies)
            if (b->bt || !b->triggers.empty()) simulated.push_back(b);
        simulatedDirty = false;
    }
    return simulated;
}

void WorldImpl::PushTransforms(bool stepping, float dt) {
    const std::vector<BodyRec*>& list = Simulated();
    for (size_t i = 0; i < list.size(); ++i) {
        BodyRec* b = list[i];
        if (!b->bt && b->triggers.empty()) continue;  // a Rigidbody out of the simulation
        bool placeTriggers = TakeObjectChanges(b, stepping);
        // ApplyMoves stands on the left of the || because it has to run in any case; on the right
        // it would be skipped once placeTriggers is true.
        if (stepping && b->isRigid && b->bt) placeTriggers = ApplyMoves(b, dt) || placeTriggers;
        if (placeTriggers && !b->triggers.empty()) PlaceTriggers(b);
    }
    if (!movedStatics.empty()) WakeTouching();
}

bool WorldImpl::TakeObjectChanges(BodyRec* b, bool stepping) {
    Object* o = b->obj;
    bool moved = o->TransformVersion() != b->version;
    bool changed = moved || o->layer != b->layer;
    for (const ColliderRec* r : b->childObjects)
        changed = changed || r->obj->TransformVersion() != r->version;
    // The usual way out for a body that nobody touched.
    if (!changed) return false;
    if (NeedsRebuild(b)) {
        Build(b);  // new layer or size: make it again
        simulatedDirty = true;
        // Build has placed the body and its triggers from the object's present transform, so there
        // is nothing left to move.
        return false;
    }
    bool placeTriggers = false;
    if (moved) {
        if (inStep && b->isRigid && b->bt) {
            // Written inside the step: the body moves there with this step (a query meanwhile sees it
            // where the step began, as with MovePosition).
            if (stepping) TakeStepWrite(b);
        } else {
            Teleport(b);
            placeTriggers = true;
        }
    }
    return TakeChildMoves(b) || placeTriggers;
}

void WorldImpl::Teleport(BodyRec* b) {
    Object* o = b->obj;
    btTransform tr = ToBt(o->Position(), o->Rotation());
    if (btRigidBody* bt = b->bt) {
        // Both poses are set, so the jump does not look like motion and gives a kinematic body no
        // velocity.
        bt->setWorldTransform(tr);
        bt->setInterpolationWorldTransform(tr);
        if (!b->isRigid) {
            // Static bodies are asleep for Bullet, so their bounds are refreshed here, and they
            // are noted for WakeTouching.
            dyn.updateSingleAabb(bt);
            movedStatics.push_back(bt);
        } else if (!b->kinematic) {
            bt->activate(true);
        }
    }
    b->version = o->TransformVersion();
}

namespace {

// Whether a coordinate was moved, beyond what converting between local and world space leaves behind.
bool Shifted(float from, float to) {
    // The tolerance grows with distance because float error does: it is 0.00001 at 0 and 0.00041
    // at 100.
    return std::abs(to - from) > 1e-5f + 4e-6f * std::abs(from);
}

bool Turned(const Quat& from, const Quat& to) {
    Quat d = glm::conjugate(from) * to;
    // The vector part of the difference is as long as the sine of half the angle, so the limit is
    // a turn of about 0.00001 radians. Its length ignores sign, so q and -q count as equal.
    return glm::length(Vec3(d.x, d.y, d.z)) > 5e-6f;
}

}  // namespace

void WorldImpl::TakeStepWrite(BodyRec* b) {
    // The object's transform was written during the step: it claims the axes it changed (and the
    // rotation when that turned), unless a move named them after the write; what it claims teleports.
    Object* o = b->obj;
    const uint64_t version = o->TransformVersion();
    const btTransform& now = b->bt->getWorldTransform();
    const Vec3 start = FromBt(now.getOrigin());
    const Vec3 pos = o->Position();
    for (int i = 0; i < 3; ++i) {
        bool named = (b->moveAxes >> i) & 1u;
        // A later write beats a move, and a later move beats a write: if the version is still the
        // one stamped by the move, nothing was written since. From a start of (0, 1, 0), writing
        // (0, 3, 0) claims just y (bit value 2), and x and z stay with the simulation.
        if (Shifted(start[i], pos[i]) && (!named || version != b->moveStamp[i])) {
            b->movePos[i] = pos[i];
            b->moveAxes |= uint8_t(1u << i);
            b->jumpAxes |= uint8_t(1u << i);
        }
    }
    const Quat rot = o->Rotation();
    if (Turned(FromBt(now.getRotation()), rot) && (!b->hasMoveRot || version != b->moveRotStamp)) {
        b->moveRot = rot;
        b->hasMoveRot = true;
        b->jumpRot = true;
    }
    b->version = version;
}

bool WorldImpl::TakeChildMoves(BodyRec* b) {
    bool placeTriggers = false;
    // Offsets are measured from the object's pose and not from Bullet's, which may lag behind a
    // write made inside the step.
    const btTransform bodyTr = ToBt(b->obj->Position(), b->obj->Rotation());
    for (ColliderRec* r : b->childObjects) {
        if (r->obj->TransformVersion() == r->version) continue;
        // A collider moved relative to its body (or with it, leaving the offset as it was).
        ColliderGeom g = WorldGeom(*r->collider);
        r->local = bodyTr.inverse() * ToBt(g.centre, g.rotation);
        r->version = r->obj->TransformVersion();
        if (r->trigger) {
            placeTriggers = true;
        } else {
            // The child is shifted inside the compound, so the body keeps its contacts and
            // velocity. A sleeping or static body would not notice, hence the wake-up and the
            // refreshed bounds below.
            static_cast<btCompoundShape*>(b->own)->updateChildTransform(r->childIndex, r->local, true);
            if (b->bt) {
                if (b->isRigid && !b->kinematic) b->bt->activate(true);
                dyn.updateSingleAabb(b->bt);
            }
        }
    }
    return placeTriggers;
}

// Applies the moves claimed for this step, then drag and the spin limit, before Bullet integrates.
// Returns whether the body was placed, so that its triggers are placed as well.
bool WorldImpl::ApplyMoves(BodyRec* b, float dt) {
    btRigidBody* bt = b->bt;
    bool placed = false;
    if (b->moveAxes || b->hasMoveRot) {
        // A kinematic body's interpolation start is where it stood, except on what teleports: Bullet
        // derives from it the velocity that pushes what the body meets. A dynamic body is placed.
        btTransform from = bt->getWorldTransform(), tr = from;
        for (int i = 0; i < 3; ++i)
            if ((b->moveAxes >> i) & 1u) {
                tr.getOrigin()[i] = b->movePos[i];
                // A kinematic move from x = 0 to 0.1 in 0.02 s pushes at 5 units per second. With
                // the jump bit both poses have x = 0.1, and the speed along x is 0.
                if ((b->jumpAxes >> i) & 1u) from.getOrigin()[i] = b->movePos[i];
            }
        if (b->hasMoveRot) {
            tr.setRotation(ToBt(b->moveRot));
            if (b->jumpRot) from.setRotation(tr.getRotation());
        }
        bt->setWorldTransform(tr);
        bt->setInterpolationWorldTransform(b->kinematic ? from : tr);
        if (!b->kinematic) bt->activate(true);
        // Makes Step write the pose back even if the body is kinematic or asleep.
        b->moved = true;
        placed = true;
    }
    // A move lasts for one step. Anything left here would place the body again in the next.
    b->moveAxes = b->jumpAxes = 0;
    b->hasMoveRot = b->jumpRot = false;
    if (b->kinematic) return placed;
    b->wasActive = bt->isActive();
    if (!b->wasActive) {
        b->preVelocity.setZero();
        return placed;
    }
    const Rigidbody* rb = b->rb;
    btVector3 v = bt->getLinearVelocity();
    if (rb->drag_ > 0) {
        // Dividing keeps the factor between 0 and 1 for any step length, so drag cannot turn the
        // velocity round. Drag 2 with dt 0.02 gives 1 / 1.04, about 0.96.
        v *= 1.f / (1.f + rb->drag_ * dt);
        bt->setLinearVelocity(v);
    }
    if (rb->angularDrag_ > 0)
        bt->setAngularVelocity(bt->getAngularVelocity() * (1.f / (1.f + rb->angularDrag_ * dt)));
    const btScalar spin = bt->getAngularVelocity().length();
    if (spin > rb->maxAngularVelocity_)
        bt->setAngularVelocity(bt->getAngularVelocity() * (rb->maxAngularVelocity_ / spin));
    // Kept for the contact events, because after the step the solver has already taken the impact
    // out of the velocity.
    b->preVelocity = v;
    return placed;
}

void WorldImpl::WakeTouching() {
    // Bullet leaves sleeping bodies on a static collider that moved from under them; wake them.
    std::sort(movedStatics.begin(), movedStatics.end());
    auto moved = [&](const btCollisionObject* o) {
        return std::binary_search(movedStatics.begin(), movedStatics.end(), o);
    };
    const int n = dispatcher.getNumManifolds();
    btPersistentManifold** manifolds = dispatcher.getInternalManifoldPointer();
    // The manifolds are still those of the last step, so they tell who was resting on the collider
    // before it moved.
    for (int i = 0; i < n; ++i) {
        auto* a = const_cast<btCollisionObject*>(manifolds[i]->getBody0());
        auto* b = const_cast<btCollisionObject*>(manifolds[i]->getBody1());
        if (moved(a)) b->activate(true);
        if (moved(b)) a->activate(true);
    }
    movedStatics.clear();
}

// Moves the object to where Bullet left its body. The pose is turned into the parent's space
// first: under an unrotated, unscaled parent at (5, 0, 0), world (7, 1, 0) becomes local (2, 1,
// 0).
void WorldImpl::WriteBack(BodyRec* b) {
    const btTransform& t = b->bt->getWorldTransform();
    Vec3 p = FromBt(t.getOrigin());
    Quat q = FromBt(t.getRotation());
    Object* o = b->obj;
    if (Object* parent = o->Parent()) {
        // Bodies under one parent (a level's balls) share its inverse transform.
        if (parent != lastParent || parent->TransformVersion() != lastParentVersion) {
            lastParent = parent;
            lastParentVersion = parent->TransformVersion();
            lastParentInverse = glm::inverse(parent->LocalToWorld());
            lastParentInverseRotation = glm::inverse(parent->Rotation());
        }
        o->SetLocalPosition(Vec3(lastParentInverse * Vec4(p, 1)));
        o->SetLocalRotation(lastParentInverseRotation * q);
    } else {
        o->SetLocalPosition(p);
        o->SetLocalRotation(q);
    }
    // The write above changed these versions. Recording them keeps the next push from taking our
    // own result for a move made by a script.
    b->version = o->TransformVersion();
    for (ColliderRec* r : b->childObjects) r->version = r->obj->TransformVersion();
    if (!b->triggers.empty()) PlaceTriggers(b);
}

// A trigger object names its collider directly. A solid part goes through its body's list, by
// child index in a compound; -1 means that no collider can be named.
int WorldImpl::ColliderIdOf(const btCollisionObject* o, int childIndex) const {
    int t = o->getUserIndex3();
    if (t >= 0) return t;
    auto* b = static_cast<const BodyRec*>(o->getUserPointer());
    if (b->compound)
        return childIndex >= 0 && childIndex < int(b->solids.size()) ? b->solids[childIndex]->id : -1;
    return b->solids.empty() ? -1 : b->solids[0]->id;
}

// Walks two lists sorted by key side by side, once for ends and once for begins. If the last step
// had pairs 1 and 2 and this one has 2 and 3, pair 1 ends, pair 3 begins and pair 2 stays silent.
void WorldImpl::GatherContacts() {
    CollectTouchingPairs();
    // Ends first, then begins, each in pair order.
    events.clear();
    size_t i = 0, j = 0;
    while (i < prev.size() || j < cur.size()) {
        if (j == cur.size() || (i < prev.size() && prev[i].key < cur[j].key)) {
            events.push_back(MakeEvent(prev[i++], false));
        } else if (i == prev.size() || cur[j].key < prev[i].key) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    i = j = 0;
    while (j < cur.size()) {
        if (i < prev.size() && prev[i].key < cur[j].key) {
            ++i;
        } else if (i < prev.size() && prev[i].key == cur[j].key) {
            ++i;
            ++j;
        } else {
            events.push_back(MakeEvent(cur[j++], true));
        }
    }
    // This step's pairs, already sorted, become the next comparison's old ones. Their manifold
    // pointers may go stale by then, which does no harm as ends do not read them.
    prev.swap(cur);
    touching = int(prev.size());
}

void WorldImpl::CollectTouchingPairs() {
    // The collider pairs Bullet holds contact points for, by key, once each.
    cur.clear();
    const int n = dispatcher.getNumManifolds();
    btPersistentManifold** manifolds = dispatcher.getInternalManifoldPointer();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = manifolds[i];
        // Bullet keeps a manifold while the bounds overlap, so an empty one means near but not
        // touching.
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!a->getUserPointer() || !b->getUserPointer()) continue;
        const btManifoldPoint& pt = m->getContactPoint(0);
        int ia = ColliderIdOf(a, pt.m_index0), ib = ColliderIdOf(b, pt.m_index1);
        if (ia < 0 || ib < 0 || ia == ib) continue;
        cur.push_back({PairKey(ia, ib), m});
    }
    std::sort(cur.begin(), cur.end());
    // Several manifolds can share a pair of colliders. Sorting puts them side by side, and one is
    // kept.
    cur.erase(
        std::unique(cur.begin(), cur.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
        cur.end());
}

namespace {

// The velocity before the impact: a kinematic body's as Bullet derived it, a dynamic body's as
// ApplyMoves saved it, and zero for a static one.
Vec3 VelocityOf(const btCollisionObject* o) {
    auto* b = static_cast<const BodyRec*>(o->getUserPointer());
    if (!b->isRigid || !b->bt) return Vec3(0);
    return b->kinematic ? FromBt(b->bt->getLinearVelocity()) : FromBt(b->preVelocity);
}

}  // namespace

Event WorldImpl::MakeEvent(const Pair& p, bool begin) const {
    Event e;
    e.begin = begin;
    // Side a is the collider with the smaller id. Both records still exist, as the pairs of
    // colliders that left were dropped in Flush.
    ColliderRec* ra = colliders[p.key >> 32];
    ColliderRec* rb = colliders[uint32_t(p.key)];
    e.a = ra->collider;
    e.b = rb->collider;
    e.trigger = ra->collider->IsTrigger() || rb->collider->IsTrigger();
    if (begin && !e.trigger) {
        const btPersistentManifold* m = p.manifold;
        const btManifoldPoint& pt = m->getContactPoint(0);
        // Bullet chooses body0 and body1 by its own order, which need not match a and b. The
        // normal and the velocities are swapped to fit when it does not.
        bool aIsBody0 = ColliderIdOf(m->getBody0(), pt.m_index0) == ra->id;
        // The middle between the two surface points, which differ when the shapes overlap or stand
        // slightly apart.
        e.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        Vec3 normalOnBody0 = FromBt(pt.m_normalWorldOnB);  // from body1 toward body0
        e.normalOnA = aIsBody0 ? normalOnBody0 : -normalOnBody0;
        Vec3 v0 = VelocityOf(m->getBody0()), v1 = VelocityOf(m->getBody1());
        e.velA = aIsBody0 ? v0 : v1;
        e.velB = aIsBody0 ? v1 : v0;
    }
    return e;
}

void WorldImpl::Send(Object* obj, bool trigger, bool begin, const Contact& c) {
    // Disabled components hear contacts too: only updates wait for a component to be enabled.
    if (!obj->ActiveInHierarchy() || obj->IsDestroyed()) return;
    const auto& comps = obj->Components();
    // Runs by index and asks for the size each time, so components that a callback adds are
    // handled.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* comp = comps[i].get();
        const char* where = trigger ? (begin ? "OnTriggerEnter" : "OnTriggerExit")
                                    : (begin ? "OnCollisionEnter" : "OnCollisionExit");
        try {
            if (trigger)
                begin ? comp->OnTriggerEnter(c) : comp->OnTriggerExit(c);
            else
                begin ? comp->OnCollisionEnter(c) : comp->OnCollisionExit(c);
        } catch (const std::exception& e) {
            // A failure is reported against the component that threw, and the ones after it still
            // hear the contact.
            if (world) world->ReportFailure(*comp, where, e.what());
        } catch (...) {
            if (world) world->ReportFailure(*comp, where, "unknown exception");
        }
    }
}

void WorldImpl::SendSide(Collider& c, bool trigger, bool begin, const Contact& contact) {
    Object* own = &c.GetObject();
    // The collider's own object hears first, then the object of its body if that is another one. A
    // body whose Rigidbody has been removed is passed over.
    Send(own, trigger, begin, contact);
    ColliderRec* r = c.rec_;
    if (r && r->body && r->body->obj != own && (!r->body->isRigid || r->body->rb))
        Send(r->body->obj, trigger, begin, contact);
}

void WorldImpl::Deliver() {
    // Ends of colliders that left, then this step's ends and begins.
    auto queued = std::exchange(queuedEnds, {});
    for (const QueuedEnd& q : queued)
        if (Collider* c = q.receiver.Get()) SendSide(*c, q.trigger, false, q.contact);

    std::vector<Event> evs;
    evs.swap(events);
    auto deliverTo = [&](Collider& self, Collider& other, const Event& e, const Vec3& normal,
                         const Vec3& rel) {
        // A collision names the other body's object, a trigger event the other collider's own object.
        Object* otherObj = &other.GetObject();
        if (!e.trigger && other.rec_ && other.rec_->body && other.rec_->body->isRigid && other.rec_->body->rb)
            otherObj = other.rec_->body->obj;
        Contact c;
        c.other = otherObj;
        c.otherName = otherObj->name;
        c.otherTag = otherObj->tag;
        c.otherCollider = &other;
        c.collider = &self;
        c.point = e.point;
        c.normal = normal;
        c.relativeVelocity = rel;
        SendSide(self, e.trigger, e.begin, c);
    };
    for (const Event& e : evs) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        // Each side gets the other's velocity minus its own. If a falls at (0, -5, 0) on a static
        // b, a hears (0, 5, 0) and b hears (0, -5, 0), with opposite normals too.
        deliverTo(*a, *b, e, e.normalOnA, e.velB - e.velA);
        if (!(a = e.a.Get()) || !(b = e.b.Get())) continue;  // gone in the first callback
        deliverTo(*b, *a, e, -e.normalOnA, e.velA - e.velB);
    }
    evs.clear();
    if (events.empty()) events.swap(evs);  // keep the buffer
}

void WorldImpl::BeginStep() {
    // Whatever moved objects since the last step (Update, delayed calls, frame tweens) teleports.
    Flush();
    PushTransforms(false, 0);
    // Set after the push, so that a write from now until Step is taken by TakeStepWrite and not as
    // a teleport.
    inStep = true;
}

void WorldImpl::Step(float dt) {
    Flush();
    PushTransforms(true, dt);
    inStep = false;
    // Zero substeps make Bullet advance by exactly dt in one go, without saving up time of its
    // own.
    dyn.stepSimulation(dt, 0, dt);
    // The cached parent may have been destroyed since the last step and its address used again, so
    // the cache starts empty.
    lastParent = nullptr;
    for (BodyRec* b : Simulated()) {
        if (!b->isRigid || !b->bt) continue;
        if (b->kinematic) {
            if (!b->moved) continue;
            b->moved = false;
        } else if (!b->wasActive && !b->bt->isActive() && !b->moved) {
            continue;
        }
        b->moved = false;
        WriteBack(b);
    }
    GatherContacts();
    // Runs last, so callbacks see the written poses. What they move is picked up as a teleport by
    // the next BeginStep.
    Deliver();
}

}  // namespace engine::physics_detail

// ---------------------------------------------------------------------------------------------------
// The public face

namespace engine {

using namespace physics_detail;

// The callbacks into the world start with the first non-const call, as Get() hands over the
// `world` pointer.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the system must not call back into it.
    for (BodyRec* b : impl_->bodies)
        if (b->rb) b->rb->physics_ = nullptr;
}

WorldImpl& PhysicsWorld::Get() {
    // Refreshed on each call, because `world` may be set after construction and Send reports
    // failures through it.
    impl_->world = world;
    return *impl_;
}

void PhysicsWorld::BeginFixedStep() {
    Get().BeginStep();
}

void PhysicsWorld::FixedStep(float dt) {
    Get().Step(dt);
}

Vec3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    WorldImpl& im = Get();
    im.gravity = g;
    im.dyn.setGravity(ToBt(g));
    // Bodies opted out of the world's gravity in AddBody, so it is set on each of them. They are
    // also woken, or a resting body would ignore the change until something touched it.
    for (BodyRec* b : im.bodies)
        if (b->bt && b->isRigid && !b->kinematic && b->rb && b->rb->useGravity_) {
            b->bt->setGravity(ToBt(g));
            b->bt->activate(true);
        }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // Layers are bit positions in a 32-bit mask, so numbers outside 0 to 31 are ignored.
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    WorldImpl& im = Get();
    if (collide) {
        // Both rows are changed, which keeps the matrix symmetric: layers 3 and 5 set bit 5 of row
        // 3 and bit 3 of row 5. LayersCollide can therefore read one row.
        im.matrix[a] |= 1u << b;
        im.matrix[b] |= 1u << a;
    } else {
        im.matrix[a] &= ~(1u << b);
        im.matrix[b] &= ~(1u << a);
    }
    // Existing pairs must be filtered again: make every body anew.
    for (BodyRec* body : im.bodies)
        if (body->bt || !body->triggers.empty()) im.QueueBody(body);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->matrix[a] >> b) & 1u;
}

uint32_t PhysicsWorld::CollisionMask(int layer) const {
    return layer < 0 || layer > 31 ? 0 : impl_->matrix[layer];
}

// Brings Bullet up to date for a query without advancing time. Inside a step, bodies whose objects
// were written stay where the step began.
void PhysicsWorld::SyncNow() {
    WorldImpl& im = Get();
    im.Flush();
    im.PushTransforms(false, 0);
}

void PhysicsWorld::SetSolverIterations(int iterations) {
    // At least one pass is kept, as with none the solver would not resolve contacts.
    Get().dyn.getSolverInfo().m_numIterations = std::max(1, iterations);
}

void PhysicsWorld::SetSleepThresholds(float linear, float angular) {
    WorldImpl& im = Get();
    // Stored for bodies built later, and set at once on the dynamic ones that exist.
    im.sleepLinear = linear;
    im.sleepAngular = angular;
    for (BodyRec* b : im.bodies)
        if (b->bt && b->isRigid && !b->kinematic) b->bt->setSleepingThresholds(linear, angular);
}

PhysicsWorld::Stats PhysicsWorld::GetStats() const {
    Stats s;
    for (BodyRec* b : impl_->bodies) {
        if (b->isRigid && b->bt) ++s.rigidBodies;
        // Counts records, so a static object that has nothing but triggers is included.
        if (!b->isRigid) ++s.staticBodies;
    }
    for (ColliderRec* r : impl_->colliders)
        if (r && r->live) ++s.colliders;
    s.touchingPairs = impl_->touching;
    return s;
}

size_t PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out,
                                   uint32_t layerMask, bool includeTriggers) {
    // Fills `out` in order of collider id, whatever was in it before. The broadphase gives
    // candidates by a box around the sphere, and the nearest point on each collider then decides.
    out.clear();
    SyncNow();
    WorldImpl& im = Get();
    struct Collect final : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> found;
        bool process(const btBroadphaseProxy* p) override {
            found.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
            return true;
        }
    } collect;
    btVector3 r(radius, radius, radius);
    im.broadphase.aabbTest(ToBt(centre) - r, ToBt(centre) + r, collect);

    std::vector<ColliderRec*> hits;
    auto test = [&](ColliderRec* rec, int layer) {
        if (!rec->collider || !((layerMask >> (layer & 31)) & 1u)) return;
        // A distance equal to the radius counts as a hit. With radius 1, a nearest point at (0.8,
        // 0.8, 0) from the centre lies in the box but is 1.13 away, so it is dropped.
        if (glm::length(NearestPoint(*rec, centre) - centre) <= radius) hits.push_back(rec);
    };
    for (const btCollisionObject* co : collect.found) {
        auto* b = static_cast<BodyRec*>(co->getUserPointer());
        if (!b) continue;
        int t = co->getUserIndex3();
        if (t >= 0) {
            // A trigger object stands for one collider and is tested on that collider's own layer.
            if (includeTriggers && im.colliders[t]) test(im.colliders[t], im.colliders[t]->layer);
        } else {
            // The broadphase knows the body as one box, so each solid is tested by itself, on the
            // layer of the body as in collisions.
            for (ColliderRec* rec : b->solids) test(rec, b->layer);
        }
    }
    // Sorting by id makes the order independent of the broadphase tree, and puts repeats side by
    // side for unique.
    std::sort(hits.begin(), hits.end(), [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    for (ColliderRec* rec : hits) out.push_back(rec->collider);
    return out.size();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, uint32_t layerMask,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    OverlapSphere(centre, radius, out, layerMask, includeTriggers);
    return out;
}

std::vector<Object*> PhysicsWorld::OverlapSphereObjects(const Vec3& centre, float radius, uint32_t layerMask,
                                                        bool includeTriggers) {
    std::vector<Object*> out;
    for (Collider* c : OverlapSphere(centre, radius, layerMask, includeTriggers))
        if (std::find(out.begin(), out.end(), &c->GetObject()) == out.end()) out.push_back(&c->GetObject());
    return out;
}

}  // namespace engine
