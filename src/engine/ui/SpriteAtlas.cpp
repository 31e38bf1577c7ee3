// SVG pictures rasterised (SpriteAtlasRaster) and packed into one atlas texture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteAtlasRaster.h"

namespace engine {

namespace {

constexpr int kPad = 2;  // pixels between sprites; the edge pixels are repeated into it

struct Picture {
    std::string name;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Vec4 border{0};
    bool placeholder = false;
    int x = 0, y = 0;  // place in the atlas
    int doc = -1;      // the SVG document it is drawn from, while its pixels wait to be drawn
};

long PaddedArea(const Picture& p) {
    return long(p.w + 2 * kPad) * long(p.h + 2 * kPad);
}

// Magenta and black checks of 8 pixels.
Picture Checker(const std::string& name, int w = 32, int h = 32) {
    Picture p;
    p.name = name;
    p.w = w;
    p.h = h;
    p.rgba.resize(size_t(w) * size_t(h) * 4);
    p.placeholder = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* d = &p.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            d[0] = magenta ? 255 : 0;
            d[1] = 0;
            d[2] = magenta ? 255 : 0;
            d[3] = 255;
        }
    return p;
}

// The value of the root's data-slice attribute, if any. A plain scan: pictures are outside input, and
// a pattern matcher's recursion depth would grow with the attribute's length.
std::optional<std::string> SliceAttribute(const std::string& svg) {
    static const std::string name = "data-slice";
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (size_t at = svg.find(name); at != std::string::npos; at = svg.find(name, at + 1)) {
        size_t i = at + name.size();
        while (i < svg.size() && space(svg[i])) ++i;
        if (i >= svg.size() || svg[i] != '=') continue;
        ++i;
        while (i < svg.size() && space(svg[i])) ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) continue;
        const size_t close = svg.find(svg[i], i + 1);
        if (close == std::string::npos) return std::nullopt;
        return svg.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

// Nine-slice insets from the root's data-slice attribute: "all" or "top right bottom left" (CSS order).
Vec4 ReadSlice(const std::string& svg, float scale) {
    std::optional<std::string> value = SliceAttribute(svg);
    if (!value) return Vec4(0);
    std::istringstream in(*value);
    std::vector<float> v;
    float f;
    while (v.size() < 5 && in >> f) v.push_back(std::isfinite(f) ? std::max(0.f, f) * scale : 0.f);
    if (v.size() == 1) return Vec4(v[0]);
    if (v.size() == 4) return Vec4(v[3], v[2], v[1], v[0]);  // left, bottom, right, top
    return Vec4(0);
}

// Shelf packing, tallest first, into a power-of-two-wide texture of at most `maxSide` pixels a side.
int Pack(std::vector<Picture>& pics, int maxSide, int& width) {
    int widest = 0;
    for (auto& p : pics) widest = std::max(widest, p.w + 2 * kPad);
    width = 256;
    while (width < widest) width *= 2;
    long area = 0;
    for (auto& p : pics) area += PaddedArea(p);
    while (long(width) * long(width) < area && width < maxSide) width *= 2;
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

PictureMaker& DrawnPictures() {
    static PictureMaker make;
    return make;
}

bool gPicturesUnseen = false;

// The SVG documents of an assets folder by name (the file name without ".svg").
std::map<std::string, std::string> ReadFolder(const std::string& folder, const AtlasLimits& limits) {
    std::map<std::string, std::string> svgs;
    for (const std::string& path : Resources::List(folder, ".svg")) {
        const std::string name = path.substr(folder.size() + 1, path.size() - folder.size() - 5);
        std::optional<std::string> text = Resources::LoadText(path, {}, limits.maxFileBytes);
        // Refused (outside the assets folder, not a regular file, too large): logged by Resources.
        svgs[name] = text ? *text : std::string();
    }
    return svgs;
}

// Draws the pictures that waited (those with a document) and blits every picture into `tex`. The
// sizes were measured and accepted when the atlas was made; a picture whose drawing now fails shows
// checks in its place.
void DrawLater(Texture& tex, int width, int height, const std::vector<std::string>& docs, float pixelsPerUnit,
               const AtlasLimits& limits, std::vector<Picture>& pics) {
    std::vector<const std::string*> waiting;
    std::vector<Picture*> drawnFor;
    for (Picture& p : pics)
        if (p.doc >= 0) {
            waiting.push_back(&docs[size_t(p.doc)]);
            drawnFor.push_back(&p);
        }
    std::vector<atlas::Raster> rasters =
        atlas::RasteriseAll(waiting, pixelsPerUnit, limits.maxSide, limits.secondsPerPicture,
                            [](int, int) { return std::string(); });
    for (size_t i = 0; i < rasters.size(); ++i) {
        Picture& p = *drawnFor[i];
        atlas::Raster& r = rasters[i];
        if (r.error.empty() && r.w == p.w && r.h == p.h) {
            p.rgba = std::move(r.rgba);
            continue;
        }
        LogError("ui: picture '" + p.name + "' cannot be drawn (" +
                 (r.error.empty() ? "its size changed" : r.error) + "); showing checks");
        p.rgba = Checker(p.name, p.w, p.h).rgba;
    }
    tex.Resize(width, height);
    for (const auto& p : pics) Blit(tex, p);
}

}  // namespace

Vec2 Sprite::Uv(Vec2 f) const {
    if (!texture || texture->width <= 0 || texture->height <= 0) return f;
    return {(rect.x + f.x * rect.w) / float(texture->width),
            (rect.y + (1 - f.y) * rect.h) / float(texture->height)};
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromSvgs(const std::map<std::string, std::string>& svgs,
                                                   float pixelsPerUnit, const AtlasLimits& limits,
                                                   const std::map<std::string, RgbaPicture>& drawn) {
    std::vector<Picture> pics;
    pics.push_back(Checker("__placeholder"));
    Picture white;
    white.name = "__white";
    white.w = white.h = 4;
    white.rgba.assign(4 * 4 * 4, 255);
    pics.push_back(white);
    std::vector<std::string> broken;
    auto refuse = [&](const std::string& name, const std::string& why) {
        LogError("ui: picture '" + name + "' cannot be drawn (" + why + "); showing a placeholder");
        broken.push_back(name);
    };

    // The pictures together may fill the largest atlas; what comes after is refused before drawing.
    long areaLeft =
        long(limits.maxAtlasSide) * long(limits.maxAtlasSide) - PaddedArea(pics[0]) - PaddedArea(pics[1]);
    std::vector<const std::string*> docs;
    for (const auto& [name, text] : svgs) docs.push_back(&text);
    auto accept = [&](int w, int h) {
        Picture size;
        size.w = w;
        size.h = h;
        if (PaddedArea(size) > areaLeft) return std::string("the picture atlas is full");
        areaLeft -= PaddedArea(size);
        return std::string();
    };
    // A run that never shows a picture only measures them: their pixels are drawn if ever asked for.
    const bool later = gPicturesUnseen;
    std::vector<atlas::Raster> rasters =
        later ? atlas::MeasureAll(docs, pixelsPerUnit, limits.maxSide, accept)
              : atlas::RasteriseAll(docs, pixelsPerUnit, limits.maxSide, limits.secondsPerPicture, accept);
    std::vector<std::string> waiting;  // the documents of the pictures not drawn yet
    size_t i = 0;
    for (const auto& [name, text] : svgs) {
        atlas::Raster& r = rasters[i++];
        if (!r.error.empty()) {
            refuse(name, r.error);
            continue;
        }
        Picture p;
        p.name = name;
        p.w = r.w;
        p.h = r.h;
        p.rgba = std::move(r.rgba);
        p.border = ReadSlice(text, pixelsPerUnit);
        if (later) {
            p.doc = int(waiting.size());
            waiting.push_back(text);
        }
        pics.push_back(std::move(p));
    }

    for (const auto& [name, d] : drawn) {
        if (d.w < 1 || d.h < 1 || d.w > limits.maxSide || d.h > limits.maxSide ||
            d.rgba.size() != size_t(d.w) * size_t(d.h) * 4) {
            refuse(name, "a drawn picture of the wrong size");
            continue;
        }
        std::string full = accept(d.w, d.h);
        if (!full.empty()) {
            refuse(name, full);
            continue;
        }
        Picture p;
        p.name = name;
        p.w = d.w;
        p.h = d.h;
        p.rgba = d.rgba;
        pics.push_back(std::move(p));
    }

    int width = 0;
    int height = Pack(pics, limits.maxAtlasSide, width);
    // Shelves leave gaps: while the packing is taller than allowed, the largest picture gives way.
    while (height > limits.maxAtlasSide && pics.size() > 2) {
        auto largest = std::max_element(pics.begin() + 2, pics.end(), [](const Picture& a, const Picture& b) {
            return PaddedArea(a) < PaddedArea(b);
        });
        refuse(largest->name, "the picture atlas is full");
        pics.erase(largest);
        height = Pack(pics, limits.maxAtlasSide, width);
    }
    int texHeight = 1;
    while (texHeight < height) texHeight *= 2;
    auto tex = std::make_shared<engine::Texture>();
    tex->name = "ui-atlas";
    tex->repeat = false;
    tex->smooth = true;
    if (later) {
        tex->width = width;
        tex->height = texHeight;
    } else {
        tex->Resize(width, texHeight);
        for (const auto& p : pics) Blit(*tex, p);
    }

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->texture_ = tex;
    std::sort(broken.begin(), broken.end());
    atlas->broken_ = broken;
    for (const auto& p : pics) {
        auto s = std::make_shared<Sprite>();
        s->name = p.name;
        s->texture = tex;
        s->rect = {float(p.x), float(p.y), float(p.w), float(p.h)};
        s->border = p.border;
        s->pixelsPerUnit = p.placeholder || drawn.count(p.name) ? 1 : pixelsPerUnit;
        s->placeholder = p.placeholder;
        if (p.name == "__placeholder")
            atlas->placeholder_ = s;
        else if (p.name == "__white")
            atlas->white_ = s;
        else
            atlas->sprites_[p.name] = s;
    }
    // A picture that cannot be drawn shows the one placeholder under its own name.
    for (const auto& name : broken) {
        auto s = std::make_shared<Sprite>(*atlas->placeholder_);
        s->name = name;
        atlas->sprites_[name] = s;
    }
    if (later)
        tex->drawPixels = [width, texHeight, pixelsPerUnit, limits, docs = std::move(waiting),
                           pictures = std::move(pics)](engine::Texture& t) mutable {
            DrawLater(t, width, texHeight, docs, pixelsPerUnit, limits, pictures);
        };
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFolder(const std::string& folder, float pixelsPerUnit,
                                                     const AtlasLimits& limits) {
    return FromSvgs(ReadFolder(folder, limits), pixelsPerUnit, limits);
}

SpriteAtlas& SpriteAtlas::Default() {
    auto& a = DefaultAtlas();
    if (!a) {
        const PictureMaker& make = DrawnPictures();
        a = FromSvgs(ReadFolder("ui", {}), 1, {}, make ? make() : std::map<std::string, RgbaPicture>{});
    }
    return *a;
}

void SpriteAtlas::SetDrawnPictures(PictureMaker make) {
    DrawnPictures() = std::move(make);
}

void SpriteAtlas::SetPicturesUnseen(bool unseen) {
    gPicturesUnseen = unseen;
}

bool SpriteAtlas::PicturesUnseen() {
    return gPicturesUnseen;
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
