#pragma once
// PNG files to and from engine textures (libpng).
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// Reads a PNG file into RGBA8. Null with a reason in `*error` when the file is missing or not a PNG.
TexturePtr ReadPng(const std::string& path, std::string* error = nullptr);
// Reads a PNG file; a missing or broken file gives the placeholder texture and one log line.
TexturePtr LoadPng(const std::string& path);
// Writes RGBA8 rows (top to bottom). False with a reason in `*error` on failure.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba,
              std::string* error = nullptr);

}  // namespace engine
