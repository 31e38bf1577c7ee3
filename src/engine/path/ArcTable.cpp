#include "engine/path/ArcTable.h"

#include <algorithm>
#include <cstddef>

namespace engine {

void ArcTable::Build(const std::vector<Vec3>& points) {
    cumulative_.assign(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + double(glm::length(points[i] - points[i - 1]));
    runs_.clear();
    for (size_t first = 0; first + 1 < points.size(); first += kRun) {
        const size_t last = std::min(first + kRun, points.size() - 1);  // the run's last point
        Box b{points[first], points[first]};
        for (size_t i = first + 1; i <= last; ++i)
            b.min = glm::min(b.min, points[i]), b.max = glm::max(b.max, points[i]);
        // Wider than the rounding of a point found on a segment, so the box's distance never exceeds it.
        const Vec3 margin = Vec3(1e-3f) + 1e-5f * glm::max(glm::abs(b.min), glm::abs(b.max));
        runs_.push_back({b.min - margin, b.max + margin});
    }
    groups_.clear();
    for (size_t first = 0; first < runs_.size(); first += kGroup) {
        Box g = runs_[first];
        for (size_t r = first + 1; r < std::min(first + kGroup, runs_.size()); ++r)
            g.min = glm::min(g.min, runs_[r].min), g.max = glm::max(g.max, runs_[r].max);
        groups_.push_back(g);
    }
}

float ArcTable::Box::DistanceSq(const Vec3& p) const {
    const Vec3 out = p - glm::clamp(p, min, max);
    return glm::dot(out, out);
}

size_t ArcTable::NearestRun(const Vec3& p) const {
    // A group whose box is no nearer than the best run so far holds no nearer run: its box holds its
    // runs' boxes.
    size_t seed = 0;
    float seedSq = runs_[0].DistanceSq(p);
    for (size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].DistanceSq(p) >= seedSq) continue;
        for (size_t r = g * kGroup; r < std::min((g + 1) * kGroup, runs_.size()); ++r)
            if (const float sq = runs_[r].DistanceSq(p); sq < seedSq) seed = r, seedSq = sq;
    }
    return seed;
}

void ArcTable::Locate(double distance, size_t& segment, float& fraction) const {
    segment = 0;
    fraction = 0;
    if (cumulative_.size() < 2) return;
    if (!(distance > 0)) return;  // before the start, or not a number
    const size_t last = cumulative_.size() - 2;
    if (distance >= Length()) {
        segment = last;
        fraction = 1;
        return;
    }
    // Points far out of float range give an infinite or undefined table: the search is kept to its
    // segments whatever it holds.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    segment = std::min(size_t(std::max(it - cumulative_.begin(), std::ptrdiff_t(1))) - 1, last);
    double span = cumulative_[segment + 1] - cumulative_[segment];
    fraction = span > 0 ? float(std::clamp((distance - cumulative_[segment]) / span, 0.0, 1.0)) : 0.f;
}

double ArcTable::Nearest(const std::vector<Vec3>& points, const Vec3& p, size_t* hint) const {
    if (points.size() < 2) return 0;
    auto segment = [&](size_t i, float& f) {
        Vec3 a = points[i], ab = points[i + 1] - a;
        float len2 = glm::dot(ab, ab);
        f = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        Vec3 d = a + ab * f - p;
        return glm::dot(d, d);
    };
    const size_t segments = points.size() - 1;
    double best = 0;
    float bestSq = -1;
    size_t bestSegment = 0;
    auto take = [&](size_t i, float sq, float f) {
        if (bestSq < 0 || sq < bestSq) {
            bestSq = sq;
            bestSegment = i;
            best = cumulative_[i] + (cumulative_[i + 1] - cumulative_[i]) * f;
        }
    };
    if (points.size() != cumulative_.size() || runs_.empty()) {
        for (size_t i = 0; i < segments; ++i) {
            float f = 0;
            const float sq = segment(i, f);
            take(i, sq, f);
        }
        if (hint) *hint = bestSegment;
        return best;
    }
    // A bound first: the nearest point of the run whose box is nearest. Runs whose boxes lie beyond it
    // cannot hold the answer; the others are searched in order, so a tie goes as in a full scan. The
    // seed run's segments are measured once and their figures reused when the scan reaches it.
    const size_t seed = hint && *hint < segments ? *hint / kRun : NearestRun(p);  // size_t(-1): none
    const size_t seedFirst = seed * kRun, seedLast = std::min(seedFirst + kRun, segments);
    float seedSq[kRun], seedF[kRun];
    float bound = -1;
    for (size_t i = seedFirst; i < seedLast; ++i) {
        const float sq = segment(i, seedF[i - seedFirst]);
        seedSq[i - seedFirst] = sq;
        if (bound < 0 || sq < bound) bound = sq;
    }
    // No segment under a box that lies beyond the bound, or no nearer than the best so far, can win.
    auto beyond = [&](const Box& b) {
        const float lb = b.DistanceSq(p);
        return lb > bound || (bestSq >= 0 && lb >= bestSq);
    };
    for (size_t run = 0; run < runs_.size(); ++run) {
        if (run % kGroup == 0 && beyond(groups_[run / kGroup])) {
            run += kGroup - 1;
            continue;
        }
        if (beyond(runs_[run])) continue;
        const size_t first = run * kRun, last = std::min(first + kRun, segments);
        if (run == seed) {
            for (size_t i = first; i < last; ++i) take(i, seedSq[i - first], seedF[i - first]);
            continue;
        }
        for (size_t i = first; i < last; ++i) {
            float f = 0;
            const float sq = segment(i, f);
            take(i, sq, f);
        }
    }
    if (hint) *hint = bestSegment;
    return best;
}

}  // namespace engine
