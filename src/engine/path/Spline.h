#pragma once
// A Catmull-Rom spline through every control point, sampled by travelled distance. Points are in the
// spline's own space (world space unless a follower says otherwise). Immutable once built, so one
// spline is shared by every follower that rides it.
#include <vector>

#include "engine/core/Math.h"
#include "engine/path/ArcTable.h"

namespace engine {

// The pose at a distance along a path: rotation faces along the path with +y as near up as it can be.
struct PathSample {
    Vec3 position{0};
    Vec3 tangent{0, 0, 1};  // unit
    Quat rotation{1, 0, 0, 0};
    Vec3 Right() const { return rotation * kRight; }
    Vec3 Up() const { return rotation * kUp; }
};

// Rotation whose +z is `forward` and whose +y leans toward `up` (identity for a zero direction).
Quat RotationAlong(const Vec3& forward, const Vec3& up = kUp);

class Spline {
  public:
    enum class Kind {
        Centripetal,  // no cusps or loops between close points (alpha 0.5)
        Uniform,      // the classic curve (alpha 0)
        Chordal,      // alpha 1
    };

    Spline() = default;
    // `samplesPerSegment` sets the arc-length table's resolution.
    explicit Spline(std::vector<Vec3> points, Kind kind = Kind::Centripetal, bool closed = false,
                    int samplesPerSegment = 32);

    const std::vector<Vec3>& Points() const { return points_; }
    Kind GetKind() const { return kind_; }
    bool Closed() const { return closed_; }
    double Length() const { return table_.Length(); }

    // Pose at `distance` from the start, clamped to the ends (wrapped when closed).
    PathSample Evaluate(double distance) const;
    Vec3 PointAt(double distance) const { return Evaluate(distance).position; }
    Quat RotationAt(double distance) const { return Evaluate(distance).rotation; }
    // Distance of the point on the spline nearest to `p`. A `hint` (a sample segment, as the last call
    // left it) starts the search near the last answer; the answer is the same with or without one.
    double Project(const Vec3& p, size_t* hint = nullptr) const;
    // Point at curve parameter `t` (0 at the first control point, 1 at the second, ...).
    Vec3 PointAtParam(double t) const;

  private:
    // A segment's four control points and its knots (the first knot is 0), worked out once.
    struct Piece {
        Vec3 p0, p1, p2, p3;
        float t1, t2, t3;
    };
    size_t Segments() const;
    Vec3 Control(long i) const;
    Vec3 SegmentPoint(size_t segment, float u) const;

    std::vector<Vec3> points_;
    Kind kind_ = Kind::Centripetal;
    bool closed_ = false;
    std::vector<Piece> pieces_;
    std::vector<Vec3> samples_;
    std::vector<double> sampleParams_;
    ArcTable table_;
};

}  // namespace engine
