#include "engine/physics/HullShape.h"

#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

HullShape::HullShape() {
    m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
}

void HullShape::Seal() {
    const int n = getNumPoints();
    const btVector3* p = getUnscaledPoints();
    const size_t padded = (size_t(n) + 7) / 8 * 8;
    xs_.assign(padded, 0.f);
    ys_.assign(padded, 0.f);
    zs_.assign(padded, 0.f);
    for (size_t i = 0; i < padded; ++i) {
        const btVector3& q = p[i < size_t(n) ? i : 0];
        xs_[i] = q.x(), ys_[i] = q.y(), zs_[i] = q.z();
    }
}

namespace {

// One pass over the points, several at a time: each lane keeps the greatest dot product it has seen
// and the first index that had it (a NaN never wins); the answer is the first index among the lanes
// that hold the greatest. Indices are counted in floats, exact for any hull Bullet can hold.
template <size_t kLanes>
int FirstOfLanes(const float (&top)[kLanes], const float (&at)[kLanes]) {
    float best = top[0];
    for (float t : top)
        if (t > best) best = t;
    if (!(best > -std::numeric_limits<float>::infinity())) return 0;
    float first = std::numeric_limits<float>::max();
    for (size_t l = 0; l < kLanes; ++l)
        if (top[l] == best && at[l] < first) first = at[l];
    return int(first);
}

#if defined(__x86_64__)
__attribute__((target("avx"))) int ScanAvx(const float* xs, const float* ys, const float* zs, size_t n,
                                           const btVector3& v) {
    const __m256 vx = _mm256_set1_ps(v.x()), vy = _mm256_set1_ps(v.y()), vz = _mm256_set1_ps(v.z());
    __m256 best = _mm256_set1_ps(-std::numeric_limits<float>::infinity()), at = _mm256_setzero_ps();
    __m256 index = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 step = _mm256_set1_ps(8);
    for (size_t i = 0; i < n; i += 8) {
        const __m256 xy = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(xs + i), vx),
                                        _mm256_mul_ps(_mm256_loadu_ps(ys + i), vy));
        const __m256 d = _mm256_add_ps(xy, _mm256_mul_ps(_mm256_loadu_ps(zs + i), vz));
        const __m256 more = _mm256_cmp_ps(d, best, _CMP_GT_OQ);
        best = _mm256_blendv_ps(best, d, more);
        at = _mm256_blendv_ps(at, index, more);
        index = _mm256_add_ps(index, step);
    }
    alignas(32) float top[8], where[8];
    _mm256_store_ps(top, best);
    _mm256_store_ps(where, at);
    return FirstOfLanes(top, where);
}
#endif

#if defined(__SSE2__)
int ScanSse(const float* xs, const float* ys, const float* zs, size_t n, const btVector3& v) {
    const __m128 vx = _mm_set1_ps(v.x()), vy = _mm_set1_ps(v.y()), vz = _mm_set1_ps(v.z());
    __m128 best = _mm_set1_ps(-std::numeric_limits<float>::infinity()), at = _mm_setzero_ps();
    __m128 index = _mm_setr_ps(0, 1, 2, 3);
    const __m128 step = _mm_set1_ps(4);
    for (size_t i = 0; i < n; i += 4) {
        const __m128 xy =
            _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(xs + i), vx), _mm_mul_ps(_mm_loadu_ps(ys + i), vy));
        const __m128 d = _mm_add_ps(xy, _mm_mul_ps(_mm_loadu_ps(zs + i), vz));
        const __m128 more = _mm_cmpgt_ps(d, best);
        best = _mm_or_ps(_mm_and_ps(more, d), _mm_andnot_ps(more, best));
        at = _mm_or_ps(_mm_and_ps(more, index), _mm_andnot_ps(more, at));
        index = _mm_add_ps(index, step);
    }
    alignas(16) float top[4], where[4];
    _mm_store_ps(top, best);
    _mm_store_ps(where, at);
    return FirstOfLanes(top, where);
}
#endif

}  // namespace

#if defined(__x86_64__)
bool HullShape::wideScan = __builtin_cpu_supports("avx");
#else
bool HullShape::wideScan = false;
#endif

int HullShape::SupportIndex(const btVector3& dir) const {
    const btVector3 v = dir * m_localScaling;
    const size_t n = xs_.size();
    if (n == 0) return 0;
#if defined(__x86_64__)
    if (wideScan) return ScanAvx(xs_.data(), ys_.data(), zs_.data(), n, v);
#endif
#if defined(__SSE2__)
    return ScanSse(xs_.data(), ys_.data(), zs_.data(), n, v);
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
