/*
 * Converts between PNG files and 8-bit RGBA pixels with libpng. ReadPng checks the signature and
 * lets DecodePng fill a texture from memory, LoadPng turns a failure into a warning and a
 * placeholder, and WritePng passes row pointers to EncodePng. An error inside libpng jumps back to
 * the setjmp of the running codec function, which frees libpng's structures and gives a reason,
 * while the callers own the file, rows and texture.
 */
#include "engine/render/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/render/TextureGen.h"

namespace engine {

namespace {
struct File {
    FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};
}  // namespace

namespace {
// Errors end in the caller's message, not on stderr.
void PngError(png_structp png, png_const_charp) {
    // libpng requires that an error handler does not return, so this must jump.
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: this function keeps only plain locals across the jump;
// everything with a destructor lives in the caller.
bool DecodePng(FILE* f, Texture& tex, std::vector<png_bytep>& rows, const char** why) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) {
        *why = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *why = "out of memory";
        return false;
    }
    // Failures in the libpng calls below resume here. png and info are not reassigned after this
    // point, so their values are still defined after the jump. The texture may be half filled by
    // then, and ReadPng discards it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = "corrupt PNG data";
        return false;
    }
    png_init_io(png, f);
    // ReadPng has already consumed the eight signature bytes; without this call libpng would
    // expect them again and reject the data.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    // Checked before Resize allocates: the largest accepted image takes 16384 * 16384 * 4 bytes, 1
    // GiB.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = "unsupported image size";
        return false;
    }
    // Everything to 8-bit RGBA.
    if (depth == 16) png_set_strip_16(png);
    // Together these steps give four bytes per pixel, which the row pointers below rely on:
    // palette and grey become RGB, and images without transparency get alpha 255.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    tex.Resize(int(w), int(h));
    rows.resize(h);
    // libpng writes straight into the texture through these pointers, so rgba must not be resized
    // until the read ends.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = tex.rgba.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// rows needs one pointer per image line, each to width * 4 readable bytes.
bool EncodePng(FILE* f, int width, int height, std::vector<png_bytep>& rows, const char** why) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) {
        *why = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *why = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *why = "write error";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

TexturePtr ReadPng(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> TexturePtr {
        if (error) *error = why;
        return nullptr;
    };
    // Read through the one checked read (regular files only, size cap), then decode from memory.
    std::string readWhy;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(path, kReadLimit, &readWhy);
    if (!bytes) return fail(readWhy.empty() ? std::string(std::strerror(ENOENT)) : readWhy);
    if (bytes->size() < 8) return fail("not a PNG file");
    // Declared after bytes so that it is destroyed first: the stream reads from that buffer and
    // must close before it is freed.
    File file;
    file.f = fmemopen(bytes->data(), bytes->size(), "rb");
    if (!file.f) return fail(std::strerror(errno));
    png_byte sig[8];
    if (std::fread(sig, 1, 8, file.f) != 8 || png_sig_cmp(sig, 0, 8) != 0) return fail("not a PNG file");
    auto tex = std::make_shared<Texture>();
    std::vector<png_bytep> rows;
    const char* why = "";
    if (!DecodePng(file.f, *tex, rows, &why)) return fail(why);
    tex->name = path;
    return tex;
}

// The failure reaches the caller only as a log line; code that must react to it uses ReadPng.
TexturePtr LoadPng(const std::string& path) {
    std::string why;
    if (auto t = ReadPng(path, &why)) return t;
    LogWarn("texture '" + path + "' not loaded (" + why + "): using the placeholder");
    auto t = texgen::Placeholder();
    t->name = path;
    return t;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Tested before opening, because mode wb would already have emptied an existing file.
    if (width <= 0 || height <= 0 || !rgba) return fail("empty image");
    File file;
    file.f = std::fopen(path.c_str(), "wb");
    if (!file.f) return fail(std::strerror(errno));
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // Rows are tightly packed: at width 100, row 2 starts at byte 800. The cast is needed because
    // libpng's row pointers are not const.
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4);
    const char* why = "";
    if (!EncodePng(file.f, width, height, rows, &why)) return fail(why);
    // File's destructor ignores the result of fclose, so buffered data is flushed here, where a
    // full disk can still be reported.
    if (std::fflush(file.f) != 0) return fail(std::strerror(errno));
    return true;
}

}  // namespace engine
