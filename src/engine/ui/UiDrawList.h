#pragma once
// What the UI toolkit hands the renderer each frame: textured, tinted quads in screen pixels
// (origin top-left, y down), in drawing order, each with an optional clip rectangle.
// A quad is drawn as the triangles (0, 1, 2) and (0, 2, 3); its corners may form any convex shape
// (rotated rects, radial-fill wedges with two equal corners). Textures hold straight (not
// premultiplied) alpha: blend with SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct UiQuad {
    Vec2 corners[4];     // top-left, top-right, bottom-right, bottom-left, screen pixels
    Vec2 uv[4];          // matching texture coordinates (0..1, v down)
    Color color;         // multiplies the texture
    TexturePtr texture;  // null: plain colour
    bool clipped = false;
    UiRect clip;
    // 0: an overlay drawn over everything. Otherwise the quad belongs to a canvas laid in front of
    // the camera at this view distance: 3D geometry nearer than that may cover it.
    float planeDistance = 0;
};

class UiModel;

// A 3D figure shown in the UI (UiModel): drawn after quads[0 .. quad) and before the rest.
struct UiModelDraw {
    size_t quad = 0;
    const UiModel* model = nullptr;  // valid for the frame the list was built in
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    std::vector<UiModelDraw> models;  // in drawing order
    int screenWidth = 0;              // the pixel size the quads were laid out for
    int screenHeight = 0;
    void Clear() {
        quads.clear();
        models.clear();
    }
};

}  // namespace engine
