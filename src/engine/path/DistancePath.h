#pragma once
// A path through a list of points, queried by travelled distance: straight between the points, with
// the facing blended between neighbouring segments so a rider turns smoothly at each corner.
#include <vector>

#include "engine/core/Math.h"
#include "engine/path/ArcTable.h"
#include "engine/path/Spline.h"

namespace engine {

class DistancePath {
  public:
    // What a distance past either end means.
    enum class End {
        Stop,     // held at the end
        Loop,     // wrapped round to the start
        Reverse,  // back along the path
    };

    DistancePath() = default;
    explicit DistancePath(std::vector<Vec3> points, bool closed = false);
    // Points every `spacing` units along a spline (its ends included).
    static DistancePath FromSpline(const Spline& spline, double spacing);

    const std::vector<Vec3>& Points() const { return points_; }
    double Length() const { return table_.Length(); }
    PathSample Evaluate(double distance, End end = End::Stop) const;
    Vec3 PointAt(double distance, End end = End::Stop) const { return Evaluate(distance, end).position; }
    Quat RotationAt(double distance, End end = End::Stop) const { return Evaluate(distance, end).rotation; }
    double Project(const Vec3& p) const { return table_.Nearest(points_, p); }

  private:
    std::vector<Vec3> points_;
    std::vector<Vec3> tangents_;  // per point: the mean of the segments meeting there
    ArcTable table_;
};

}  // namespace engine
