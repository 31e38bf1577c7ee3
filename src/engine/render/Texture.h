#pragma once
// A texture as plain data: RGBA8 pixels in CPU memory. The renderer uploads it when `version` changes;
// simulation code and headless runs never touch the GPU.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
    bool repeat = true;         // wrap mode: repeat, else clamp to edge
    bool smooth = true;         // linear filtering with mipmaps, else nearest
    uint64_t version = 1;       // bump after changing pixels
    // Set while the pixels are not made yet (a picture atlas in a run that may never draw one): its
    // size and flags are already right, and EnsurePixels makes the pixels on first use.
    std::function<void(Texture&)> drawPixels;

    // Makes pending pixels; what reads `rgba` calls it first.
    void EnsurePixels() {
        if (!drawPixels) return;
        auto draw = std::move(drawPixels);
        drawPixels = nullptr;
        draw(*this);
    }

    void Resize(int w, int h) {
        width = w;
        height = h;
        rgba.assign(size_t(w) * size_t(h) * 4, 0);
        ++version;
    }
    uint8_t* Pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
