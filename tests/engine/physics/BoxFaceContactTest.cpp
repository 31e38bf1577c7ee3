// The box contact without a convex search: where it answers, it gives the distance Bullet's GJK and
// penetration search give for the same shapes, and it answers for every shape lying over a face.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/BoxFaceContact.h"

using engine::physics_detail::BoxContact;
using engine::physics_detail::BoxContactPoint;

namespace {

// Bullet's signed distance of the two shapes, margins included, and its normal in a's frame (a large
// value where its searches disagree).
btScalar GjkDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                     const btTransform& tb, btVector3& normal) {
    btGjkEpaSolver2::sResults r;
    const btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (btGjkEpaSolver2::Penetration(&a, ta, &b, tb, guess, r, true)) {  // the whole shapes overlap
        normal = r.normal;
        return r.distance;
    }
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, r)) return BT_LARGE_FLOAT;  // of the cores
    normal = r.normal;
    return r.distance - a.getMargin() - b.getMargin();
}

std::unique_ptr<btConvexShape> Pyramid() {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const btVector3& p :
         {btVector3(-0.18f, -0.15f, -0.18f), btVector3(0.18f, -0.15f, -0.18f),
          btVector3(0.18f, -0.15f, 0.18f), btVector3(-0.18f, -0.15f, 0.18f), btVector3(0, 0.2f, 0)})
        hull->addPoint(p, false);
    hull->recalcLocalAabb();
    hull->setMargin(0.005f);
    return hull;
}

}  // namespace

TEST(BoxFaceContact, MatchesBulletsSearchWhereItAnswersAndAnswersOverAFace) {
    const std::vector<std::pair<std::string, std::function<std::unique_ptr<btConvexShape>()>>> shapes = {
        {"sphere", [] { return std::make_unique<btSphereShape>(0.18f); }},
        {"cylinder", [] { return std::make_unique<btCylinderShape>(btVector3(0.18f, 0.2f, 0.18f)); }},
        {"capsule", [] { return std::make_unique<btCapsuleShape>(0.15f, 0.3f); }},
        {"cone", [] { return std::make_unique<btConeShape>(0.16f, 0.3f); }},
        {"hull", Pyramid},
    };
    // A road box, turned a little as on a bend.
    const btBoxShape road(btVector3(2.5f, 0.5f, 10));
    btTransform roadPose(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(1, -0.5f, 3));
    for (const auto& [name, make] : shapes) {
        SCOPED_TRACE(name);
        const std::unique_ptr<btConvexShape> shape = make();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> across(-3.f, 3.f), along(-11.f, 11.f), height(-0.45f, 0.35f),
            angle(-3.2f, 3.2f), unit(-1.f, 1.f);
        int overFace = 0, answeredOverFace = 0;
        for (int i = 0; i < 4000; ++i) {
            const btVector3 local(across(rng), 0.5f + height(rng), along(rng));
            const btQuaternion turn(btVector3(unit(rng), unit(rng), unit(rng)).normalized(), angle(rng));
            const btTransform pose = roadPose * btTransform(turn, local);
            BoxContactPoint c;
            const bool answered = BoxContact(road, roadPose, *shape, pose, c);
            btVector3 normal;
            const btScalar expected = GjkDistance(road, roadPose, *shape, pose, normal);
            if (expected == BT_LARGE_FLOAT) continue;  // Bullet's search found nothing to compare with
            if (answered) {
                ASSERT_NEAR(c.distance, expected, 2e-3f)
                    << "at " << local.x() << " " << local.y() << " " << local.z();
                if (expected > -0.02f && expected < 0.05f) {  // deeper, two faces may be as near
                    ASSERT_GT(std::abs((c.normal * roadPose.getBasis()).dot(normal)), 0.99f);
                }
            }
            // Well inside the face's rectangle, touching or near: always answered.
            const bool inside = std::abs(local.x()) < 2.5f - 0.5f && std::abs(local.z()) < 10 - 0.5f;
            if (inside && expected > -0.1f && expected < 0.1f) {
                ++overFace;
                answeredOverFace += answered;
            }
        }
        EXPECT_GT(overFace, 100);
        EXPECT_EQ(answeredOverFace, overFace);
    }
}

TEST(BoxFaceContact, LeavesDeepOverlapsAndEdgesToTheSearchButAnswersSpheresEverywhere) {
    const btBoxShape kerb(btVector3(0.1f, 0.2f, 5));
    const btTransform at = btTransform::getIdentity();
    const btCylinderShape cylinder(btVector3(0.18f, 0.1f, 0.18f));
    const btSphereShape sphere(0.18f);
    BoxContactPoint c;
    struct Case {
        const char* what;
        btVector3 where;
        bool cylinderAnswered;
    };
    for (const Case& k : {Case{"beside the side face", btVector3(0.29f, 0, 0), true},
                          Case{"over the edge of the top", btVector3(0.2f, 0.28f, 0), false},
                          Case{"sunk into the kerb", btVector3(0.12f, 0, 0), false},
                          Case{"past its end", btVector3(0.25f, 0, 5.1f), false}}) {
        SCOPED_TRACE(k.what);
        const btTransform pose(btQuaternion::getIdentity(), k.where);
        EXPECT_EQ(BoxContact(kerb, at, cylinder, pose, c), k.cylinderAnswered);
        ASSERT_TRUE(BoxContact(kerb, at, sphere, pose, c));
        btVector3 normal;
        EXPECT_NEAR(c.distance, GjkDistance(kerb, at, sphere, pose, normal), 1e-3f);
    }
}
