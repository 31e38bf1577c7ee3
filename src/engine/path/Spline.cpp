/*
 * Turns a list of control points into a smooth curve that can be asked for a pose by travelled
 * distance. The constructor does the heavy work in a fixed order: it cleans the points, works out
 * each segment's knots, samples the curve and builds the arc-length table from those samples.
 * Evaluate then goes from distance to a sample interval, from there to a curve parameter, and from
 * that to a point on the curve itself. The samples and their parameters are parallel arrays, so an
 * index found by the table is valid in both.
 */
#include "engine/path/Spline.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quat RotationAlong(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 right = glm::cross(up, f);
    // With `forward` parallel to `up` the cross product vanishes, so another axis stands in: for a
    // forward of (0, 1, 0), |f.y| is 1 and kForward is used.
    if (glm::length(right) < 1e-5f)
        right = glm::cross(std::abs(f.y) > 0.5f ? kForward : kUp, f);  // straight up/down
    if (glm::length(right) < 1e-5f) right = kRight;
    right = glm::normalize(right);
    Vec3 u = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

Spline::Spline(std::vector<Vec3> points, Kind kind, bool closed, int samplesPerSegment)
    : kind_(kind), closed_(closed) {
    // Repeated points would make a zero-length span; drop them.
    for (const Vec3& p : points)
        if (points_.empty() || glm::length(p - points_.back()) > 1e-5f) points_.push_back(p);
    // Wrapping already joins the last point to the first, so a repeated start goes: A, B, C, A
    // becomes three points and three segments.
    if (closed_ && points_.size() > 2 && glm::length(points_.front() - points_.back()) <= 1e-5f)
        points_.pop_back();
    // Fewer than three distinct points cannot enclose a loop, so Closed() then returns false even
    // if true was asked for. This must be settled before Segments() and Control() are used below.
    if (points_.size() < 3) closed_ = false;

    size_t segments = Segments();
    const float alpha = kind_ == Kind::Centripetal ? 0.5f : kind_ == Kind::Chordal ? 1.f : 0.f;
    // Knot step between two points: for points 4 apart it is 2 for Centripetal, 4 for Chordal and
    // 1 for Uniform. The floor keeps the knots strictly increasing, so SegmentPoint never divides
    // by zero.
    auto knot = [alpha](const Vec3& a, const Vec3& b) {
        return std::max(std::pow(glm::length(b - a), alpha), 1e-4f);
    };
    for (size_t s = 0; s < segments; ++s) {
        const long i = long(s);
        Piece k{Control(i - 1), Control(i), Control(i + 1), Control(i + 2), 0, 0, 0};
        k.t1 = 0 + knot(k.p0, k.p1);
        k.t2 = k.t1 + knot(k.p1, k.p2);
        k.t3 = k.t2 + knot(k.p2, k.p3);
        pieces_.push_back(k);
    }
    int n = std::max(samplesPerSegment, 1);
    samples_.clear();
    sampleParams_.clear();
    if (points_.size() == 1) {
        samples_.push_back(points_[0]);
        sampleParams_.push_back(0);
    }
    // Later segments skip k = 0, which is the end of the segment before. Three segments of 32
    // steps give 33 + 32 + 32 = 97 samples.
    for (size_t s = 0; s < segments; ++s)
        for (int k = (s == 0 ? 0 : 1); k <= n; ++k) {
            float u = float(k) / n;
            samples_.push_back(SegmentPoint(s, u));
            sampleParams_.push_back(double(s) + u);
        }
    table_.Build(samples_);
}

size_t Spline::Segments() const {
    if (points_.size() < 2) return 0;
    return closed_ ? points_.size() : points_.size() - 1;
}

Vec3 Spline::Control(long i) const {
    long n = long(points_.size());
    // The remainder of a negative number is negative in C++, hence the second step: with four
    // points, -1 gives -1, then 3, the last point.
    if (closed_) return points_[size_t(((i % n) + n) % n)];
    if (i < 0)
        return 2.f * points_[0] - points_[1];  // mirrored so the curve starts heading at the next point
    if (i >= n) return 2.f * points_[size_t(n - 1)] - points_[size_t(n - 2)];
    return points_[size_t(i)];
}

Vec3 Spline::SegmentPoint(size_t segment, float u) const {
    // Barry-Goldman pyramid over knots spaced by distance^alpha.
    const Piece& k = pieces_[segment];
    const Vec3 &p0 = k.p0, &p1 = k.p1, &p2 = k.p2, &p3 = k.p3;
    const float t0 = 0, t1 = k.t1, t2 = k.t2, t3 = k.t3;
    // Maps u from 0..1 onto the middle span, so u = 0 gives p1 and u = 1 gives p2; p0 and p3 only
    // shape the curve between them.
    float t = t1 + (t2 - t1) * u;
    Vec3 a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0);
    Vec3 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
    Vec3 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
    Vec3 b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0);
    Vec3 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
    return ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
}

Vec3 Spline::PointAtParam(double t) const {
    size_t segments = Segments();
    if (segments == 0) return points_.empty() ? Vec3(0) : points_[0];
    t = std::clamp(t, 0.0, double(segments));
    // The very end belongs to the last segment: with three segments, t = 3 becomes segment 2 at u
    // = 1.
    size_t s = std::min(size_t(t), segments - 1);
    return SegmentPoint(s, float(t - double(s)));
}

PathSample Spline::Evaluate(double distance) const {
    PathSample out;
    if (samples_.empty()) return out;
    double length = Length();
    if (closed_ && length > 0) {
        // fmod keeps the sign, so on a loop of length 100 a distance of -30 stays -30 and is then
        // lifted to 70.
        distance = std::fmod(distance, length);
        if (distance < 0) distance += length;
    }
    size_t i;
    float f;
    table_.Locate(distance, i, f);
    // A single sample has no interval, so this returns before i + 1 is read and keeps the default
    // tangent and rotation.
    if (samples_.size() < 2) {
        out.position = samples_[0];
        return out;
    }
    // The parameter is interpolated, not the position, so the point lies on the curve and not on
    // the chord between two samples.
    double param = sampleParams_[i] + (sampleParams_[i + 1] - sampleParams_[i]) * f;
    out.position = PointAtParam(param);
    // Direction from a short chord around the point, inside the spline's range.
    double h = 1e-3;
    double lo = std::max(0.0, param - h), hi = std::min(double(Segments()), param + h);
    Vec3 d = PointAtParam(hi) - PointAtParam(lo);
    if (glm::length(d) < 1e-7f) d = samples_[i + 1] - samples_[i];
    out.tangent = glm::length(d) > 0 ? glm::normalize(d) : kForward;
    out.rotation = RotationAlong(out.tangent);
    return out;
}

double Spline::Project(const Vec3& p, size_t* hint) const {
    return table_.Nearest(samples_, p, hint);
}

}  // namespace engine
