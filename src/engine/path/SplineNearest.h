#pragma once
// Nearest points on one spline, remembered by the exact position asked about: a caller that asks
// every frame about many points, most of which have not moved (balls at rest on a curved road), pays
// for the search only where a point moved, and a point that moved a little is searched from where the
// last search ended. Every answer is the one Spline::Project and Spline::Evaluate give.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/path/Spline.h"

namespace engine {

class SplineNearest {
  public:
    struct Hit {
        double distance = 0;  // along the spline, Spline::Project(p)
        PathSample sample;    // Spline::Evaluate(distance)
    };

    // The spline the answers are for; another one forgets what was remembered. Held, so it cannot go
    // while answers for it are kept.
    void Use(std::shared_ptr<const Spline> spline);
    const Spline* Current() const { return spline_.get(); }
    // The nearest point to `p` (in the spline's space) and the pose there, valid until the next call.
    // Needs a spline in use.
    const Hit& Find(const Vec3& p);
    // A caller that asks about the same points in the same order each frame says where a frame starts:
    // the k-th question is then first compared with the k-th of the last frame, read in order from
    // memory that stays warm, before the table is looked at.
    void Rewind() { cursor_ = 0; }

  private:
    struct Entry {
        uint64_t generation = 0;  // 0: empty
        Vec3 p{0};
        Hit hit;
    };
    // The table's answer for `p`, searched for if it holds none.
    const Hit& Lookup(const Vec3& p);
    static constexpr size_t kEntries = 1024;  // a power of two
    std::shared_ptr<const Spline> spline_;
    std::vector<Entry> entries_;
    std::vector<Entry> sequence_;  // the questions since the last Rewind, in the order asked
    size_t cursor_ = 0;
    uint64_t generation_ = 0;
    size_t hint_ = size_t(-1);  // the sample segment of the last search
};

}  // namespace engine
