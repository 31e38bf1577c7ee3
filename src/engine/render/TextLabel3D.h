#pragma once
// Text standing in the 3D scene (gate counters, captions over the road), drawn as a textured quad.
// The quad lies in the object's XY plane and faces -z (a camera behind it, looking along +z, reads it),
// or turns to the camera when `billboard` is set.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/text/Text.h"

namespace engine {

class TextLabel3D : public Renderer {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<TextLabel3D>(); }
    std::string text;
    Color color{1, 1, 1, 1};
    float size = 1.f;        // world height of the font's em square
    TextStyle style;         // font, outline, alignment; its size is the rasterising size in pixels
    Vec2 pivot{0.5f, 0.5f};  // point of the text at the object's origin (0,0 top left .. 1,1 bottom right)
    bool billboard = false;

    TextLabel3D() : Renderer(Kind::Text) { style.size = 96; }
    TextLabel3D(const TextLabel3D& o);

    // The text's picture (rasterised once per text and style), null for an empty text.
    TexturePtr Picture() const;
    // Width and height of the quad in world units.
    Vec2 WorldSize() const;
    Bounds WorldBounds() const override;

    const char* TypeName() const override { return "TextLabel3D"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<TextLabel3D>(*this); }

  private:
    TextStyle RasterStyle() const;
    // The text's size in pixels is measured again only when the text, style or colour changed.
    mutable std::string measuredText_;
    mutable TextStyle measuredStyle_;  // `style` as it was measured
    mutable Color measuredColor_;
    mutable TextMetrics metrics_;
    mutable bool measured_ = false;
    // The last world box with what it was made from, so a still label is not transformed every frame.
    struct BoundsCache {
        bool valid = false;
        uint64_t version = 0;
        Vec2 size{0}, pivot{0};
        bool billboard = false;
        Bounds world;
    };
    mutable BoundsCache boundsCache_;
};

}  // namespace engine
