// The hull shape's support query gives Bullet's own answer to the bit, ties and odd directions included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/physics/HullShape.h"

using engine::physics_detail::HullShape;

namespace {

// A 32-sided prism with the seam and the cap centres repeated, as a mesh's vertices give it, and a
// scattered cloud with an odd number of points.
std::vector<btVector3> Prism() {
    std::vector<btVector3> p;
    for (float y : {-0.5f, 0.5f}) {
        for (int k = 0; k <= 32; ++k) {
            const float a = float(k % 32) * 6.2831853f / 32;
            p.emplace_back(0.5f * std::cos(a), y, 0.5f * std::sin(a));
        }
        p.emplace_back(0.f, y, 0.f);
    }
    return p;
}

std::vector<btVector3> Cloud() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<btVector3> p;
    for (int i = 0; i < 37; ++i) p.emplace_back(u(rng), u(rng), u(rng));
    return p;
}

// Bit for bit (a NaN is the same NaN).
bool Same(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0;
}

TEST(HullShape, SupportPointsMatchBulletsHull) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<btVector3> dirs = {{1, 0, 0},   {-1, 0, 0},      {0, 1, 0},     {0, -1, 0},       {0, 0, 1},
                                   {0, 0, -1},  {0, 0, 0},       {1, 1, 0},     {-0.f, -1, -0.f}, {inf, 0, 0},
                                   {nan, 1, 0}, {nan, nan, nan}, {1e-30f, 0, 0}};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 2000; ++i) dirs.emplace_back(u(rng), u(rng), u(rng));
    for (const auto& points : {Prism(), Cloud(), std::vector<btVector3>{{1, 2, 3}}}) {
        btConvexHullShape reference;
        HullShape fast;
        for (const btVector3& p : points) reference.addPoint(p, false), fast.addPoint(p, false);
        reference.recalcLocalAabb();
        fast.recalcLocalAabb();
        fast.Seal();
        for (const btVector3& d : dirs) {
            const btVector3 want = reference.localGetSupportVertexWithoutMarginNonVirtual(d);
            const btVector3 got = fast.localGetSupportVertexWithoutMarginNonVirtual(d);
            ASSERT_TRUE(Same(want, got))
                << points.size() << " points, direction " << d.x() << " " << d.y() << " " << d.z();
            // With its margin, as the contact queries ask for it.
            ASSERT_TRUE(
                Same(reference.localGetSupportVertexNonVirtual(d), fast.localGetSupportVertexNonVirtual(d)));
        }
        // The rest of the shape is the hull's own.
        btTransform t(btQuaternion(0.3f, 0.2f, 0.1f), btVector3(1, 2, 3));
        btVector3 a0, a1, b0, b1;
        reference.getAabb(t, a0, a1);
        fast.getAabb(t, b0, b1);
        EXPECT_EQ(a0, b0);
        EXPECT_EQ(a1, b1);
        btVector3 ia, ib;
        reference.calculateLocalInertia(2, ia);
        fast.calculateLocalInertia(2, ib);
        EXPECT_EQ(ia, ib);
    }
}

}  // namespace
