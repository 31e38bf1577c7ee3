/*
 * Finds the corner of a convex hull that lies furthest in a given direction, which Bullet asks for
 * while testing contacts. The points are first copied by coordinate into three arrays, and the
 * scan then reads four points at once from them. That copy does not follow later changes to the
 * points, so it has to be made again before the next query.
 */
#include "engine/physics/HullShape.h"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

HullShape::HullShape() {
    m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
}

void HullShape::Seal() {
    const int n = getNumPoints();
    const btVector3* p = getUnscaledPoints();
    // Rounds up to a multiple of four so the scan can load whole groups: 5 points take 8 slots,
    // and slots 5 to 7 repeat point 0.
    const size_t padded = (size_t(n) + 3) / 4 * 4;
    xs_.assign(padded, 0.f);
    ys_.assign(padded, 0.f);
    zs_.assign(padded, 0.f);
    for (size_t i = 0; i < padded; ++i) {
        const btVector3& q = p[i < size_t(n) ? i : 0];
        xs_[i] = q.x(), ys_[i] = q.y(), zs_[i] = q.z();
    }
}

int HullShape::SupportIndex(const btVector3& dir) const {
    // Scaling the direction once stands in for scaling the points, because (d*s)·p equals d·(s*p).
    const btVector3 v = dir * m_localScaling;
    const size_t n = xs_.size();
    if (n == 0) return 0;
#if defined(__SSE2__)
    // First the greatest dot product, four points at a time, then the first point that has it.
    const __m128 vx = _mm_set1_ps(v.x()), vy = _mm_set1_ps(v.y()), vz = _mm_set1_ps(v.z());
    auto dots = [&](size_t i) {
        const __m128 xy =
            _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&xs_[i]), vx), _mm_mul_ps(_mm_loadu_ps(&ys_[i]), vy));
        return _mm_add_ps(xy, _mm_mul_ps(_mm_loadu_ps(&zs_[i]), vz));
    };
    __m128 best = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    for (size_t i = 0; i < n; i += 4) best = _mm_max_ps(dots(i), best);  // a NaN keeps `best`
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, best);
    float top = lanes[0];
    for (float l : lanes)
        if (l > top) top = l;
    if (top == -std::numeric_limits<float>::infinity()) return 0;
    const __m128 wanted = _mm_set1_ps(top);
    // The same sums are made again, so the greatest value is met exactly, and the lowest set bit
    // is the earliest point.
    for (size_t i = 0; i < n; i += 4)
        if (const int mask = _mm_movemask_ps(_mm_cmpeq_ps(dots(i), wanted)))
            return int(i) + __builtin_ctz(unsigned(mask));
    return 0;
#else
    float top = -std::numeric_limits<float>::infinity();
    int index = 0;
    for (size_t i = 0; i < n; ++i) {
        const float d = xs_[i] * v.x() + ys_[i] * v.y() + zs_[i] * v.z();
        if (d > top) top = d, index = int(i);
    }
    return index;
#endif
}

btVector3 HullShape::localGetSupportingVertexWithoutMargin(const btVector3& dir) const {
    return getUnscaledPoints()[SupportIndex(dir)] * m_localScaling;
}

}  // namespace engine::physics_detail
