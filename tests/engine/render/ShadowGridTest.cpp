// The grid that finds where blob shadows land agrees with testing every ground box.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/render/ShadowGrid.h"

using namespace engine;

namespace {

Bounds Box(Vec3 min, Vec3 max) {
    Bounds b;
    b.Encapsulate(min);
    b.Encapsulate(max);
    return b;
}

}  // namespace

TEST(ShadowGrid, FindsTheSameGroundAsTestingEveryBox) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-60, 60), size(0.1f, 12), height(-2, 3);
    std::vector<Bounds> grounds;
    for (int i = 0; i < 300; ++i) {
        Vec3 min{at(rng), height(rng), at(rng)};
        grounds.push_back(Box(min, min + Vec3(size(rng), 0.5f, size(rng))));
    }
    grounds.push_back(Box({-400, -1.05f, -400}, {400, -0.55f, 400}));  // a big grass plane under it all
    grounds.push_back(Box({5, 0, 5}, {5, 2, 5}));                      // a post: no area on x-z
    grounds.push_back(Bounds{});                                       // nothing to draw: ignored
    ShadowGrid grid;
    grid.Build(grounds);
    EXPECT_GT(grid.Columns() * grid.Rows(), 1);
    EXPECT_LE(grid.Columns() * grid.Rows(), 4200);

    std::vector<Vec3> points;
    for (int i = 0; i < 20000; ++i) points.push_back({at(rng) * 1.2f, height(rng) + 1, at(rng) * 1.2f});
    for (const Bounds& g : grounds) {
        // Corners and edges exactly, where a cell boundary could lose a box.
        points.push_back({g.min.x, g.max.y + 0.01f, g.min.z});
        points.push_back({g.max.x, g.max.y + 0.01f, g.max.z});
        points.push_back({g.max.x, g.max.y, (g.min.z + g.max.z) / 2});
    }
    points.push_back({401, 0, 0});  // beyond every ground
    points.push_back({std::nanf(""), 0, 0});
    int found = 0;
    for (const Vec3& p : points) {
        std::optional<float> want = ShadowGrid::GroundBelowBrute(grounds, p.x, p.z, p.y);
        std::optional<float> got = grid.GroundBelow(p.x, p.z, p.y);
        ASSERT_EQ(got.has_value(), want.has_value()) << p.x << " " << p.y << " " << p.z;
        if (want) {
            EXPECT_EQ(*got, *want);
            ++found;
        }
    }
    EXPECT_GT(found, 10000);
}

TEST(ShadowGrid, PicksTheHighestTopNotAboveThePoint) {
    std::vector<Bounds> grounds{Box({-5, -1, -5}, {5, 0, 5}), Box({-1, 0, -1}, {1, 1, 1}),
                                Box({-1, 1, -1}, {1, 3, 1})};
    ShadowGrid grid;
    grid.Build(grounds);
    EXPECT_EQ(grid.GroundBelow(0, 0, 1.5f), 1.f);  // on the middle box, under the high one
    EXPECT_EQ(grid.GroundBelow(0, 0, 5), 3.f);
    EXPECT_EQ(grid.GroundBelow(3, 3, 5), 0.f);
    EXPECT_FALSE(grid.GroundBelow(0, 0, -2).has_value());  // below everything
    grid.Build({});
    EXPECT_FALSE(grid.GroundBelow(0, 0, 5).has_value());  // rebuilt empty: nothing left over
}
