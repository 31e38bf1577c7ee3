// The nearest point of a long polyline: the runs of segments passed over never change the answer a
// scan of every segment gives, ties included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/path/ArcTable.h"

using namespace engine;

namespace {

// Every segment in turn; the first nearest one wins.
double EverySegment(const std::vector<Vec3>& points, const Vec3& p) {
    double along = 0, best = 0;
    float bestSq = -1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3 a = points[i], ab = points[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        const float f = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        const Vec3 d = a + ab * f - p;
        const float sq = glm::dot(d, d);
        const double next = along + double(glm::length(ab));
        if (bestSq < 0 || sq < bestSq) bestSq = sq, best = along + (next - along) * f;
        along = next;
    }
    return best;
}

TEST(ArcTable, NearestMatchesAFullScan) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    // A winding road of 400 points, a long one that doubles back past itself (many groups of runs), a
    // straight one whose segments tie, and a short one.
    std::vector<Vec3> road, loops, line, shortOne = {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}};
    for (int i = 0; i < 400; ++i) road.emplace_back(6 * std::sin(i * 0.05f), 0, i * 0.5f);
    for (int i = 0; i < 5000; ++i)
        loops.emplace_back(15 * std::sin(i * 0.011f), 0.5f * std::sin(i * 0.3f),
                           100 + 90 * std::cos(i * 0.0031f));
    for (int i = 0; i < 70; ++i) line.emplace_back(0, 0, float(i));
    for (const auto& points : {road, loops, line, shortOne}) {
        ArcTable t;
        t.Build(points);
        std::vector<Vec3> probes = {{0, 0, -5}, {0, 0, 1000}, {3, 1, 33.f},
                                    {0, 5, 20}, points[17],   points.back()};
        for (int i = 0; i < 500; ++i) probes.emplace_back(20 * u(rng), 3 * u(rng), 100 + 120 * u(rng));
        // A hint, as the last search left it or any other segment at all, changes nothing.
        size_t last = 0, anywhere = 0;
        for (const Vec3& p : probes) {
            const double want = EverySegment(points, p);
            ASSERT_EQ(t.Nearest(points, p), want) << p.x << " " << p.y << " " << p.z;
            ASSERT_EQ(t.Nearest(points, p, &last), want) << p.x << " " << p.y << " " << p.z;
            anywhere = (anywhere * 7919 + 13) % (points.size() + 3);  // past the end too
            size_t hint = anywhere;
            ASSERT_EQ(t.Nearest(points, p, &hint), want) << p.x << " " << p.y << " " << p.z;
            ASSERT_LT(hint, points.size() - 1);
        }
    }
}

}  // namespace

// A path read from a data file may hold a point far out of float range: its table is infinite or
// undefined, and every look-up still lands on one of its segments.
TEST(ArcTable, APointOutOfRangeKeepsLookUpsOnTheSegments) {
    const float huge = std::numeric_limits<float>::infinity();
    for (const std::vector<Vec3>& points :
         {std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}, {0, huge, 10}},
          std::vector<Vec3>{{0, 0, 0}, {0, huge, 5}, {0, -huge, 10}, {0, 0, 12}}}) {
        ArcTable table;
        table.Build(points);
        for (double d : {-1.0, 0.5, 7.0, 1e300, double(huge), std::nan("")}) {
            size_t segment = 99;
            float fraction = -1;
            table.Locate(d, segment, fraction);
            EXPECT_LE(segment, points.size() - 2) << d;
        }
    }
}
