#pragma once
// Cumulative lengths along a polyline: the shared core of the distance-sampled paths and splines.
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class ArcTable {
  public:
    // Lengths along `points` (at least one point for a meaningful table).
    void Build(const std::vector<Vec3>& points);
    double Length() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
    // The segment holding `distance` (clamped to the table) and how far into it, 0..1.
    void Locate(double distance, size_t& segment, float& fraction) const;
    // Distance along the polyline of its point nearest to `p` (the first nearest segment wins a tie);
    // `points` are the ones the table was built from. With a `hint`, the search starts at the run of
    // segments holding that segment (the nearest one of a point close by, as the last call left it)
    // and leaves the segment of its answer there: the answer is the same, found sooner.
    double Nearest(const std::vector<Vec3>& points, const Vec3& p, size_t* hint = nullptr) const;
    size_t Size() const { return cumulative_.size(); }

  private:
    // Segments are searched in runs of kRun, runs in groups of kGroup; a run or group whose box lies
    // farther than the best point found so far is passed over (the answer stays the one a scan of
    // every segment gives).
    static constexpr size_t kRun = 16;
    static constexpr size_t kGroup = 16;
    struct Box {
        Vec3 min, max;
        float DistanceSq(const Vec3& p) const;
    };
    // The run to search first for `p`: the one whose box is nearest (the first of equals).
    size_t NearestRun(const Vec3& p) const;
    std::vector<double> cumulative_;
    std::vector<Box> runs_;    // box of the points of each run of segments, widened a little
    std::vector<Box> groups_;  // box of the run boxes of each group
};

}  // namespace engine
