/*
 * Turns a list of points into a path that is sampled by distance. The constructor cleans the
 * points, gives each a unit tangent and then builds the arc table from the same list, so points,
 * tangents and table share their indices. Evaluate maps a distance into the path, has the table
 * find the segment and blends its two ends.
 */
#include "engine/path/DistancePath.h"

#include <algorithm>
#include <cmath>

namespace engine {

DistancePath::DistancePath(std::vector<Vec3> points, bool closed) {
    // Near-duplicates are dropped so that dir never normalises a zero-length step.
    for (const Vec3& p : points)
        if (points_.empty() || glm::length(p - points_.back()) > 1e-6f) points_.push_back(p);
    if (closed && points_.size() > 2 && glm::length(points_.front() - points_.back()) > 1e-6f)
        points_.push_back(points_.front());
    // A loop needs three distinct points plus the repeated first one.
    closed = closed && points_.size() > 3;
    size_t n = points_.size();
    tangents_.assign(n, kForward);
    auto dir = [&](size_t a, size_t b) { return glm::normalize(points_[b] - points_[a]); };
    for (size_t i = 0; i < n && n > 1; ++i) {
        Vec3 t;
        if (i == 0 || i == n - 1) {
            Vec3 first = dir(0, 1), last = dir(n - 2, n - 1);
            // Both ends of a loop get the same tangent, so the heading does not jump at the seam.
            t = closed ? first + last : (i == 0 ? first : last);
        } else {
            t = dir(i - 1, i) + dir(i, i + 1);
        }
        // Where the path doubles back the two directions cancel, and the incoming one is used.
        tangents_[i] = glm::length(t) > 1e-6f ? glm::normalize(t) : dir(i == 0 ? 0 : i - 1, i == 0 ? 1 : i);
    }
    table_.Build(points_);
}

DistancePath DistancePath::FromSpline(const Spline& spline, double spacing) {
    std::vector<Vec3> pts;
    double length = spline.Length();
    // Rounded up, so samples lie no farther apart than the spacing: length 10 at spacing 3 gives 4
    // steps of 2.5.
    int count = std::max(1, int(std::ceil(length / std::max(spacing, 1e-3))));
    for (int i = 0; i <= count; ++i) pts.push_back(spline.PointAt(length * i / count));
    return DistancePath(std::move(pts), spline.Closed());
}

PathSample DistancePath::Evaluate(double distance, End end) const {
    PathSample out;
    if (points_.empty()) return out;
    double length = Length();
    if (length > 0 && end != End::Stop) {
        double period = end == End::Loop ? length : 2 * length;
        distance = std::fmod(distance, period);
        if (distance < 0) distance += period;
        // Folds the way back: with length 10, distance 13 becomes 7, and -3 becomes 17, then 3.
        // Loop stays below length and is not folded.
        if (distance > length) distance = period - distance;
    }
    size_t i;
    float f;
    table_.Locate(distance, i, f);
    if (points_.size() < 2) {
        out.position = points_[0];
        return out;
    }
    out.position = points_[i] + (points_[i + 1] - points_[i]) * f;
    Vec3 t = tangents_[i] * (1 - f) + tangents_[i + 1] * f;
    out.tangent = glm::length(t) > 1e-6f ? glm::normalize(t) : glm::normalize(points_[i + 1] - points_[i]);
    out.rotation = RotationAlong(out.tangent);
    return out;
}

}  // namespace engine
