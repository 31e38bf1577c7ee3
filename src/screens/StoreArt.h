#pragma once
// The pictures of the store items, drawn at start from the game's own models and materials: the
// sweeper in each skin, colour and animal decoration, each hero figure, a view down the road of each
// theme, and the balls in each ball skin. A small software renderer (depth-tested triangles, flat
// light, an ink outline) draws the models' meshes into pictures that the UI atlas packs beside its
// SVG art, under the names ItemSprite gives.
#include <map>
#include <string>

#include "engine/ui/Sprite.h"

namespace storeart {

// Side of one item picture, pixels.
constexpr int PictureSize = 168;

// The atlas name of store item `id`'s picture.
std::string ItemSprite(int id);

// The default atlas's picture of store item `id` for screens outside the store: the drawn one; where
// the atlas lacks it, the SVG picture `fallback` if the atlas has that (logged once per item), else
// the placeholder (logged once by the atlas).
engine::SpritePtr ItemPicture(int id, const std::string& fallback = {});

// The atlas name of the drawn picture of VIP item `id` (the sweeper models 0-8, the themes 18-21);
// the level sets and trails are SVG pictures of the VIP screen's own.
std::string VipSprite(int id);

// Every store item's picture (ids 0 to 53) and the VIP pictures above, by atlas name. Items the game has no
// model for (the hero slots past the six figures) draw as a dark silhouette of the generic figure.
std::map<std::string, engine::RgbaPicture> Render(int size = PictureSize);

// Registers Render as the game atlas's drawn pictures.
void Install();

}  // namespace storeart
