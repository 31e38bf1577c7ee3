#pragma once
// Where blob shadows land: the highest top of a ground box under a point, among the boxes whose top is
// not above it. A uniform grid on x-z, rebuilt each frame from the grounds' boxes, makes each lookup a
// pass over the few boxes of one cell instead of over every ground.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/Bounds.h"

namespace engine {

class ShadowGrid {
  public:
    // Takes the grounds' boxes (invalid ones are left out); storage is reused from one build to the next.
    void Build(const std::vector<Bounds>& grounds);
    // The highest `max.y` among the grounds whose x-z rectangle (edges included) holds (x, z) and whose
    // top is at most `highest`; empty when there is none.
    std::optional<float> GroundBelow(float x, float z, float highest) const;
    // The same answer by testing every box: the reference the grid must agree with.
    static std::optional<float> GroundBelowBrute(const std::vector<Bounds>& grounds, float x, float z,
                                                 float highest);

    int Columns() const { return cols_; }
    int Rows() const { return rows_; }

  private:
    struct Box {
        float minX, minZ, maxX, maxZ, top;
    };
    int CellX(float x) const;
    int CellZ(float z) const;

    std::vector<Box> boxes_;
    std::vector<uint32_t> cellStart_;  // per cell, the first of its entries; one extra at the end
    std::vector<uint32_t> entries_;    // box indices, cell by cell
    std::vector<float> extents_;       // scratch for choosing the cell size
    float x0_ = 0, z0_ = 0, x1_ = 0, z1_ = 0, cell_ = 1;
    int cols_ = 0, rows_ = 0;
};

}  // namespace engine
