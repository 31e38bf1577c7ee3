/*
 * Builds the game's basic shapes as new meshes centred on the origin. A builder places vertices
 * with their normals, mostly through Grid, Disc or Face, and triangles go in through Tri, which
 * takes the winding from those normals; a wrong normal therefore also turns its triangle round.
 * Finish then sets the name and bounds. Round shapes are built once more per coarser segment count
 * by WithLods, while outlines of 2D points become solids through Extrude.
 */
#include "engine/render/MeshGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace engine::meshgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a triangle wound so that its face normal agrees with the vertices' normals; degenerate ones are
// dropped.
void Tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    const Vertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
    Vec3 n = glm::cross(vb.position - va.position, vc.position - va.position);
    // The squared length of the cross product is four times the squared area, so this catches
    // triangles with repeated corners, such as those at a sphere's pole.
    if (glm::dot(n, n) < 1e-14f) return;
    if (glm::dot(n, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
    m.Triangle(a, b, c);
}

// Splits along a-c and winds each half on its own. Where two neighbouring corners coincide, one
// half is dropped and the other still closes the surface.
void QuadTri(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(m, a, b, c);
    Tri(m, a, c, d);
}

MeshPtr Finish(MeshPtr m, const char* name) {
    m->name = name;
    m->RecalculateBounds();
    return m;
}

// Coarser counts for levels of detail: from `count` down to `minimum`, each about 0.7 of the one before
// (half the triangles of a surface divided both ways), even when `even` (so a sphere keeps a column of
// vertices facing +x).
std::vector<int> CoarserCounts(int count, int minimum, bool even) {
    std::vector<int> out;
    // The running value stays unrounded, so rounding errors don't add up. For 24 with minimum 6
    // and even counts it goes 16.8, 11.8, 8.2, 5.8, 4.0, which gives 16, 12, 8, 6 and stops at 4.
    for (float c = float(count) * 0.7f;; c *= 0.7f) {
        int n = even ? 2 * int(std::lround(c / 2)) : int(std::lround(c));
        // Small counts can round to the same number twice; stopping there keeps each level
        // strictly coarser than the last.
        if (n < minimum || n >= (out.empty() ? count : out.back())) break;
        out.push_back(n);
    }
    return out;
}

// Gives `m` the levels `make(count)` builds for each coarser count of `count`.
template <class F>
MeshPtr WithLods(MeshPtr m, int count, int minimum, bool even, F&& make) {
    std::vector<MeshPtr> levels;
    for (int n : CoarserCounts(count, minimum, even)) levels.push_back(make(n));
    // SetLods stamps the levels with the mesh's present version, so the mesh must be complete by
    // now: a later version bump would put the levels out of use.
    m->SetLods(std::move(levels));
    return m;
}

// A grid of (cols + 1) x (rows + 1) vertices from a surface function, joined into quads.
template <class F>
void Grid(Mesh& m, int cols, int rows, F&& surface) {
    // Indices count from here, so a grid can be added to a mesh that already has vertices, as the
    // six faces of a rounded box are.
    uint32_t base = uint32_t(m.vertices.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            Vec3 p, n;
            // A default that runs from 0 to 1 across the grid; the surface function may overwrite
            // it. On closed shapes the last column repeats the first in position but has u = 1
            // instead of 0, so the texture doesn't run backwards across the seam.
            Vec2 uv{float(c) / float(cols), float(r) / float(rows)};
            surface(c, r, p, n, uv);
            m.Add(p, n, uv);
        }
    auto at = [&](int c, int r) { return base + uint32_t(r * (cols + 1) + c); };
    // Corners go round the cell, which QuadTri needs for its a-c diagonal. A 4 x 2 grid has 15
    // vertices and up to 16 triangles.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) QuadTri(m, at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1));
}

// A flat disc (cap) in the plane y = `y`, facing `ny` (+1 or -1).
void Disc(Mesh& m, float radius, float y, float ny, int segments) {
    // The cap has its own vertices even where it meets a side wall, because its normals point
    // along y and the wall's point outwards; sharing them would shade the rim as if it were round.
    uint32_t centre = m.Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        float x = std::cos(a), z = std::sin(a);
        m.Add({radius * x, y, radius * z}, {0, ny, 0}, {0.5f + 0.5f * x, 0.5f - 0.5f * z});
    }
    for (int i = 0; i < segments; ++i) Tri(m, centre, first + uint32_t(i), first + uint32_t(i + 1));
}

// A flat rectangle centred at `c` facing `n`, `up` along its height.
void Face(Mesh& m, const Vec3& c, const Vec3& n, const Vec3& up, float w, float h) {
    // Both `n` and `up` must be unit length and at right angles, or the rectangle is skewed. For n
    // = (0, 0, -1) and up = (0, 1, 0) this gives (1, 0, 0), so the texture reads left to right for
    // a viewer in front.
    Vec3 right = glm::cross(up, -n);
    Vec3 hu = up * (h * 0.5f), hr = right * (w * 0.5f);
    uint32_t a = m.Add(c + hu - hr, n, {0, 0});
    uint32_t b = m.Add(c + hu + hr, n, {1, 0});
    uint32_t cc = m.Add(c - hu + hr, n, {1, 1});
    uint32_t d = m.Add(c - hu - hr, n, {0, 1});
    QuadTri(m, a, b, cc, d);
}

// Outward normal of a box face and the direction in which the top of its texture points.
struct Basis {
    Vec3 n, up;
};
constexpr std::array<Basis, 6> kCubeFaces{{{{0, 0, -1}, {0, 1, 0}},
                                           {{0, 0, 1}, {0, 1, 0}},
                                           {{1, 0, 0}, {0, 1, 0}},
                                           {{-1, 0, 0}, {0, 1, 0}},
                                           {{0, 1, 0}, {0, 0, 1}},
                                           {{0, -1, 0}, {0, 0, -1}}}};

// Twice the signed area of a polygon (positive: counter-clockwise with y up).
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        // The index wraps, so the closing edge from the last point to the first is counted too. A
        // counter-clockwise unit square sums to 2.
        const Vec2 &u = p[i], &v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a;
}

// Positive when `c` lies to the left of the line from `a` to `b`, zero when the three are in line.
float Cross2(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Expects a, b, c counter-clockwise. Points on an edge count as inside, so an ear that another
// vertex merely touches is not cut.
bool InTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; returns index triples.
std::vector<std::array<int, 3>> Triangulate(const std::vector<Vec2>& poly) {
    std::vector<std::array<int, 3>> out;
    std::vector<int> idx(poly.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = int(i);
    size_t guard = 0;
    // Each pass cuts one ear, so n points need n - 3 passes and give n - 2 triangles; the guard
    // only bounds the loop.
    while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
            // Corners in line with their neighbours are passed over as well, since they would give
            // a triangle without area.
            if (Cross2(poly[a], poly[b], poly[c]) <= 1e-9f) continue;  // reflex
            bool ear = true;
            for (int k : idx)
                if (k != a && k != b && k != c && InTriangle(poly[k], poly[a], poly[b], poly[c])) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            out.push_back({a, b, c});
            idx.erase(idx.begin() + long(i));
            clipped = true;
            // The remaining polygon has changed, so the search starts again from its first corner.
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest
    }
    // Skipped when the loop gave up early or the polygon had fewer than three points; the ears
    // found so far are still returned.
    if (idx.size() == 3) out.push_back({idx[0], idx[1], idx[2]});
    return out;
}

// Rows run from the +y pole to the -y pole. The half turn taken off phi puts the seam at -x and
// the middle of the texture at +x.
MeshPtr SphereLevel(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    Grid(*m, segments, rings, [&](int c, int r, Vec3& p, Vec3& n, Vec2&) {
        float theta = kPi * float(r) / float(rings);
        float phi = 2 * kPi * (float(c) / float(segments) - 0.5f);
        n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        p = n * radius;
    });
    return Finish(m, "Sphere");
}

}  // namespace

MeshPtr Sphere(float radius, int segments, int rings) {
    // Clamped before the levels are derived, because the counts are divisors both here and in the
    // grid.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    return WithLods(SphereLevel(radius, segments, rings), segments, 6, true, [&](int s) {
        // Rings shrink in step with the segments so the cells keep their proportions: with 24
        // segments and 16 rings, the 16-segment level gets 16 * 16 / 24 = 10.7, rounded up to 11.
        int r = std::max(int(std::ceil(float(rings) * float(s) / float(segments))), 3);
        return SphereLevel(radius, s, r);
    });
}

// Starts from the 12 corners and 20 faces of an icosahedron and splits each triangle into four per
// subdivision, pushing new points out to the sphere: 20, 80, 320 triangles. It carries no levels
// of detail.
MeshPtr IcoSphere(float radius, int subdivisions) {
    const float t = (1.f + std::sqrt(5.f)) / 2.f;
    std::vector<Vec3> v{{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                        {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& p : v) p = glm::normalize(p);
    std::vector<std::array<int, 3>> f{{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                      {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                      {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                      {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        // Remembers the point made for each edge, so the two triangles sharing an edge get the
        // same index. The map is new for each pass because the edges are new too.
        std::map<std::pair<int, int>, int> mid;
        auto midpoint = [&](int a, int b) {
            // Ordered, since the neighbouring triangle walks the shared edge the other way.
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            v.push_back(glm::normalize(v[size_t(a)] + v[size_t(b)]));
            return mid[key] = int(v.size() - 1);
        };
        std::vector<std::array<int, 3>> next;
        for (auto& tri : f) {
            int a = midpoint(tri[0], tri[1]), b = midpoint(tri[1], tri[2]), c = midpoint(tri[2], tri[0]);
            next.push_back({tri[0], a, c});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], c, b});
            // The middle triangle, between the three that keep an old corner.
            next.push_back({a, b, c});
        }
        f = std::move(next);
    }
    auto m = std::make_shared<Mesh>();
    for (auto& tri : f) {
        Vec3 a = v[size_t(tri[0])], b = v[size_t(tri[1])], c = v[size_t(tri[2])];
        // One normal for the whole triangle, so corners are not shared between faces and the ball
        // looks faceted. The direction to the centroid points outwards because the ball surrounds
        // the origin.
        Vec3 n = glm::normalize(a + b + c);
        auto uvOf = [](const Vec3& p) {
            // Rounding can leave a unit vector's y just beyond 1, for which acos has no result;
            // hence the clamp.
            return Vec2(0.5f + std::atan2(p.z, p.x) / (2 * kPi), std::acos(std::clamp(p.y, -1.f, 1.f)) / kPi);
        };
        uint32_t ia = m->Add(a * radius, n, uvOf(a)), ib = m->Add(b * radius, n, uvOf(b)),
                 ic = m->Add(c * radius, n, uvOf(c));
        Tri(*m, ia, ib, ic);
    }
    return Finish(m, "IcoSphere");
}

MeshPtr Cube(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    Vec3 h = size * 0.5f;
    for (const Basis& f : kCubeFaces) {
        Vec3 right = glm::cross(f.up, -f.n);
        // The axes are aligned, so the dot product with the absolute direction just picks one
        // component of the size. For size (2, 1, 3) the +x face has right = (0, 0, 1), giving
        // width 3 and height 1.
        float w = glm::dot(glm::abs(right), size), hh = glm::dot(glm::abs(f.up), size);
        Face(*m, f.n * h, f.n, f.up, w, hh);
    }
    return Finish(m, "Cube");
}

namespace {

// Lays a grid on each face of the full box, then pulls every point onto the surface at distance
// `r` from a smaller inner box. Faces sample their common edges alike, so their borders meet
// without gaps although they share no vertices.
MeshPtr RoundedBoxLevel(const Vec3& size, float radius, int segments) {
    auto m = std::make_shared<Mesh>();
    Vec3 h = size * 0.5f;
    // A larger radius would turn the inner box inside out; at half the smallest side it is flat
    // along that axis.
    float r = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
    segments = std::max(segments, 1);
    Vec3 inner = h - Vec3(r);
    // Samples along one axis of half size `half`: a quarter arc, the flat middle, the other arc.
    auto samples = [&](float half) {
        std::vector<float> s;
        float in = half - r;
        for (int k = 0; k <= segments; ++k)
            s.push_back(-in - r * std::cos(float(k) / float(segments) * kPi / 2));
        for (int k = 0; k <= segments; ++k)
            s.push_back(in + r * std::sin(float(k) / float(segments) * kPi / 2));
        return s;
    };
    for (const Basis& f : kCubeFaces) {
        Vec3 right = glm::cross(f.up, -f.n);
        float halfW = glm::dot(glm::abs(right), h), halfH = glm::dot(glm::abs(f.up), h);
        float halfN = glm::dot(glm::abs(f.n), h);
        std::vector<float> su = samples(halfW), sv = samples(halfH);
        int cols = int(su.size()) - 1, rows = int(sv.size()) - 1;
        Grid(*m, cols, rows, [&](int c, int rr, Vec3& p, Vec3& n, Vec2& uv) {
            // The samples rise while rows run downwards, so the sign is turned to put row 0, with
            // v = 0, at the top of the face.
            Vec3 q = f.n * halfN + right * su[size_t(c)] + f.up * (-sv[size_t(rr)]);
            // Nearest point of the inner box. Over the flat middle the offset from it is straight
            // along the face normal; near an edge or corner it fans out, which makes the rounding.
            Vec3 clamped = glm::clamp(q, -inner, inner);
            Vec3 d = q - clamped;
            // With a radius of 0 the offset vanishes and has no direction, so the face's own
            // normal is used.
            n = glm::length(d) > 1e-6f ? glm::normalize(d) : f.n;
            p = clamped + n * r;
            uv = {(su[size_t(c)] + halfW) / (2 * halfW), (sv[size_t(rr)] + halfH) / (2 * halfH)};
        });
    }
    return Finish(m, "RoundedBox");
}

}  // namespace

MeshPtr RoundedBox(const Vec3& size, float radius, int segments) {
    segments = std::max(segments, 1);
    MeshPtr m = WithLods(RoundedBoxLevel(size, radius, segments), segments, 1, false,
                         [&](int s) { return RoundedBoxLevel(size, radius, s); });
    // Its curves are the rounded edges: their size on screen decides how finely they are drawn.
    float side = std::max({size.x, size.y, size.z, 1e-6f});
    float r = std::clamp(radius, 0.f, std::min({size.x, size.y, size.z}) / 2);
    // LodRadius multiplies this by half the largest side, which leaves the corner radius: size (4,
    // 1, 1) with radius 0.25 gives 0.5 / 4 = 0.125, and 2 * 0.125 = 0.25. A sharp box gets 0,
    // hence a budget of 0 and its coarsest level.
    m->lodDetail = std::clamp(2 * r / side, 0.f, 1.f);
    return m;
}

namespace {

// One row of quads is enough for the wall, as it is straight from top to bottom. Wall and caps
// together come to 4 * segments triangles.
MeshPtr CylinderLevel(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(segments, 3);
    float hh = height * 0.5f;
    Grid(*m, segments, 1, [&](int c, int r, Vec3& p, Vec3& n, Vec2&) {
        float a = 2 * kPi * float(c) / float(segments);
        n = {std::cos(a), 0, std::sin(a)};
        p = n * radius + Vec3(0, r == 0 ? hh : -hh, 0);
    });
    Disc(*m, radius, hh, 1, segments);
    Disc(*m, radius, -hh, -1, segments);
    return Finish(m, "Cylinder");
}

}  // namespace

MeshPtr Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    return WithLods(CylinderLevel(radius, height, segments), segments, 8, false,
                    [&](int s) { return CylinderLevel(radius, height, s); });
}

namespace {

MeshPtr ConeLevel(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(segments, 3);
    float hh = height * 0.5f;
    // The side runs outwards by radius while it drops by height, and (1, radius / height) is at
    // right angles to that. Radius 1 and height 2 give 0.5. The height must not be zero.
    float slope = radius / height;  // normal tilt up
    // Apex vertices are per segment so each side keeps its own normal.
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
        float am = (a0 + a1) / 2;
        auto nrm = [&](float a) { return glm::normalize(Vec3(std::cos(a), slope, std::sin(a))); };
        float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
        // The apex takes the normal halfway between the two base corners. Those use the normals at
        // their own angles, equal to the neighbours', so the side still shades smoothly round the
        // base.
        uint32_t apex = m->Add({0, hh, 0}, nrm(am), {(u0 + u1) / 2, 0});
        uint32_t b0 = m->Add({radius * std::cos(a0), -hh, radius * std::sin(a0)}, nrm(a0), {u0, 1});
        uint32_t b1 = m->Add({radius * std::cos(a1), -hh, radius * std::sin(a1)}, nrm(a1), {u1, 1});
        Tri(*m, apex, b0, b1);
    }
    Disc(*m, radius, -hh, -1, segments);
    return Finish(m, "Cone");
}

}  // namespace

MeshPtr Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    return WithLods(ConeLevel(radius, height, segments), segments, 8, false,
                    [&](int s) { return ConeLevel(radius, height, s); });
}

MeshPtr Pyramid(float base, float height) {
    auto m = std::make_shared<Mesh>();
    float b = base * 0.5f, hh = height * 0.5f;
    Vec3 apex{0, hh, 0};
    std::array<Vec3, 4> c{Vec3{-b, -hh, -b}, Vec3{b, -hh, -b}, Vec3{b, -hh, b}, Vec3{-b, -hh, b}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p0 = c[size_t(i)], p1 = c[size_t((i + 1) % 4)];
        Vec3 n = glm::normalize(glm::cross(p1 - p0, apex - p0));
        // The origin lies inside the pyramid, so an outward normal has a positive product with
        // points of its face; a negative one means the cross product came out inwards.
        if (glm::dot(n, (p0 + p1) * 0.5f) < 0) n = -n;
        uint32_t a = m->Add(apex, n, {0.5f, 0}), i0 = m->Add(p0, n, {0, 1}), i1 = m->Add(p1, n, {1, 1});
        Tri(*m, a, i0, i1);
    }
    Face(*m, {0, -hh, 0}, {0, -1, 0}, {0, 0, -1}, base, base);
    return Finish(m, "Pyramid");
}

namespace {

MeshPtr CapsuleLevel(float radius, float height, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(segments, 3);
    int half = std::max(rings / 2, 1);
    // `height` includes both round ends: radius 0.5 and height 2 give 0.5. When the height is no
    // more than two radii the offset is 0 and the shape is a sphere.
    float c = std::max(height * 0.5f - radius, 0.f);  // centre offset of each hemisphere
    // The extra row is the straight wall. With half = 4, rows 4 and 5 both lie on the equator, one
    // raised by `c` and one lowered; at c = 0 they coincide and Tri drops the band.
    Grid(*m, segments, 2 * half + 1, [&](int col, int row, Vec3& p, Vec3& n, Vec2& uv) {
        bool top = row <= half;
        float theta = top ? kPi / 2 * float(row) / float(half)
                          : kPi / 2 + kPi / 2 * float(row - half - 1) / float(half);
        float phi = 2 * kPi * (float(col) / float(segments) - 0.5f);
        n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        p = n * radius + Vec3(0, top ? c : -c, 0);
        // By height rather than by row, so the texture isn't squeezed in the rounded ends, whose
        // rows lie closer together.
        uv.y = 0.5f - p.y / std::max(height, 1e-6f);
    });
    return Finish(m, "Capsule");
}

}  // namespace

MeshPtr Capsule(float radius, float height, int segments, int rings) {
    segments = std::max(segments, 3);
    return WithLods(CapsuleLevel(radius, height, segments, rings), segments, 6, true, [&](int s) {
        // Kept even because CapsuleLevel halves it for the two ends: 8 rings at 16 of 24 segments
        // give 2 * ceil(2.67) = 6.
        int r = std::max(2 * int(std::ceil(float(rings) * float(s) / float(segments) / 2)), 2);
        return CapsuleLevel(radius, height, s, r);
    });
}

MeshPtr Plane(float width, float depth, int subdivisions) {
    auto m = std::make_shared<Mesh>();
    int s = std::max(subdivisions, 1);
    Grid(*m, s, s, [&](int c, int r, Vec3& p, Vec3& n, Vec2& uv) {
        // Row 0 is at +z, so the top of the texture lies at the far edge for a viewer looking
        // along +z.
        p = {(uv.x - 0.5f) * width, 0, (0.5f - float(r) / float(s)) * depth};
        n = {0, 1, 0};
        (void)c;
    });
    return Finish(m, "Plane");
}

MeshPtr Quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    // Faces -z, towards a viewer who looks along +z.
    Face(*m, Vec3(0), {0, 0, -1}, {0, 1, 0}, width, height);
    return Finish(m, "Quad");
}

namespace {

MeshPtr TorusLevel(float majorRadius, float minorRadius, int segments, int sides) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    // Columns go round the main ring in the xz plane, rows round the tube. Both directions close
    // on themselves, so the first column and row are repeated at the end with their own uv.
    Grid(*m, segments, sides, [&](int c, int r, Vec3& p, Vec3& n, Vec2&) {
        float a = 2 * kPi * float(c) / float(segments), b = 2 * kPi * float(r) / float(sides);
        Vec3 ring{std::cos(a), 0, std::sin(a)};
        n = ring * std::cos(b) + Vec3(0, std::sin(b), 0);
        p = ring * majorRadius + n * minorRadius;
    });
    return Finish(m, "Torus");
}

}  // namespace

MeshPtr Torus(float majorRadius, float minorRadius, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    return WithLods(TorusLevel(majorRadius, minorRadius, segments, sides), segments, 8, false, [&](int s) {
        // The tube gets coarser with the ring: 16 sides at 22 of 32 segments become 11.
        int k = std::max(int(std::lround(float(sides) * float(s) / float(segments))), 4);
        return TorusLevel(majorRadius, minorRadius, s, k);
    });
}

// Turns an outline in the xy plane into a solid `depth` thick along z, with walls swept through a
// list of rings and a flat cap at each end. An outline of fewer than three points gives an empty
// mesh. Neighbouring points must differ, as the edge directions are normalized.
MeshPtr Extrude(const std::vector<Vec2>& outlineIn, float depth, float bevel, int bevelSteps) {
    auto m = std::make_shared<Mesh>();
    if (outlineIn.size() < 3) return Finish(m, "Extrude");
    std::vector<Vec2> poly = outlineIn;
    // The outward edge normals and the ear clipping both rely on counter-clockwise order.
    if (SignedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
    const size_t n = poly.size();
    float hz = depth * 0.5f;
    // At most half the depth, where the front and back bevels meet in the middle.
    float b = std::clamp(bevel, 0.f, hz);
    int steps = b > 0 ? std::max(bevelSteps, 1) : 0;

    // Outward vertex normals; a corner sharper than ~45 degrees keeps one normal per edge (hard edge).
    std::vector<Vec2> edgeN(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 d = glm::normalize(poly[(i + 1) % n] - poly[i]);
        // Turns the edge a quarter clockwise: the bottom edge of a square, (1, 0), gets (0, -1).
        edgeN[i] = {d.y, -d.x};
    }
    std::vector<Vec2> vertN(n);
    std::vector<bool> hard(n);
    std::vector<float> miter(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = edgeN[(i + n - 1) % n], c = edgeN[i];
        Vec2 s = a + c;
        // The sum vanishes where the outline doubles back on itself; one edge's normal then stands
        // in.
        vertN[i] = glm::length(s) > 1e-6f ? glm::normalize(s) : c;
        hard[i] = glm::dot(a, c) < 0.7f;
        // Moving a corner inwards by `d` shifts its edges by less, so the step is stretched by 1 /
        // cos of half the turn. A square corner gets 1 / 0.707 = 1.41; the limit of 3 keeps sharp
        // tips from shooting across the shape.
        miter[i] = std::min(1.f / std::max(glm::dot(vertN[i], c), 0.25f), 3.f);
    }
    Vec2 lo = poly[0], hi = poly[0];
    for (const Vec2& p : poly) lo = glm::min(lo, p), hi = glm::max(hi, p);
    Vec2 ext = glm::max(hi - lo, Vec2(1e-6f));
    auto uvOf = [&](const Vec2& p) { return Vec2((p.x - lo.x) / ext.x, 1 - (p.y - lo.y) / ext.y); };

    // Profile rings from the front rim (z = -hz) round to the back rim: inset and z per ring, with the
    // blend between the outline normal (side) and the cap normal.
    struct Ring {
        float inset, z, side, cap;
    };
    std::vector<Ring> rings;
    // The angle goes from the cap edge (inset by b, normal along -z) to the wall (no inset, normal
    // sideways). Depth 1, bevel 0.2 and 2 steps give insets 0.2, 0.06, 0 at z = -0.5, -0.44, -0.3.
    // Without a bevel the single ring is the wall's own rim.
    for (int k = 0; k <= steps; ++k) {
        float a = steps ? kPi / 2 * float(k) / float(steps) : kPi / 2;
        rings.push_back({b * (1 - std::sin(a)), -hz + b - b * std::cos(a), std::sin(a), -std::cos(a)});
    }
    // Counts down so the rings stay in order of z, which the strips between neighbours need.
    for (int k = steps; k >= 0; --k) {
        float a = steps ? kPi / 2 * float(k) / float(steps) : kPi / 2;
        rings.push_back({b * (1 - std::sin(a)), hz - b + b * std::cos(a), std::sin(a), std::cos(a)});
    }
    auto inset = [&](size_t i, float d) { return poly[i] - vertN[i] * (d * miter[i]); };

    // Side: per ring pair, one strip; hard corners get separate vertices for each edge.
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const Ring &r0 = rings[r], &r1 = rings[r + 1];
        // With a full bevel the two middle rings fall together and there is no wall to build.
        if (std::abs(r0.z - r1.z) < 1e-7f && std::abs(r0.inset - r1.inset) < 1e-7f) continue;
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            // Both ends take this edge's normal at a hard corner, so the neighbouring strip meets
            // it with a crease; at a soft corner both strips use the shared one and blend.
            Vec2 ni = hard[i] ? edgeN[i] : vertN[i], nj = hard[j] ? edgeN[i] : vertN[j];
            auto vtx = [&](size_t idx, const Ring& rg, const Vec2& nn) {
                Vec2 p = inset(idx, rg.inset);
                Vec3 nrm = glm::normalize(Vec3(nn * rg.side, rg.cap));
                return m->Add({p.x, p.y, rg.z}, nrm, uvOf(p));
            };
            uint32_t a = vtx(i, r0, ni), bb = vtx(j, r0, nj), c = vtx(j, r1, nj), d = vtx(i, r1, ni);
            QuadTri(*m, a, bb, c, d);
        }
    }
    // Caps on the inset outline.
    std::vector<Vec2> capPoly(n);
    for (size_t i = 0; i < n; ++i) capPoly[i] = inset(i, b);
    // One set of triangles serves both caps, and Tri turns them round for the side facing -z. The
    // inset outline must still be simple, because Triangulate stops when it finds no ear.
    auto tris = Triangulate(capPoly);
    for (float side : {-1.f, 1.f}) {
        uint32_t base = uint32_t(m->vertices.size());
        for (const Vec2& p : capPoly) m->Add({p.x, p.y, side * hz}, {0, 0, side}, uvOf(p));
        for (auto& t : tris) Tri(*m, base + uint32_t(t[0]), base + uint32_t(t[1]), base + uint32_t(t[2]));
    }
    return Finish(m, "Extrude");
}

// Returns a counter-clockwise outline with an even number of points, at least 16; an odd number
// loses one.
std::vector<Vec2> HeartOutline(int points) {
    points = std::max(points, 16);
    // Two overlapping round lobes joined by straight sides to a rounded tip. Built from arcs and lines
    // (rather than the classic parametric curve) so the tip stays round enough to bevel.
    const float R = 0.5f, a = 0.28f, h = 1.15f, rt = 0.2f;
    const Vec2 T{0, -h}, C{a, 0};
    float d = glm::length(C - T);
    // The side is the tangent from the sharp tip to the lobe. The line to the lobe's centre makes
    // an angle of asin(R / d) with it, taken off to get the outer tangent.
    float phi = std::atan2(C.y - T.y, C.x - T.x) - std::asin(R / d);  // right side's direction from the tip
    Vec2 dir{std::cos(phi), std::sin(phi)};
    Vec2 P = T + dir * std::sqrt(d * d - R * R);  // where the side meets the lobe
    float alpha = kPi / 2 - phi;                  // half the tip's angle
    // A circle touching both sides has its centre rt / sin(alpha) above the sharp tip and touches
    // them rt / tan(alpha) along, here about 0.32 and 0.25.
    Vec2 Q{0, -h + rt / std::sin(alpha)};         // centre of the tip's rounding
    Vec2 tipRight = T + dir * (rt / std::tan(alpha));
    float thetaTip = std::atan2(tipRight.y - Q.y, tipRight.x - Q.x);
    float thetaP = std::atan2(P.y - C.y, P.x - C.x);
    // Where the right lobe crosses x = 0, which needs R * cos = -a.
    float thetaN = std::atan2(std::sqrt(R * R - a * a), -a);  // the notch on top
    // The right half from the bottom of the tip up to the notch, as (piece, length) samples.
    struct Piece {
        int kind;  // 0 tip arc, 1 side, 2 lobe arc
        float from, to, length;
    };
    std::vector<Piece> pieces{{0, -kPi / 2, thetaTip, rt * (thetaTip + kPi / 2)},
                              {1, 0, 1, glm::length(P - tipRight)},
                              {2, thetaP, thetaN, R * (thetaN - thetaP)}};
    float total = 0;
    for (auto& pc : pieces) total += pc.length;
    int half = points / 2;
    std::vector<Vec2> right;
    for (int k = 0; k < half; ++k) {
        // Equal steps of arc length keep the points evenly spread over arcs and side. The notch
        // itself is never reached, as k stays below half; it is added once afterwards.
        float s = total * float(k) / float(half);
        for (auto& pc : pieces) {
            // The last piece takes whatever remains, so rounding in the lengths can't leave a step
            // without a point.
            if (s > pc.length && &pc != &pieces.back()) {
                s -= pc.length;
                continue;
            }
            float f = pc.length > 0 ? s / pc.length : 0.f;
            float th = pc.from + (pc.to - pc.from) * f;
            if (pc.kind == 0)
                right.push_back(Q + rt * Vec2(std::cos(th), std::sin(th)));
            else if (pc.kind == 1)
                right.push_back(tipRight + (P - tipRight) * f);
            else
                right.push_back(C + R * Vec2(std::cos(th), std::sin(th)));
            break;
        }
    }
    // Counter-clockwise: up the right half, then down the mirrored left half.
    std::vector<Vec2> out = right;
    out.push_back({0, C.y + std::sqrt(R * R - a * a)});
    // Stops at 1: point 0 is the bottom of the tip, on the axis, and its mirror image would repeat
    // it.
    for (int k = half - 1; k >= 1; --k) out.push_back({-right[size_t(k)].x, right[size_t(k)].y});
    // Fit into the unit square, centred.
    Vec2 lo = out[0], hi = out[0];
    for (const Vec2& p : out) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // One scale for both axes keeps the proportions; the longer side becomes 1.
    float scale = 1.f / std::max(hi.x - lo.x, hi.y - lo.y);
    Vec2 c = (lo + hi) * 0.5f;
    for (Vec2& p : out) p = (p - c) * scale;
    return out;
}

std::vector<Vec2> StarOutline(int tips, float innerRatio) {
    std::vector<Vec2> out;
    tips = std::max(tips, 3);
    for (int i = 0; i < 2 * tips; ++i) {
        // Starts with a tip at the top and goes counter-clockwise. Five tips give 10 points 36
        // degrees apart, even ones at radius 0.5 and odd ones at 0.5 * innerRatio.
        float a = kPi / 2 + kPi * float(i) / float(tips);
        float r = (i % 2 == 0) ? 0.5f : 0.5f * innerRatio;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

MeshPtr Heart(float size, float depth) {
    auto outline = HeartOutline();
    for (Vec2& p : outline) p *= size;
    // Each bevel takes a fifth of the depth, leaving three fifths as straight wall: depth 0.5 has
    // bevels of 0.1 and a wall of 0.3.
    auto m = Extrude(outline, depth, depth * 0.2f, 3);
    m->name = "Heart";
    return m;
}

MeshPtr Star(float size, float depth) {
    auto outline = StarOutline();
    for (Vec2& p : outline) p *= size;
    auto m = Extrude(outline, depth, depth * 0.2f, 2);
    m->name = "Star";
    return m;
}

}  // namespace engine::meshgen
