#include "engine/render/Bounds.h"

#include <cmath>

namespace engine {

void Bounds::Encapsulate(const Vec3& p) {
    if (!valid) {
        min = max = p;
        valid = true;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

void Bounds::Encapsulate(const Bounds& b) {
    if (!b.valid) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
}

bool Bounds::Contains(const Vec3& p) const {
    return valid && p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
    if (!valid) return {};
    // Arvo's method: the centre moves, the half extent grows by |M| applied to it.
    Vec3 c = Center(), e = (max - min) * 0.5f;
    Vec3 nc = Vec3(m * Vec4(c, 1));
    Vec3 ne;
    for (int i = 0; i < 3; ++i)
        ne[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
    Bounds out;
    out.min = nc - ne;
    out.max = nc + ne;
    out.valid = true;
    return out;
}

Frustum::Frustum(const Mat4& vp) {
    // Gribb-Hartmann: rows of the matrix combine into the clip planes -w <= x, y, z <= w.
    auto row = [&](int r) { return Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : planes_) {
        float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
}

bool Frustum::Intersects(const Bounds& b) const {
    if (!b.valid) return false;
    for (const Vec4& p : planes_) {
        // The box corner furthest along the plane normal.
        Vec3 v{p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z};
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
    }
    return true;
}

bool Frustum::Contains(const Vec3& q) const {
    for (const Vec4& p : planes_)
        if (p.x * q.x + p.y * q.y + p.z * q.z + p.w < 0) return false;
    return true;
}

}  // namespace engine
