#pragma once
// Textures made in code: patterns for roads and skins, the ocean, emoji faces and the renderer's own
// soft shapes. Every function returns a new texture the caller may change.
#include <functional>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine::texgen {

TexturePtr Solid(Color c, int size = 4);
// `count` pairs of bands, a then b, across the texture (vertical bands unless `horizontal`).
TexturePtr Stripes(Color a, Color b, int count = 8, bool horizontal = false, int size = 256);
TexturePtr Checker(Color a, Color b, int cells = 8, int size = 256);
// Tileable rolling waves between a deep and a light colour.
TexturePtr OceanWaves(Color deep, Color light, int size = 256);
// Emoji faces (1-based number; numbers beyond the set repeat it) laid out for meshgen::Sphere:
// the face looks along the sphere's +x.
TexturePtr EmojiFace(int number, int width = 256, int height = 128);
constexpr int kEmojiFaceCount = 8;
// Magenta and black checks: what a missing picture looks like.
TexturePtr Placeholder(int size = 64);
// White disc with a soft edge (alpha falls off towards the rim): shadows and glows.
TexturePtr SoftDisc(int size = 64, float hardness = 0.f);
// White four-point twinkle with a soft glow.
TexturePtr Twinkle(int size = 64);

// A texture of `w` x `h` pixels that `make` makes when its pixels are first needed
// (Texture::EnsurePixels), for a run that may never draw it; its name and flags come with the pixels.
TexturePtr WhenDrawn(int w, int h, std::function<TexturePtr()> make);

}  // namespace engine::texgen
