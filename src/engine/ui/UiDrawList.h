#pragma once
// What the UI toolkit hands the renderer each frame: textured, tinted quads in screen pixels
// (origin top-left, y down), in drawing order, each with an optional clip rectangle.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct UiQuad {
    Vec2 corners[4];  // top-left, top-right, bottom-right, bottom-left, screen pixels
    Vec2 uv[4];       // matching texture coordinates (0..1, v down)
    Color color;      // multiplies the texture
    TexturePtr texture;  // null: plain colour
    bool clipped = false;
    UiRect clip;
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    void Clear() { quads.clear(); }
};

}  // namespace engine
