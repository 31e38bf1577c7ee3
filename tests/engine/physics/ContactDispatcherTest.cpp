// The contact dispatcher keeps the points Bullet's own dispatcher keeps, step by step, for solid pairs
// (a box with another kind of shape: the same distance, from its own face test), and the same touching
// or not for trigger pairs, while shapes wander in and out of contact.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/ContactDispatcher.h"

using engine::physics_detail::ContactDispatcher;
using engine::physics_detail::WideContactFlag;

namespace {

using MakeShape = std::function<btCollisionShape*()>;

// The fixed seed gives each call the same 24 points, so a case meets the same hull on every run.
// Passing false to addPoint puts off the bounds, so recalcLocalAabb must follow the last point.
// The caller owns the shape.
btCollisionShape* Hull() {
    auto* h = new btConvexHullShape;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-0.2f, 0.2f);
    for (int i = 0; i < 24; ++i) h->addPoint(btVector3(u(rng), u(rng), u(rng)), false);
    h->recalcLocalAabb();
    return h;
}

// Holds boxes as well as a cylinder, so BoxPair is true for it against any partner: a box meets
// the cylinder, anything else meets a box. Bullet's compound does not own its children, so the
// result must go to FreeShape and not to a plain delete.
btCollisionShape* Scoop() {
    // Two walls and a blade, as a compound of children.
    auto* c = new btCompoundShape;
    btTransform t = btTransform::getIdentity();
    for (float x : {-0.3f, 0.3f}) {
        t.setOrigin(btVector3(x, 0, 0));
        c->addChildShape(t, new btBoxShape(btVector3(0.05f, 0.2f, 0.3f)));
    }
    t.setOrigin(btVector3(0, 0, 0.3f));
    c->addChildShape(t, new btCylinderShape(btVector3(0.05f, 0.2f, 0.05f)));
    return c;
}

// Factories rather than shapes, so each case builds and frees its own pair. The compound must stay
// last: the test's outer loop stops one short to keep it off the first side, where Distance could
// not take it.
const std::vector<std::pair<std::string, MakeShape>>& Shapes() {
    static const std::vector<std::pair<std::string, MakeShape>> shapes = {
        {"cylinder", [] { return new btCylinderShape(btVector3(0.18f, 0.12f, 0.18f)); }},
        {"hull", Hull},
        {"cone", [] { return new btConeShape(0.18f, 0.36f); }},
        {"box", [] { return new btBoxShape(btVector3(0.18f, 0.1f, 0.25f)); }},
        {"sphere", [] { return new btSphereShape(0.18f); }},
        {"capsule", [] { return new btCapsuleShape(0.1f, 0.2f); }},
        {"compound", Scoop},
    };
    return shapes;
}

void FreeShape(btCollisionShape* s) {
    // Deleting a child leaves the compound's list as it was, so the remaining indices stay valid;
    // the compound itself has to go last because the list is read from it.
    if (auto* c = dynamic_cast<btCompoundShape*>(s))
        for (int i = c->getNumChildShapes() - 1; i >= 0; --i) delete c->getChildShape(i);
    delete s;
}

// One collision world with a given dispatcher and the two objects of the case.
struct Scene {
    // The order of these members matters: they are destroyed from the last up, so the world goes
    // before the broadphase and dispatcher it points to, and the dispatcher before its
    // configuration.
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> world;
    btCollisionObject objects[2];

    Scene(bool ours, btCollisionShape* a, btCollisionShape* b, bool trigger) {
        dispatcher = ours ? std::make_unique<ContactDispatcher>(&config)
                          : std::make_unique<btCollisionDispatcher>(&config);
        world = std::make_unique<btCollisionWorld>(dispatcher.get(), &broadphase, &config);
        btCollisionShape* shapes[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            objects[i].setCollisionShape(shapes[i]);
            objects[i].setUserIndex(WideContactFlag(shapes[i]));
            world->addCollisionObject(&objects[i]);
        }
        // One flagged object is enough for Bullet to treat the whole pair as having no response.
        // Or-ing the flag in keeps the object's other flags.
        if (trigger)
            objects[0].setCollisionFlags(objects[0].getCollisionFlags() |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    ~Scene() {
        // The objects are destroyed before the world, which would otherwise still list them;
        // removing them also drops their pairs and manifolds while the dispatcher is alive.
        for (auto& o : objects) world->removeCollisionObject(&o);
    }
    void Place(const btTransform (&poses)[2]) {
        for (int i = 0; i < 2; ++i) objects[i].setWorldTransform(poses[i]);
        // Manifolds persist from one call to the next, so the points depend on earlier poses too.
        // Two scenes can be compared only if they were given the same sequence of poses.
        world->performDiscreteCollisionDetection();
    }
    // Every contact point held: child indices, distance and both positions.
    std::vector<std::tuple<int, int, float, float, float, float>> Points() const {
        std::vector<std::tuple<int, int, float, float, float, float>> out;
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
            const btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(m);
            for (int p = 0; p < man->getNumContacts(); ++p) {
                const btManifoldPoint& pt = man->getContactPoint(p);
                out.emplace_back(pt.m_index0, pt.m_index1, pt.getDistance(), pt.getPositionWorldOnB().x(),
                                 pt.getPositionWorldOnB().y(), pt.getPositionWorldOnB().z());
            }
        }
        // Sorted so that two scenes compare equal whatever order their manifolds and points come
        // in. A manifold without points adds nothing, so an empty result means no contact even
        // where the bounds overlap.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The shapes' distance (margins included, negative when they overlap); compound shapes by their nearest
// child.
float Distance(btCollisionShape* a, const btTransform& ta, btCollisionShape* b, const btTransform& tb) {
    // Only the second shape is unwrapped; the first must be convex, as the casts below don't
    // check. A compound without children would give 1e9.
    if (auto* c = dynamic_cast<btCompoundShape*>(b)) {
        float best = 1e9f;
        for (int i = 0; i < c->getNumChildShapes(); ++i)
            best = std::min(best, Distance(a, ta, c->getChildShape(i), tb * c->getChildTransform(i)));
        return best;
    }
    auto* ca = static_cast<btConvexShape*>(a);
    auto* cb = static_cast<btConvexShape*>(b);
    btGjkEpaSolver2::sResults r;
    btGjkEpaSolver2::SignedDistance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), r);  // of the cores
    // For instance, two spheres of radius 0.18 have points as cores and their radius as margin:
    // with centres 0.5 apart this gives 0.5 - 0.18 - 0.18 = 0.14.
    return r.distance - ca->getMargin() - cb->getMargin();
}

// Whether the pair has a box against another kind of shape, which the dispatcher answers itself.
bool BoxPair(btCollisionShape* a, btCollisionShape* b) {
    auto kinds = [](btCollisionShape* s) {
        std::vector<int> out;
        if (auto* c = dynamic_cast<btCompoundShape*>(s))
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                out.push_back(c->getChildShape(i)->getShapeType());
        else
            out.push_back(s->getShapeType());
        return out;
    };
    // True as soon as one combination of children has exactly one box. Box against box is false,
    // as is a pair without boxes.
    for (int x : kinds(a))
        for (int y : kinds(b))
            if ((x == BOX_SHAPE_PROXYTYPE) != (y == BOX_SHAPE_PROXYTYPE)) return true;
    return false;
}

template <typename Points>
float Deepest(const Points& points) {
    // Element 2 of a point is its distance, the lowest being the deepest. No points give 1e9, so
    // callers check for empty first.
    float d = 1e9f;
    for (const auto& p : points) d = std::min(d, std::get<2>(p));
    return d;
}

}  // namespace

TEST(ContactDispatcher, KeepsBulletsPointsAndTouchesForTriggersWhileShapesWanderInAndOut) {
    const auto& shapes = Shapes();
    for (size_t i = 0; i + 1 < shapes.size(); ++i) {  // the compound only on the second side
        for (size_t j = 0; j < shapes.size(); ++j) {
            for (bool trigger : {false, true}) {
                SCOPED_TRACE(shapes[i].first + " / " + shapes[j].first + (trigger ? " (trigger)" : ""));
                btCollisionShape* a = shapes[i].second();
                btCollisionShape* b = shapes[j].second();
                {
                    // Both scenes share the two shapes, and this block ends their lives before
                    // FreeShape deletes what their objects point to.
                    Scene bullet(false, a, b, trigger), ours(true, a, b, trigger);
                    std::mt19937 rng(unsigned(i * 31 + j * 7 + trigger));
                    std::uniform_real_distribution<float> step(-0.02f, 0.02f), turn(-0.1f, 0.1f);
                    btTransform poses[2] = {btTransform::getIdentity(), btTransform::getIdentity()};
                    int touching = 0, apart = 0;
                    // A swing lasts about 90 steps (2π / 0.07), so 400 steps bring the second
                    // shape in and out more than four times, with x between 0.15 and 0.85.
                    for (int s = 0; s < 400; ++s) {
                        // The second shape swings in and out along x; both turn and jitter.
                        const float reach = 0.15f + 0.35f * (1 + std::sin(float(s) * 0.07f));
                        poses[1].setOrigin(btVector3(reach, step(rng), step(rng)));
                        poses[0].setOrigin(btVector3(step(rng), step(rng), step(rng)));
                        // Turns build up on the previous rotation, while the origins are set
                        // afresh each step, so the shapes tumble without drifting away.
                        for (btTransform& p : poses)
                            p.setRotation(
                                p.getRotation() *
                                btQuaternion(btVector3(turn(rng), turn(rng), turn(rng)), turn(rng)));
                        bullet.Place(poses);
                        ours.Place(poses);
                        const auto expected = bullet.Points(), got = ours.Points();
                        const float d = Distance(a, poses[0], b, poses[1]);
                        if (!trigger && !BoxPair(a, b)) {
                            ASSERT_EQ(got, expected) << "step " << s;
                        } else if (!trigger) {
                            // Bullet holds points up to a small gap, by default 0.02, and near it
                            // the two distance tests may fall on different sides. A gap of 0.025
                            // is skipped; at 0.035 both must agree.
                            if (std::abs(d - 0.02f) > 0.01f) {
                                ASSERT_EQ(!got.empty(), !expected.empty()) << "step " << s;
                            }
                            if (!got.empty() && !expected.empty()) {
                                // Only the deepest distance is compared, since the box's own face
                                // test may choose other points than Bullet's search.
                                ASSERT_NEAR(Deepest(got), Deepest(expected), 2e-3f) << "step " << s;
                            }
                        } else if (std::abs(Distance(a, poses[0], b, poses[1])) > 0.01f) {
                            ASSERT_EQ(!got.empty(), !expected.empty())
                                << "step " << s << " d " << Distance(a, poses[0], b, poses[1]);
                        }
                        (expected.empty() ? apart : touching)++;
                    }
                    // Two empty results always agree, so both states must have occurred often
                    // enough, by Bullet's count, for the case to prove anything.
                    EXPECT_GT(touching, 20);
                    EXPECT_GT(apart, 20);
                }
                FreeShape(a);
                FreeShape(b);
            }
        }
    }
}
