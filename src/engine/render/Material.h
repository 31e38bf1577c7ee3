#pragma once
// A material as plain data, shared by reference: every renderer holding the same Material shows a change
// of its colour or texture at once. The renderer reads it every frame; nothing needs to be marked dirty.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct Material {
    std::string name;
    Color color{1, 1, 1, 1};     // multiplies the texture; alpha below 1 draws blended (fades)
    TexturePtr mainTexture;      // null: plain colour
    Vec2 textureScale{1, 1};     // tiling
    Vec2 textureOffset{0, 0};    // scrolling (in texture repeats)
    bool transparent = false;    // blend even at full alpha (soft-edged textures)
    bool unlit = false;          // ignore lights and ambient (sky, glow)
    bool fog = true;             // take part in distance fog
    Color emission{0, 0, 0, 0};  // added after lighting (glows, highlights)

    Material() = default;
    explicit Material(Color c, std::string n = {}) : name(std::move(n)), color(c) {}

    // Blended rather than opaque this frame.
    bool IsBlended() const { return transparent || color.a < 0.999f; }
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(Color c, std::string name = {}) {
    return std::make_shared<Material>(c, std::move(name));
}

}  // namespace engine
