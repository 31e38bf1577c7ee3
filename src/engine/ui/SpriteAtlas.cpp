// SVG pictures rasterised with librsvg/cairo and packed into one atlas texture.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

constexpr int kPad = 2;         // pixels between sprites; the edge pixels are repeated into it
constexpr int kMaxSide = 2048;  // larger pictures are refused

struct Picture {
    std::string name;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Vec4 border{0};
    bool placeholder = false;
    int x = 0, y = 0;  // place in the atlas
};

Picture Checker(const std::string& name) {
    Picture p;
    p.name = name;
    p.w = p.h = 32;
    p.rgba.resize(32 * 32 * 4);
    p.placeholder = true;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* d = &p.rgba[size_t(y * 32 + x) * 4];
            d[0] = magenta ? 255 : 0;
            d[1] = 0;
            d[2] = magenta ? 255 : 0;
            d[3] = 255;
        }
    return p;
}

// Nine-slice insets from the root's data-slice attribute: "all" or "top right bottom left" (CSS order).
Vec4 ReadSlice(const std::string& svg, float scale) {
    static const std::regex re("data-slice\\s*=\\s*[\"']([^\"']*)[\"']");
    std::smatch m;
    if (!std::regex_search(svg, m, re)) return Vec4(0);
    std::istringstream in(m[1].str());
    std::vector<float> v;
    float f;
    while (in >> f) v.push_back(std::max(0.f, f) * scale);
    if (v.size() == 1) return Vec4(v[0]);
    if (v.size() == 4) return Vec4(v[3], v[2], v[1], v[0]);  // left, bottom, right, top
    return Vec4(0);
}

bool Rasterise(const std::string& svg, float scale, Picture& out, std::string& error) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!h) {
        error = err ? err->message : "not an SVG document";
        if (err) g_error_free(err);
        return false;
    }
    double w = 0, hgt = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) || w <= 0 || hgt <= 0) {
        // No absolute width/height: fall back to the viewBox.
        gboolean hasViewBox = FALSE;
        RsvgRectangle vb{};
        rsvg_handle_get_intrinsic_dimensions(h, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &vb);
        if (hasViewBox) {
            w = vb.width;
            hgt = vb.height;
        }
    }
    int pw = int(std::ceil(w * scale)), ph = int(std::ceil(hgt * scale));
    if (pw <= 0 || ph <= 0 || pw > kMaxSide || ph > kMaxSide) {
        g_object_unref(h);
        error = "size " + std::to_string(pw) + "x" + std::to_string(ph) + " is not usable";
        return false;
    }
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle viewport{0, 0, double(pw), double(ph)};
    bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
    if (!ok) {
        error = err ? err->message : "cannot be drawn";
        if (err) g_error_free(err);
    }
    cairo_destroy(cr);
    g_object_unref(h);
    if (ok) {
        cairo_surface_flush(surf);
        const unsigned char* data = cairo_image_surface_get_data(surf);
        int stride = cairo_image_surface_get_stride(surf);
        out.w = pw;
        out.h = ph;
        out.rgba.assign(size_t(pw) * size_t(ph) * 4, 0);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                uint32_t a = p >> 24;
                uint8_t* d = &out.rgba[(size_t(y) * size_t(pw) + size_t(x)) * 4];
                if (a == 0) continue;
                // Cairo stores premultiplied colour; the atlas holds straight alpha.
                d[0] = uint8_t(std::min<uint32_t>(255, (((p >> 16) & 0xFF) * 255 + a / 2) / a));
                d[1] = uint8_t(std::min<uint32_t>(255, (((p >> 8) & 0xFF) * 255 + a / 2) / a));
                d[2] = uint8_t(std::min<uint32_t>(255, ((p & 0xFF) * 255 + a / 2) / a));
                d[3] = uint8_t(a);
            }
        out.border = ReadSlice(svg, scale);
    }
    cairo_surface_destroy(surf);
    return ok;
}

// Shelf packing, tallest first, into a power-of-two-wide texture.
int Pack(std::vector<Picture>& pics, int& width) {
    int widest = 0;
    for (auto& p : pics) widest = std::max(widest, p.w + 2 * kPad);
    width = 256;
    while (width < widest) width *= 2;
    long area = 0;
    for (auto& p : pics) area += long(p.w + 2 * kPad) * long(p.h + 2 * kPad);
    while (long(width) * long(width) < area && width < 4096) width *= 2;
    std::vector<Picture*> order;
    for (auto& p : pics) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](Picture* a, Picture* b) { return a->h > b->h; });
    int x = 0, y = 0, shelf = 0;
    for (Picture* p : order) {
        int pw = p->w + 2 * kPad, ph = p->h + 2 * kPad;
        if (x + pw > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        p->x = x + kPad;
        p->y = y + kPad;
        x += pw;
        shelf = std::max(shelf, ph);
    }
    return y + shelf;
}

void Blit(Texture& tex, const Picture& p) {
    for (int y = -kPad; y < p.h + kPad; ++y)
        for (int x = -kPad; x < p.w + kPad; ++x) {
            int sx = std::clamp(x, 0, p.w - 1), sy = std::clamp(y, 0, p.h - 1);
            const uint8_t* s = &p.rgba[(size_t(sy) * size_t(p.w) + size_t(sx)) * 4];
            uint8_t* d = tex.Pixel(p.x + x, p.y + y);
            std::copy(s, s + 4, d);
        }
}

std::shared_ptr<SpriteAtlas>& DefaultAtlas() {
    static std::shared_ptr<SpriteAtlas> atlas;
    return atlas;
}

}  // namespace

Vec2 Sprite::Uv(Vec2 f) const {
    if (!texture || texture->width <= 0 || texture->height <= 0) return f;
    return {(rect.x + f.x * rect.w) / float(texture->width),
            (rect.y + (1 - f.y) * rect.h) / float(texture->height)};
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromSvgs(const std::map<std::string, std::string>& svgs,
                                                   float pixelsPerUnit) {
    std::vector<Picture> pics;
    std::vector<std::string> broken;
    for (const auto& [name, text] : svgs) {
        Picture p;
        p.name = name;
        std::string error;
        if (!Rasterise(text, pixelsPerUnit, p, error)) {
            LogError("ui: picture '" + name + "' cannot be drawn (" + error + "); showing a placeholder");
            p = Checker(name);
            broken.push_back(name);
        }
        pics.push_back(std::move(p));
    }
    pics.push_back(Checker("__placeholder"));
    Picture white;
    white.name = "__white";
    white.w = white.h = 4;
    white.rgba.assign(4 * 4 * 4, 255);
    pics.push_back(white);

    int width = 0;
    int height = Pack(pics, width);
    int texHeight = 1;
    while (texHeight < height) texHeight *= 2;
    auto tex = std::make_shared<engine::Texture>();
    tex->name = "ui-atlas";
    tex->repeat = false;
    tex->smooth = true;
    tex->Resize(width, texHeight);
    for (const auto& p : pics) Blit(*tex, p);

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->texture_ = tex;
    atlas->broken_ = broken;
    for (const auto& p : pics) {
        auto s = std::make_shared<Sprite>();
        s->name = p.name;
        s->texture = tex;
        s->rect = {float(p.x), float(p.y), float(p.w), float(p.h)};
        s->border = p.border;
        s->pixelsPerUnit = p.placeholder ? 1 : pixelsPerUnit;
        s->placeholder = p.placeholder;
        if (p.name == "__placeholder")
            atlas->placeholder_ = s;
        else if (p.name == "__white")
            atlas->white_ = s;
        else
            atlas->sprites_[p.name] = s;
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFolder(const std::string& dir, float pixelsPerUnit) {
    std::map<std::string, std::string> svgs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        svgs[entry.path().stem().string()] = ss.str();
    }
    if (ec) LogError("ui: picture folder " + dir + " cannot be read: " + ec.message());
    return FromSvgs(svgs, pixelsPerUnit);
}

SpriteAtlas& SpriteAtlas::Default() {
    auto& a = DefaultAtlas();
    if (!a) a = LoadFolder(Resources::Root() + "/ui");
    return *a;
}

void SpriteAtlas::SetDefault(std::shared_ptr<SpriteAtlas> atlas) {
    DefaultAtlas() = std::move(atlas);
}

SpritePtr SpriteAtlas::Find(const std::string& name) const {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
        reported_.push_back(name);
        LogError("ui: no picture named '" + name + "'; showing a placeholder");
    }
    return placeholder_;
}

std::vector<std::string> SpriteAtlas::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, s] : sprites_) out.push_back(name);
    return out;
}

}  // namespace engine
