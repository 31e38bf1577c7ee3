/*
 * Finds the ground height under a point with a uniform grid. Build keeps the usable boxes, picks a
 * cell size from them and lists every box in each cell it overlaps, packed into one array with a
 * start offset per cell. GroundBelow then checks the boxes of a single cell. Both sides use CellX
 * and CellZ, so they round the same way, and after a build without usable boxes lookups return
 * empty.
 */
#include "engine/render/ShadowGrid.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kMaxCells = 4096;  // bounds the grid's size whatever the spread of the grounds
}

// The clamp puts the far edge into the last cell: with x0_ 0, cells of 10 and 3 columns, x = 30
// gives 3 and becomes 2. Needs at least one column.
int ShadowGrid::CellX(float x) const {
    return std::clamp(int(std::floor((x - x0_) / cell_)), 0, cols_ - 1);
}

int ShadowGrid::CellZ(float z) const {
    return std::clamp(int(std::floor((z - z0_) / cell_)), 0, rows_ - 1);
}

void ShadowGrid::Build(const std::vector<Bounds>& grounds) {
    boxes_.clear();
    extents_.clear();
    for (const Bounds& g : grounds) {
        // One infinite or NaN term makes the whole sum non-finite, so a single test covers all
        // five values that are kept.
        if (!g.valid || !std::isfinite(g.min.x + g.min.z + g.max.x + g.max.z + g.max.y)) continue;
        boxes_.push_back({g.min.x, g.min.z, g.max.x, g.max.z, g.max.y});
        extents_.push_back(std::max(g.max.x - g.min.x, g.max.z - g.min.z));
    }
    cols_ = rows_ = 0;
    if (boxes_.empty()) return;
    x0_ = z0_ = 1e30f;
    x1_ = z1_ = -1e30f;
    for (const Box& b : boxes_) {
        x0_ = std::min(x0_, b.minX);
        z0_ = std::min(z0_, b.minZ);
        x1_ = std::max(x1_, b.maxX);
        z1_ = std::max(z1_, b.maxZ);
    }
    // Cells about the size of a typical ground piece, but never more than kMaxCells of them.
    auto mid = extents_.begin() + std::ptrdiff_t(extents_.size() / 2);
    // Puts the median extent at `mid` without a full sort: for 1, 2 and 50 it is 2, so one huge
    // ground does not stretch the cells.
    std::nth_element(extents_.begin(), mid, extents_.end());
    float w = x1_ - x0_, d = z1_ - z0_;
    // The largest term wins. A 640 by 640 area with a median of 2 gets cells of sqrt(409600 /
    // 4096) = 10, so 64 by 64 of them. The w and d terms limit long thin strips, where the area is
    // near zero, and 1e-3 prevents a division by zero.
    cell_ = std::max({*mid, std::sqrt(w * d / kMaxCells), w / kMaxCells, d / kMaxCells, 1e-3f});
    cols_ = std::max(1, int(std::ceil(w / cell_)));
    rows_ = std::max(1, int(std::ceil(d / cell_)));

    // Two passes: count the entries of each cell, then place them (a compact list per cell).
    cellStart_.assign(size_t(cols_) * size_t(rows_) + 1, 0);
    for (const Box& b : boxes_)
        for (int z = CellZ(b.minZ), z1 = CellZ(b.maxZ); z <= z1; ++z)
            for (int x = CellX(b.minX), x1 = CellX(b.maxX); x <= x1; ++x)
                ++cellStart_[size_t(z * cols_ + x) + 1];
    // Turns counts into offsets: cells with 2, 0 and 1 entries are stored as 0 2 0 1 and become 0
    // 2 2 3.
    for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
    entries_.resize(cellStart_.back());
    for (uint32_t i = 0; i < boxes_.size(); ++i) {
        const Box& b = boxes_[i];
        for (int z = CellZ(b.minZ), z1 = CellZ(b.maxZ); z <= z1; ++z)
            for (int x = CellX(b.minX), x1 = CellX(b.maxX); x <= x1; ++x) {
                size_t c = size_t(z * cols_ + x);
                // cellStart_[c] runs ahead as entries are placed; shifted back below.
                entries_[cellStart_[c]++] = i;
            }
    }
    // In that example placing has left 2 2 3 3, and the shift restores 0 2 2 3. It runs from the
    // end so that each value is read before it is overwritten.
    for (size_t i = cellStart_.size() - 1; i > 0; --i) cellStart_[i] = cellStart_[i - 1];
    cellStart_[0] = 0;
}

std::optional<float> ShadowGrid::GroundBelow(float x, float z, float highest) const {
    // Written as a negated range test so that a NaN coordinate is turned away too. Points outside
    // must stop here, because the clamp would move them into an edge cell.
    if (cols_ == 0 || !(x >= x0_ && x <= x1_ && z >= z0_ && z <= z1_)) return std::nullopt;
    size_t c = size_t(CellZ(z) * cols_ + CellX(x));
    std::optional<float> best;
    for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
        const Box& b = boxes_[entries_[k]];
        // Sharing a cell does not mean covering the point, so the rectangle is tested again. With
        // `highest` 3 and tops of 1, 2.5 and 4, the result is 2.5.
        if (x >= b.minX && x <= b.maxX && z >= b.minZ && z <= b.maxZ && b.top <= highest &&
            (!best || b.top > *best))
            best = b.top;
    }
    return best;
}

std::optional<float> ShadowGrid::GroundBelowBrute(const std::vector<Bounds>& grounds, float x, float z,
                                                  float highest) {
    std::optional<float> best;
    for (const Bounds& g : grounds)
        if (g.valid && x >= g.min.x && x <= g.max.x && z >= g.min.z && z <= g.max.z && g.max.y <= highest &&
            (!best || g.max.y > *best))
            best = g.max.y;
    return best;
}

}  // namespace engine
