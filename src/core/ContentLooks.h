#pragma once
// Named looks that content files list: colours read with a fallback, and materials by name (colour,
// named texture, texture scale, unlit, emission) added to the named assets for data files to use.
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace content {

// `node[key]` as a colour, or `fallback` when absent or malformed.
engine::Color ColorOr(const nlohmann::json& node, const char* key, engine::Color fallback);
// Adds every entry of a "materials" object as a named material.
void AddMaterials(const nlohmann::json& materials);
// A generated texture of `w` x `h`: made now, or, in a run that shows no picture, only if its pixels are
// ever needed.
engine::TexturePtr TextureWhenDrawn(int w, int h, std::function<engine::TexturePtr()> make);

}  // namespace content
