// Rasterising laid-out text and the string cache.
#include "engine/text/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"

namespace engine {

namespace {

using text::FontLibrary;
using text::TextLayout;
using text::TextLine;
using text::TextRun;

uint8_t ToByte(float v) {
    // Rounds to the nearest byte, so 0.5 becomes 128. Clamping first keeps out-of-range colours
    // from wrapping.
    return uint8_t(std::lround(Clamp(v, 0.f, 1.f) * 255.f));
}

// Straight-alpha "over" of an ARGB8888 surface onto the RGBA canvas at (ox, oy).
void Composite(Texture& dst, SDL_Surface* src, int ox, int oy) {
    if (!src) return;
    SDL_Surface* conv = src;
    // The pixel reads below assume 32-bit ARGB, so another format is converted into a temporary
    // surface, freed at the end.
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888)
        conv = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return;
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        int dy = oy + y;
        if (dy < 0 || dy >= dst.height) continue;
        // Rows are found through pitch, which counts bytes and may exceed the width times 4.
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        for (int x = 0; x < conv->w; ++x) {
            int dx = ox + x;
            if (dx < 0 || dx >= dst.width) continue;
            uint32_t p = row[x];
            float sa = float((p >> 24) & 0xFF) / 255.f;
            // Skipping clear pixels saves work and also keeps oa above zero for the division
            // below.
            if (sa <= 0) continue;
            uint8_t* d = dst.Pixel(dx, dy);
            float da = d[3] / 255.f;
            float oa = sa + da * (1 - sa);
            float sc[3] = {float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF)};
            // Colours are weighted by their alpha and divided by the combined alpha, as the canvas
            // is not premultiplied. White at alpha 128 over opaque black gives 128 per channel and
            // alpha 255.
            for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::lround((sc[k] * sa + d[k] * da * (1 - sa)) / oa));
            d[3] = uint8_t(std::lround(oa * 255.f));
        }
    }
    SDL_UnlockSurface(conv);
    if (conv != src) SDL_FreeSurface(conv);
}

TexturePtr Render(const TextLayout& layout, const TextStyle& style) {
    auto tex = std::make_shared<Texture>();
    tex->name = "text";
    tex->repeat = false;
    tex->smooth = true;
    int w = int(std::ceil(layout.width)), h = int(std::ceil(layout.height));
    // A layout without area yields null, which callers of RasterizeText must expect.
    if (w <= 0 || h <= 0) return nullptr;
    // Runaway text (a huge size or an endless line) is cut rather than allocating without bound.
    constexpr int kMaxSide = 8192;
    if (w > kMaxSide || h > kMaxSide) {
        LogWarn("text: a " + std::to_string(w) + "x" + std::to_string(h) + " pixel text is cut to " +
                std::to_string(kMaxSide) + " pixels");
        w = std::min(w, kMaxSide);
        h = std::min(h, kMaxSide);
    }
    tex->Resize(w, h);
    FontLibrary& lib = FontLibrary::Get();
    int pad = layout.pad;
    // The layout width includes the outline padding on both sides; alignment works on the space
    // between.
    float contentW = layout.width - float(2 * pad);
    // Outlines first, so no outline covers the fill of a neighbouring run.
    for (int pass = pad > 0 ? 0 : 1; pass < 2; ++pass) {
        for (const TextLine& line : layout.lines) {
            float lx = 0;
            if (style.align == TextAlign::Center)
                lx = std::floor((contentW - float(line.width)) / 2);
            else if (style.align == TextAlign::Right)
                lx = contentW - float(line.width);
            float baseline = line.top + float(line.ascent);
            for (const TextRun& r : line.runs) {
                if (!r.font || r.width <= 0) continue;
                const TextSpan& sp = layout.spans[size_t(r.span)];
                Color c = pass == 0 ? style.outlineColor : (sp.hasColor ? sp.color : style.color);
                // The style's alpha still fades coloured spans: a span alpha of 1 under a style
                // alpha of 0.5 is drawn at 0.5.
                if (pass == 1 && sp.hasColor) c.a *= style.color.a;
                SDL_Color col{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
                // The outline pass needs a separate font with the outline set, while the fill uses
                // the font already stored in the run.
                TTF_Font* f = pass == 0 ? lib.Open(r.face, r.pixelSize, pad, r.bold) : r.font;
                if (!f) continue;
                text::PrepareFont(f, r);
                SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.utf8.c_str(), col);
                // An outlined surface is larger by pad on every side, so it starts pad pixels
                // earlier. With a pad of 2 the fill begins at 2 and its outline at 0, which
                // centres them on each other.
                int x = pad + int(lx + r.x) - (pass == 0 ? pad : 0);
                // Subtracting each run's own ascent puts runs of different sizes on one baseline.
                int y = pad + int(std::lround(baseline)) - r.ascent - (pass == 0 ? pad : 0);
                Composite(*tex, s, x, y);
                if (s) SDL_FreeSurface(s);
            }
        }
    }
    ++tex->version;
    return tex;
}

// --- cache ---
struct CacheEntry {
    std::string key;
    TexturePtr texture;
    size_t bytes = 0;
};

struct Cache {
    std::list<CacheEntry> lru;  // most recent first
    // Points into lru. List iterators survive insertions and splices, so an entry can move to the
    // front without touching the index.
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> index;
    size_t bytes = 0;
    size_t maxEntries = 512;
    size_t maxBytes = size_t(64) << 20;
    uint64_t hits = 0, misses = 0;

    // Evicts from the least recently used end until both limits hold. An entry larger than
    // maxBytes on its own is evicted too, even if just added.
    void Trim() {
        while (!lru.empty() && (lru.size() > maxEntries || bytes > maxBytes)) {
            bytes -= lru.back().bytes;
            // The index entry goes first because the key being looked up lives in the list node
            // removed next.
            index.erase(lru.back().key);
            lru.pop_back();
        }
    }
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::string CacheKey(const std::string& utf8, const TextStyle& s) {
    std::ostringstream k;
    // Every style value that changes the picture has to be part of this key, otherwise two
    // different styles would share one texture. The separator keeps the font name and the text
    // apart from the numbers.
    k << s.font << '\x1f' << s.size << ',' << s.color.r << ',' << s.color.g << ',' << s.color.b << ','
      << s.color.a << ',' << s.outline << ',' << s.outlineColor.r << ',' << s.outlineColor.g << ','
      << s.outlineColor.b << ',' << s.outlineColor.a << ',' << int(s.align) << ',' << s.maxWidth << ','
      << s.lineSpacing << ',' << s.richText << ',' << s.unitScale << '\x1f' << utf8;
    return k.str();
}

}  // namespace

TextMetrics MeasureText(const std::string& utf8, const TextStyle& style) {
    TextMetrics m;
    if (utf8.empty()) return m;
    // Lays the text out on each call; the texture cache is neither read nor filled.
    TextLayout l = text::LayOutText(utf8, style);
    m.width = l.width;
    m.height = l.height;
    m.lines = int(l.lines.size());
    // Distance from the top of the picture to the first line's baseline, including the outline
    // padding.
    m.baseline = l.lines.empty() ? 0 : float(l.pad + l.lines[0].ascent);
    return m;
}

TexturePtr RasterizeText(const std::string& utf8, const TextStyle& style) {
    if (utf8.empty()) return nullptr;
    Cache& cache = TheCache();
    std::string key = CacheKey(utf8, style);
    auto it = cache.index.find(key);
    if (it != cache.index.end()) {
        ++cache.hits;
        cache.lru.splice(cache.lru.begin(), cache.lru, it->second);
        // Callers with the same text and style receive the same texture, so changing its pixels
        // would show up for all of them.
        return it->second->texture;
    }
    ++cache.misses;
    TexturePtr tex = Render(text::LayOutText(utf8, style), style);
    // A null result is cached as well and counts only its key, so text that draws nothing is not
    // laid out again.
    CacheEntry e{key, tex, tex ? tex->rgba.size() + key.size() : key.size()};
    cache.lru.push_front(std::move(e));
    cache.index[key] = cache.lru.begin();
    cache.bytes += cache.lru.front().bytes;
    // May evict the new entry itself; the local tex still keeps the texture alive for the caller.
    cache.Trim();
    return tex;
}

std::string FontFileFor(const std::string& font) {
    auto& lib = FontLibrary::Get();
    int id = lib.Resolve(font).primary;
    return id < 0 ? std::string() : lib.Face(id).file;
}

std::string FontFileForChar(const std::string& font, char32_t codepoint) {
    auto& lib = FontLibrary::Get();
    // For a character no face has, this is still the primary's file, so a non-empty path does not
    // prove the character can be drawn.
    int id = lib.FaceFor(font, codepoint);
    return id < 0 ? std::string() : lib.Face(id).file;
}

std::vector<char32_t> MissingGlyphs() {
    // Filled as characters are looked up, so it covers text processed so far rather than
    // everything a font lacks.
    return FontLibrary::Get().Missing();
}

TextCacheStats GetTextCacheStats() {
    Cache& c = TheCache();
    return {c.lru.size(), c.bytes, c.hits, c.misses};
}

void SetTextCacheLimits(size_t maxEntries, size_t maxBytes) {
    Cache& c = TheCache();
    // At least one entry is allowed, but a maxBytes of 0 still empties the cache and stops
    // anything from staying in it.
    c.maxEntries = std::max<size_t>(1, maxEntries);
    c.maxBytes = maxBytes;
    c.Trim();
}

void ClearTextCache() {
    Cache& c = TheCache();
    // Textures still held by callers live on. The hit and miss counts and the limits are kept.
    c.lru.clear();
    c.index.clear();
    c.bytes = 0;
}

}  // namespace engine
