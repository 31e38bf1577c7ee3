#pragma once
// Private to src/engine/physics/*.cpp: the Bullet side of the physics system. Never include this from
// any other file; the public physics headers stay free of Bullet.
#include <btBulletDynamicsCommon.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/Broadphase.h"
#include "engine/physics/BulletHeap.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactDispatcher.h"
#include "engine/physics/ContactSolver.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Contact.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// A collider's shape in world space, from its object's transform.
struct ColliderGeom {
    ColliderShape shape = ColliderShape::Box;
    Vec3 centre{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 halfExtents{0};    // box
    float radius = 0;       // sphere, capsule
    float halfSegment = 0;  // capsule: half the distance between the cap centres
    int axis = 1;           // capsule
    Vec3 scale{1};          // mesh: applied to the points
};
ColliderGeom WorldGeom(const Collider& c);
// Nearest point of the shape to p; `hull` is the collider's Bullet shape for meshes (may be null).
Vec3 ClosestPointOn(const ColliderGeom& g, const Collider& c, const Vec3& p, const btConvexShape* hull);
// A new Bullet shape for the geometry (owned by the caller); a triangle mesh only where `concave` is
// allowed (static and kinematic bodies), its hull elsewhere.
btCollisionShape* MakeShape(const ColliderGeom& g, const Collider& c, bool concave);
struct ColliderRec;
// The point of a collider in the simulation nearest to p, in world space.
Vec3 NearestPoint(const ColliderRec& r, const Vec3& p);

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;  // null once the component is gone
    Object* obj = nullptr;
    int id = -1;
    BodyRec* body = nullptr;
    int childIndex = -1;  // index in body->solids (the compound child index)
    btCollisionShape* shape = nullptr;
    btCollisionObject* trigger = nullptr;            // own collision object, for triggers
    btTransform local = btTransform::getIdentity();  // pose relative to the body
    Vec3 lossyScale{1};
    uint64_t version = 0;  // the object's transform version when last synced
    int layer = 0;
    bool live = false;
    bool queued = false;  // in the dirty list
    bool warned = false;  // a triangle mesh on a dynamic body was reported
};

struct BodyRec {
    Object* obj = nullptr;
    Rigidbody* rb = nullptr;  // null for a static body (and once the Rigidbody is gone)
    bool isRigid = false;     // made for a Rigidbody
    bool kinematic = false;
    btRigidBody* bt = nullptr;        // null for a static body with only triggers
    btCollisionShape* own = nullptr;  // compound or empty shape made for the body
    bool compound = false;
    std::vector<ColliderRec*> solids;
    std::vector<ColliderRec*> triggers;
    std::vector<ColliderRec*> childObjects;  // colliders on other objects than obj
    uint64_t version = 0;
    Vec3 lossyScale{1};
    int layer = 0;
    int depth = 0;
    bool rebuild = false;
    bool regroup = false;  // colliders below must find their body again
    bool queued = false;
    bool dead = false;
    bool dying = false;
    bool wasActive = false;
    bool moved = false;
    // This step's moves: the position axes named so far (bit i for axis i) and the rotation, each with
    // the object's transform version at the call, so that a later write to the object wins it.
    uint8_t moveAxes = 0;
    uint8_t jumpAxes = 0;  // of those, the ones last given by a transform write: they teleport
    bool hasMoveRot = false;
    bool jumpRot = false;
    Vec3 movePos{0};
    Quat moveRot{1, 0, 0, 0};
    uint64_t moveStamp[3] = {0, 0, 0};
    uint64_t moveRotStamp = 0;
    btVector3 preVelocity{0, 0, 0};
};

// A touching pair, by collider ids (a < b).
struct Pair {
    uint64_t key;
    const btPersistentManifold* manifold;
    bool operator<(const Pair& o) const { return key < o.key; }
};

struct Event {
    bool begin;
    bool trigger;
    Ref<Collider> a, b;
    Vec3 point{0};
    Vec3 normalOnA{0};  // from b toward a
    Vec3 velA{0}, velB{0};
};

// An end prepared when a collider left: only the side that stays receives it.
struct QueuedEnd {
    bool trigger;
    Ref<Collider> receiver;
    Contact contact;
};

// A collider that left, as the other sides of its pairs will hear of it (names copied when it left).
struct Leaver {
    int id;
    bool trigger;
    bool hasBody = false;
    Ref<Collider> collider;
    Ref<Object> own, body;  // its object; its rigid body's object (collisions name that one), if any
    std::string ownName, ownTag, bodyName, bodyTag;
};

class Filter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    // While set, two dynamic bodies never pair: what a fast body's sweep may stop at (see SweptWorld).
    bool sweeping = false;
};

// Bullet's dynamics world whose continuous collision (a fast body's predictive contacts and the clamp
// of its motion) sweeps only against what forces do not move: static and kinematic colliders. A kicked
// ball is swept so it cannot pass through a wall in one step; against other balls the step's own
// contacts do, and a sweep against each of a pit's balls cost more than the rest of its step.
class SweptWorld final : public btDiscreteDynamicsWorld {
  public:
    SweptWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* config, Filter& filter)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), filter_(filter) {}

  protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;

  private:
    Filter& filter_;
    std::vector<btRigidBody*> swept_;  // scratch: the bodies with continuous collision
};

struct WorldImpl {
    explicit WorldImpl(PhysicsWorld& self);
    ~WorldImpl();

    PhysicsWorld& self;
    World* world = nullptr;
    // Before any Bullet member: everything Bullet allocates comes from its own heap (BulletHeap.h).
    struct OwnHeap {
        OwnHeap() { UseOwnBulletHeap(); }
    } ownHeap;
    btDefaultCollisionConfiguration config;
    ContactDispatcher dispatcher{&config};
    Broadphase broadphase;
    ContactSolver solver;
    Filter filter;
    SweptWorld dyn{&dispatcher, &broadphase, &solver, &config, filter};
    btEmptyShape emptyShape;

    Vec3 gravity{0, -9.81f, 0};
    uint32_t matrix[32];
    float sleepLinear = 0.1f, sleepAngular = 0.1f;

    std::vector<ColliderRec*> colliders;  // by id; null slots are free
    std::vector<int> freeIds;
    std::vector<BodyRec*> bodies;  // ordered by depth, parents first
    // Of those, the ones with a Bullet body or triggers, in the same order: what a step visits. Made
    // again after a flush, so bodies waiting outside the simulation cost a step nothing.
    std::vector<BodyRec*> simulated;
    bool simulatedDirty = true;
    std::unordered_map<const Object*, BodyRec*> statics;
    std::vector<ColliderRec*> dirtyColliders;
    std::vector<BodyRec*> dirtyBodies;
    bool dirty = false;
    bool matrixDirty = false;
    bool orderDirty = false;
    bool inStep = false;  // between BeginStep and the end of Step

    std::vector<Pair> prev, cur;
    std::vector<Event> events;
    std::vector<QueuedEnd> queuedEnds;
    // Colliders that left since the last flush; their pairs end in one pass over `prev` then.
    std::vector<Leaver> leavers;
    std::vector<uint32_t> leaveOrder;                  // by collider id: 1 + index in leavers, or 0
    std::vector<std::pair<uint32_t, int>> leaverEnds;  // (leaver index, receiving collider id)
    // While a flush runs, Bullet objects taken down wait here (with their shapes) and leave Bullet
    // together at its end: one pass over the broadphase pairs instead of one per object.
    bool holdRemovals = false;
    std::vector<btCollisionObject*> heldObjects;
    std::vector<btCollisionShape*> heldShapes;
    int touching = 0;
    std::vector<const btCollisionObject*> movedStatics;  // static bodies moved from outside this step
    // Write-back cache of the last parent's inverse transform.
    const Object* lastParent = nullptr;
    uint64_t lastParentVersion = 0;
    Mat4 lastParentInverse{1};
    Quat lastParentInverseRotation{1, 0, 0, 0};

    // --- registration, from the components ---
    void ColliderEnabled(Collider& c);
    void ColliderChanged(Collider& c);
    void ColliderRemoved(Collider& c);
    void RigidbodyChanged(Rigidbody& rb, bool regroup);
    void RigidbodyRemoved(Rigidbody& rb);
    void MaterialChanged(Collider& c);

    // --- structure ---
    void Flush();
    // Flush's steps, in this order.
    void RegroupBodies();
    void SettleColliders();
    void RebuildBodies();
    void DropDeadBodies();
    ColliderRec* NewColliderRec(Collider& c);
    void QueueCollider(ColliderRec* r);
    void QueueBody(BodyRec* b);
    void QueueSubtree(Object& root);
    BodyRec* BodyFor(ColliderRec* r);
    BodyRec* RigidRec(Rigidbody& rb);
    void Attach(ColliderRec* r, BodyRec* b);
    void Detach(ColliderRec* r);
    void Build(BodyRec* b);
    // Build's steps: every collider's shape, the body's solid shape, its Bullet body, its triggers.
    void MakeColliderShapes(BodyRec* b, const btTransform& bodyTr);
    btCollisionShape* SolidShape(BodyRec* b);
    void AddBody(BodyRec* b, btCollisionShape* shape, const btTransform& bodyTr);
    void AddTriggers(BodyRec* b, const btTransform& bodyTr);
    void Unbuild(BodyRec* b);
    void TakeOut(btCollisionObject* o);
    void FreeShape(btCollisionShape* shape);
    void TakeOutHeld();
    btVector3 Inertia(const BodyRec* b, const btCollisionShape* shape) const;
    void ApplyBodySettings(BodyRec* b);
    void ApplyMaterial(BodyRec* b);
    int PartFlags(const BodyRec* b, const ColliderRec* trigger) const;
    // The pairs of a collider that leaves end at the next flush; the other sides hear it at the next step.
    void EndPairsOf(ColliderRec* r);
    void EndLeaversPairs();

    // --- stepping ---
    const std::vector<BodyRec*>& Simulated();
    bool NeedsRebuild(const BodyRec* b) const;
    void PushTransforms(bool stepping, float dt);
    // One body's share of PushTransforms: what its objects had done to them, then its moves and drag.
    bool TakeObjectChanges(BodyRec* b, bool stepping);
    void Teleport(BodyRec* b);
    void TakeStepWrite(BodyRec* b);
    bool TakeChildMoves(BodyRec* b);
    bool ApplyMoves(BodyRec* b, float dt);
    void WakeTouching();
    void PlaceTriggers(BodyRec* b);
    void WriteBack(BodyRec* b);
    // Compares this step's touching pairs with the last step's into `events`.
    void GatherContacts();
    void CollectTouchingPairs();
    Event MakeEvent(const Pair& p, bool begin) const;
    void Deliver();
    int ColliderIdOf(const btCollisionObject* o, int childIndex) const;
    void Send(Object* obj, bool trigger, bool begin, const Contact& c);
    // To the collider's object, and to its body's object when that is another one.
    void SendSide(Collider& c, bool trigger, bool begin, const Contact& contact);

    // Takes in the changes made since the last step; from here to Step, object writes are moves.
    void BeginStep();
    void Step(float dt);
};

}  // namespace engine::physics_detail
