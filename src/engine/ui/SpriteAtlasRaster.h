#pragma once
// Rasterising the atlas's SVG documents with librsvg/cairo, bounded in size and time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::atlas {

struct Raster {
    std::string error;  // empty when drawn
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
};

// Draws each document at `scale` pixels per SVG unit. A document that does not parse, whose size is
// not 1 to `maxSide` pixels a side, whose size `accept` refuses (it returns the reason, or an empty
// string to go on; called in order), or whose drawing takes longer than `seconds` or fails gets an
// error instead. Drawing runs in a child process that is stopped when a picture overruns: a small
// document (a large blur, references nested in references) can take far longer than any picture
// should, and librsvg cannot be interrupted.
std::vector<Raster> RasteriseAll(const std::vector<const std::string*>& docs, float scale, int maxSide,
                                 double seconds, const std::function<std::string(int w, int h)>& accept);
// The sizes RasteriseAll would give (or its errors before drawing), without drawing: no pixels.
std::vector<Raster> MeasureAll(const std::vector<const std::string*>& docs, float scale, int maxSide,
                               const std::function<std::string(int w, int h)>& accept);

}  // namespace engine::atlas
