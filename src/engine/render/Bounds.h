#pragma once
// Axis-aligned boxes and view frustums, for culling and blob shadows.
#include <array>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    bool valid = false;  // an empty box contains nothing

    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    void Encapsulate(const Vec3& p);
    void Encapsulate(const Bounds& b);
    bool Contains(const Vec3& p) const;
    // The box around this box after `m` (an affine transform).
    Bounds Transformed(const Mat4& m) const;
};

// Six planes (x·n + d >= 0 inside) of a view-projection matrix in GL clip conventions.
class Frustum {
  public:
    Frustum() = default;
    explicit Frustum(const Mat4& viewProjection);
    bool Intersects(const Bounds& b) const;
    bool Contains(const Vec3& p) const;

  private:
    std::array<Vec4, 6> planes_{};
};

}  // namespace engine
