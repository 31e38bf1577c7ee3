#include "engine/path/ArcTable.h"

#include <algorithm>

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
}

void ArcTable::Locate(double distance, size_t& segment, float& fraction) const {
    segment = 0;
    fraction = 0;
    if (cumulative_.size() < 2) return;
    if (distance <= 0) return;
    if (distance >= Length()) {
        segment = cumulative_.size() - 2;
        fraction = 1;
        return;
    }
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    segment = size_t(it - cumulative_.begin()) - 1;
    double span = cumulative_[segment + 1] - cumulative_[segment];
    fraction = span > 0 ? float((distance - cumulative_[segment]) / span) : 0.f;
}

double ArcTable::Nearest(const std::vector<Vec3>& points, const Vec3& p) const {
    if (points.size() < 2) return 0;
    auto segment = [&](size_t i, float& f) {
        Vec3 a = points[i], ab = points[i + 1] - a;
        float len2 = glm::dot(ab, ab);
        f = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        Vec3 d = a + ab * f - p;
        return glm::dot(d, d);
    };
    const bool boxed = points.size() == cumulative_.size() && !runs_.empty();
    auto boxSq = [&](size_t run) {
        const Vec3 out = p - glm::clamp(p, runs_[run].min, runs_[run].max);
        return glm::dot(out, out);
    };
    // A bound first: the nearest point of the run whose box is nearest. Runs whose boxes lie beyond it
    // cannot hold the answer; the others are searched in order, so a tie goes as in a full scan.
    float bound = -1;
    if (boxed) {
        size_t seed = 0;
        for (size_t r = 1; r < runs_.size(); ++r)
            if (boxSq(r) < boxSq(seed)) seed = r;
        float f = 0;
        for (size_t i = seed * kRun; i < std::min((seed + 1) * kRun, points.size() - 1); ++i) {
            const float sq = segment(i, f);
            if (bound < 0 || sq < bound) bound = sq;
        }
    }
    double best = 0;
    float bestSq = -1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (boxed && i % kRun == 0) {
            const float lb = boxSq(i / kRun);
            if (lb > bound || (bestSq >= 0 && lb >= bestSq)) {  // no segment of this run comes nearer
                i += kRun - 1;
                continue;
            }
        }
        float f = 0;
        const float sq = segment(i, f);
        if (bestSq < 0 || sq < bestSq) {
            bestSq = sq;
            best = cumulative_[i] + (cumulative_[i + 1] - cumulative_[i]) * f;
        }
    }
    return best;
}

}  // namespace engine
