#include "engine/render/TextLabel3D.h"

#include <algorithm>

namespace engine {

TextLabel3D::TextLabel3D(const TextLabel3D& o)
    : Renderer(o),
      text(o.text),
      color(o.color),
      size(o.size),
      style(o.style),
      pivot(o.pivot),
      billboard(o.billboard) {}

TextStyle TextLabel3D::RasterStyle() const {
    // The picture carries the colour at full alpha; fades multiply alpha when drawing.
    TextStyle s = style;
    s.color = {color.r, color.g, color.b, 1};
    s.size = std::max(style.size, 4.f);
    return s;
}

TexturePtr TextLabel3D::Picture() const {
    if (text.empty()) return nullptr;
    return RasterizeText(text, RasterStyle());
}

Vec2 TextLabel3D::WorldSize() const {
    if (text.empty()) return {0, 0};
    // The raster style follows from the style and the colour alone.
    if (!measured_ || measuredText_ != text || !(measuredStyle_ == style) || measuredColor_ != color) {
        metrics_ = MeasureText(text, RasterStyle());
        measuredText_ = text;
        measuredStyle_ = style;
        measuredColor_ = color;
        measured_ = true;
    }
    float perPixel = size / std::max(style.size, 4.f);
    return {metrics_.width * perPixel, metrics_.height * perPixel};
}

Bounds TextLabel3D::WorldBounds() const {
    Vec2 ws = WorldSize();
    if (ws.x <= 0 || ws.y <= 0) return {};
    BoundsCache& c = boundsCache_;
    const uint64_t version = GetObject().TransformVersion();
    if (c.valid && c.version == version && c.size == ws && c.pivot == pivot && c.billboard == billboard)
        return c.world;
    Bounds local;
    Vec3 lo{-pivot.x * ws.x, -(1 - pivot.y) * ws.y, -0.01f};
    Vec3 hi{(1 - pivot.x) * ws.x, pivot.y * ws.y, 0.01f};
    if (billboard) {
        // Any turn towards the camera stays within the sphere around the quad.
        float r = glm::length(ws);
        lo = Vec3(-r);
        hi = Vec3(r);
    }
    local.Encapsulate(lo);
    local.Encapsulate(hi);
    c = {true, version, ws, pivot, billboard, local.Transformed(GetObject().LocalToWorld())};
    return c.world;
}

}  // namespace engine
