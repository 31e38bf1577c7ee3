#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/MeshGen.h"

using namespace engine;

namespace {

struct Case {
    std::string name;
    std::function<MeshPtr()> make;
    Vec3 min, max;     // expected bounds
    bool closed;       // a solid: every edge shared by two faces, wound consistently
    double volume;     // expected enclosed volume (closed meshes), 0 to skip
    size_t triangles;  // expected count, 0 to skip
};

// Positions welded to a grid so seams (split UVs and normals) join.
using Key = std::tuple<long, long, long>;
Key Weld(const Vec3& p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

double SignedVolume(const Mesh& m) {
    double v = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
             c = m.vertices[m.indices[i + 2]].position;
        v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
    }
    return v;
}

const double kPi = 3.14159265358979;

std::vector<Case> Cases() {
    using namespace meshgen;
    return {
        {"Sphere", [] { return Sphere(); }, Vec3(-0.5f), Vec3(0.5f), true, kPi / 6, 0},
        {"IcoSphere", [] { return IcoSphere(0.5f, 2); }, Vec3(-0.5f), Vec3(0.5f), true, kPi / 6 * 0.96, 320},
        {"Cube", [] { return Cube(); }, Vec3(-0.5f), Vec3(0.5f), true, 1.0, 12},
        {"Box",
         [] {
             return Cube({2, 1, 4});
         },
         Vec3(-1, -0.5f, -2), Vec3(1, 0.5f, 2), true, 8.0, 12},
        {"RoundedBox", [] { return RoundedBox(Vec3(1), 0.2f, 4); }, Vec3(-0.5f), Vec3(0.5f), true,
         // inner box, face slabs, edge quarter-cylinders, corner eighth-spheres
         0.216 + 0.4 * 3 * 0.36 + kPi * 0.04 * 1.8 + 4 * kPi / 3 * 0.008, 0},
        {"Cylinder", [] { return Cylinder(); }, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f), true,
         kPi * 0.25 * 2, 0},
        {"Cone", [] { return Cone(); }, Vec3(-0.5f), Vec3(0.5f), true, kPi * 0.25 / 3, 0},
        {"Pyramid", [] { return Pyramid(); }, Vec3(-0.5f), Vec3(0.5f), true, 1.0 / 3, 6},
        {"Capsule", [] { return Capsule(); }, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f), true,
         kPi * 0.25 * 1 + kPi / 6, 0},
        {"Torus", [] { return Torus(0.35f, 0.15f); }, Vec3(-0.5f, -0.15f, -0.5f), Vec3(0.5f, 0.15f, 0.5f),
         true, 2 * kPi * kPi * 0.35 * 0.15 * 0.15, 0},
        {"Heart", [] { return Heart(1, 0.4f); }, Vec3(-0.5f, -0.49f, -0.2f), Vec3(0.5f, 0.49f, 0.2f), true, 0,
         0},
        {"Star", [] { return Star(1, 0.3f); }, Vec3(-0.48f, -0.41f, -0.15f), Vec3(0.48f, 0.5f, 0.15f), true,
         0, 0},
        {"Plane", [] { return Plane(10, 10, 4); }, Vec3(-5, 0, -5), Vec3(5, 0, 5), false, 0, 32},
        {"Quad", [] { return Quad(); }, Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 0), false, 0, 2},
    };
}

// Bounds within `tolerance` of the case's, unit normals, vertices inside the bounds, and each face wound
// to agree with the normals of its corners (front faces outward).
void ExpectWellFormed(const Mesh& m, const Case& c, float tolerance) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    ASSERT_TRUE(m.bounds.valid);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.bounds.min[a], c.min[a], tolerance) << "axis " << a;
        EXPECT_NEAR(m.bounds.max[a], c.max[a], tolerance) << "axis " << a;
    }
    for (const Vertex& v : m.vertices) {
        ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
        ASSERT_TRUE(m.bounds.Contains(v.position));
    }
    int disagree = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &d = m.vertices[m.indices[i + 2]];
        Vec3 n = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::dot(n, a.normal + b.normal + d.normal) <= 0) ++disagree;
    }
    EXPECT_EQ(disagree, 0);
}

// Every directed edge appears once and its reverse once: closed and consistently wound. Returns the
// enclosed volume.
double ExpectClosed(const Mesh& m) {
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t i = 0; i < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            Key a = Weld(m.vertices[m.indices[i + k]].position);
            Key b = Weld(m.vertices[m.indices[i + (k + 1) % 3]].position);
            ++edges[{a, b}];
        }
    int open = 0, doubled = 0;
    for (auto& [e, n] : edges) {
        if (n > 1) ++doubled;
        auto rev = edges.find({e.second, e.first});
        if (rev == edges.end() || rev->second != n) ++open;
    }
    EXPECT_EQ(open, 0);
    EXPECT_EQ(doubled, 0);
    double v = SignedVolume(m);
    EXPECT_GT(v, 0) << "faces point inward";
    return v;
}

}  // namespace

TEST(MeshGen, CountsBoundsNormalsAndWinding) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        MeshPtr m = c.make();
        ASSERT_TRUE(m);
        if (c.triangles) {
            EXPECT_EQ(m->TriangleCount(), c.triangles);
        }
        ExpectWellFormed(*m, c, 0.02f);
    }
}

TEST(MeshGen, SolidsAreClosedAndEncloseTheirVolume) {
    for (const Case& c : Cases()) {
        if (!c.closed) continue;
        SCOPED_TRACE(c.name);
        double v = ExpectClosed(*c.make());
        if (c.volume > 0) {
            EXPECT_NEAR(v, c.volume, c.volume * 0.04);
        }
    }
}

// The coarser levels of a curved solid are the same solid with fewer triangles: closed, wound outward,
// about as big, down to a few dozen triangles for a ball.
TEST(MeshGen, LevelsOfDetailAreCoarserCopiesOfTheSameSolid) {
    std::set<std::string> withLevels;
    for (const Case& c : Cases()) {
        MeshPtr m = c.make();
        if (m->lods.empty()) continue;
        SCOPED_TRACE(c.name);
        withLevels.insert(c.name);
        EXPECT_TRUE(m->LodsCurrent());
        size_t before = m->TriangleCount();
        for (const MeshPtr& level : m->lods) {
            ASSERT_TRUE(level);
            SCOPED_TRACE(level->TriangleCount());
            EXPECT_LT(level->TriangleCount(), before);
            before = level->TriangleCount();
            EXPECT_TRUE(level->lods.empty());
            ExpectWellFormed(*level, c, 0.1f);
            double v = ExpectClosed(*level);
            if (c.volume > 0) {
                EXPECT_NEAR(v, c.volume, c.volume * 0.45);
            }
        }
    }
    EXPECT_EQ(withLevels,
              (std::set<std::string>{"Sphere", "RoundedBox", "Cylinder", "Cone", "Capsule", "Torus"}));
    // The default ball: 720 triangles near, 80 at 30 pixels, 36 at the smallest.
    MeshPtr ball = meshgen::Sphere();
    std::vector<size_t> counts{ball->TriangleCount()};
    for (const MeshPtr& level : ball->lods) counts.push_back(level->TriangleCount());
    EXPECT_EQ(counts, (std::vector<size_t>{720, 320, 168, 80, 36}));
}

TEST(MeshGen, SphereTextureCentreFacesPlusX) {
    // Emoji faces rely on it: the texel at u = 0.5, v = 0.5 sits on the +x side.
    MeshPtr m = meshgen::Sphere();
    const Vertex* best = nullptr;
    for (const Vertex& v : m->vertices)
        if (!best || glm::length(v.uv - Vec2(0.5f)) < glm::length(best->uv - Vec2(0.5f))) best = &v;
    ASSERT_TRUE(best);
    EXPECT_NEAR(best->position.x, 0.5f, 0.01f);
}
