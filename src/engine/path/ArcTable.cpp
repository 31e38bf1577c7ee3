#include "engine/path/ArcTable.h"

#include <algorithm>

namespace engine {

void ArcTable::Build(const std::vector<Vec3>& points) {
    cumulative_.assign(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + double(glm::length(points[i] - points[i - 1]));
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
    double best = 0;
    float bestSq = -1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Vec3 a = points[i], ab = points[i + 1] - a;
        float len2 = glm::dot(ab, ab);
        float f = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        Vec3 d = a + ab * f - p;
        float sq = glm::dot(d, d);
        if (bestSq < 0 || sq < bestSq) {
            bestSq = sq;
            best = cumulative_[i] + (cumulative_[i + 1] - cumulative_[i]) * f;
        }
    }
    return best;
}

}  // namespace engine
