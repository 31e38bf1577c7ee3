#include "engine/path/SplineNearest.h"

#include <cstring>

namespace engine {

void SplineNearest::Use(std::shared_ptr<const Spline> spline) {
    if (spline == spline_) return;
    spline_ = std::move(spline);
    ++generation_;  // every kept entry is now stale
    hint_ = size_t(-1);
}

const SplineNearest::Hit& SplineNearest::Find(const Vec3& p) {
    if (cursor_ < sequence_.size()) {
        Entry& s = sequence_[cursor_];
        if (s.generation == generation_ && std::memcmp(&s.p, &p, sizeof p) == 0) {
            ++cursor_;
            return s.hit;
        }
    }
    const Hit& hit = Lookup(p);
    if (cursor_ >= kEntries) return hit;  // a caller that never rewinds keeps to the table
    if (cursor_ == sequence_.size()) sequence_.emplace_back();
    sequence_[cursor_++] = {generation_, p, hit};
    return hit;
}

const SplineNearest::Hit& SplineNearest::Lookup(const Vec3& p) {
    if (entries_.empty()) entries_.resize(kEntries);
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    // The bits of the position pick the slot; an equal position (to the bit) is the same question.
    uint64_t h = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                 (uint64_t(bits[2]) * 0x165667B19E3779F9ull);
    Entry& e = entries_[size_t(h >> 32) & (kEntries - 1)];
    if (e.generation == generation_ && std::memcmp(&e.p, &p, sizeof p) == 0) return e.hit;
    e.generation = generation_;
    e.p = p;
    e.hit.distance = spline_->Project(p, &hint_);
    e.hit.sample = spline_->Evaluate(e.hit.distance);
    return e.hit;
}

}  // namespace engine
