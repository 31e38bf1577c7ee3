// Layout (script runs, fallback faces, wrapping, bidi order), rasterising and the string cache.
#include "engine/text/Text.h"

#include <SDL_ttf.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/Utf8.h"

namespace engine {

namespace {

using text::FontLibrary;

struct Char {
    char32_t cp;
    int span;
    hb_script_t script = HB_SCRIPT_COMMON;
    bool number = false;  // a digit inside right-to-left text: laid out left to right on its own
    int face = -1;
};

struct Run {
    std::string utf8;
    int span = 0;
    int face = -1;
    int pixelSize = 0;
    bool bold = false;
    bool rtl = false;
    int level = 0;
    char script[5] = "Latn";
    TTF_Font* font = nullptr;
    float x = 0;
    int width = 0;
    int ascent = 0, descent = 0, lineSkip = 0;
};

struct Line {
    std::vector<Run> runs;
    int width = 0;
    int ascent = 0, descent = 0, lineSkip = 0;
    float top = 0;
};

struct Layout {
    std::vector<TextSpan> spans;
    std::vector<Line> lines;
    int pad = 0;  // outline width around everything
    float width = 0, height = 0;
};

bool IsCjk(hb_script_t s) {
    return s == HB_SCRIPT_HAN || s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA || s == HB_SCRIPT_BOPOMOFO;
}

bool IsWeakScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

class Shaper {
public:
    Shaper(const TextStyle& style) : style_(style), lib_(FontLibrary::Get()) {}

    Layout Build(const std::string& utf8) {
        Layout out;
        float base = style_.unitScale > 0 ? style_.size / style_.unitScale : style_.size;
        if (style_.richText) out.spans = ParseRichText(utf8, base);
        else {
            TextSpan all;
            all.text = utf8;
            out.spans.push_back(all);
        }
        spans_ = &out.spans;
        out.pad = int(std::ceil(std::max(0.f, style_.outline)));

        std::vector<std::vector<Char>> paragraphs(1);
        for (size_t s = 0; s < out.spans.size(); ++s)
            for (char32_t cp : text::DecodeUtf8(out.spans[s].text)) {
                if (cp == '\r') continue;
                if (cp == '\n') {
                    paragraphs.emplace_back();
                    continue;
                }
                paragraphs.back().push_back(Char{cp, int(s)});
            }

        for (auto& para : paragraphs) {
            ResolveScripts(para);
            ResolveFaces(para);
            bool rtl = BaseIsRtl(para);
            for (auto [a, b] : Wrap(para)) out.lines.push_back(MakeLine(para, a, b, rtl));
        }

        float y = 0;
        int maxW = 0;
        for (size_t i = 0; i < out.lines.size(); ++i) {
            Line& l = out.lines[i];
            l.top = y;
            float h = float(l.ascent + l.descent);
            if (i + 1 < out.lines.size()) h = std::max(h, float(l.lineSkip)) * style_.lineSpacing;
            y += h;
            maxW = std::max(maxW, l.width);
        }
        out.width = float(maxW + 2 * out.pad);
        out.height = std::ceil(y) + float(2 * out.pad);
        if (maxW == 0 && y <= 0) out.width = out.height = 0;
        return out;
    }

private:
    int PixelSize(int span) const {
        return std::max(1, int(std::lround(style_.size * (*spans_)[size_t(span)].sizeScale)));
    }

    void ResolveScripts(std::vector<Char>& para) {
        hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
        hb_script_t last = HB_SCRIPT_COMMON;
        for (auto& c : para) {
            hb_script_t s = hb_unicode_script(uf, c.cp);
            if (IsWeakScript(s)) s = last;
            else last = s;
            c.script = s;
        }
        // Leading neutral characters take the first real script after them; all-neutral text is Latin.
        hb_script_t next = HB_SCRIPT_LATIN;
        for (size_t i = para.size(); i-- > 0;) {
            if (IsWeakScript(para[i].script)) para[i].script = next;
            else next = para[i].script;
        }
        for (auto& c : para) {
            if (hb_script_get_horizontal_direction(c.script) == HB_DIRECTION_RTL &&
                hb_unicode_general_category(uf, c.cp) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER)
                c.number = true;
        }
    }

    void ResolveFaces(std::vector<Char>& para) {
        hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
        int prevFace = -1;
        for (auto& c : para) {
            bool weak = IsWeakScript(hb_unicode_script(uf, c.cp));
            // Spaces and punctuation stay in the face of the text around them, so runs hold together.
            if (weak && prevFace >= 0 && lib_.Face(prevFace).Has(c.cp)) c.face = prevFace;
            else c.face = lib_.FaceFor(style_.font, c.cp);
            prevFace = c.face;
        }
    }

    static bool BaseIsRtl(const std::vector<Char>& para) {
        for (const auto& c : para)
            if (!IsWeakScript(c.script) && !c.number)
                return hb_script_get_horizontal_direction(c.script) == HB_DIRECTION_RTL;
        return false;
    }

    // Where a line may end: after a space, or between two CJK characters.
    static bool BreakAfter(const std::vector<Char>& p, size_t i) {
        if (i + 1 >= p.size()) return true;
        if (IsSpace(p[i].cp)) return !IsSpace(p[i + 1].cp);
        return IsCjk(p[i].script) || IsCjk(p[i + 1].script);
    }

    std::vector<std::pair<size_t, size_t>> Wrap(const std::vector<Char>& para) {
        std::vector<std::pair<size_t, size_t>> lines;
        if (style_.maxWidth <= 0 || para.empty()) {
            lines.emplace_back(0, para.size());
            return lines;
        }
        float limit = style_.maxWidth - 2 * std::max(0.f, style_.outline);
        size_t start = 0;
        while (start < para.size()) {
            size_t end = start, i = start;
            while (i < para.size()) {
                if (BreakAfter(para, i)) {
                    if (end > start && MakeLine(para, start, i + 1, false).width > limit) break;
                    end = i + 1;
                }
                ++i;
            }
            if (end == start) end = para.size();  // one word wider than the line: it overflows
            lines.emplace_back(start, end);
            start = end;
        }
        return lines;
    }

    Line MakeLine(const std::vector<Char>& para, size_t a, size_t b, bool baseRtl) {
        while (b > a && IsSpace(para[b - 1].cp)) --b;  // trailing spaces take no room
        Line line;
        for (size_t i = a; i < b; ++i) {
            const Char& c = para[i];
            bool newRun = line.runs.empty();
            if (!newRun) {
                const Char& p = para[i - 1];
                newRun = c.span != p.span || c.face != p.face || c.script != p.script || c.number != p.number;
            }
            if (newRun) {
                Run r;
                r.span = c.span;
                r.face = c.face;
                r.pixelSize = PixelSize(c.span);
                r.bold = (*spans_)[size_t(c.span)].bold;
                r.rtl = !c.number && hb_script_get_horizontal_direction(c.script) == HB_DIRECTION_RTL;
                r.level = r.rtl ? 1 : (baseRtl ? 2 : 0);
                hb_tag_to_string(hb_script_to_iso15924_tag(c.script), r.script);
                r.script[4] = 0;
                line.runs.push_back(r);
            }
            text::AppendUtf8(line.runs.back().utf8, c.cp);
        }
        // The primary face sets the height of an empty line.
        if (line.runs.empty()) {
            int px = spans_->empty() ? std::max(1, int(std::lround(style_.size))) : PixelSize(0);
            TTF_Font* f = lib_.Open(lib_.Resolve(style_.font).primary, px, 0, false);
            if (f) {
                line.ascent = TTF_FontAscent(f);
                line.descent = -TTF_FontDescent(f);
                line.lineSkip = TTF_FontLineSkip(f);
            }
            return line;
        }
        for (Run& r : line.runs) {
            r.font = lib_.Open(r.face, r.pixelSize, 0, r.bold);
            if (!r.font) continue;
            Prepare(r.font, r);
            int w = 0, h = 0;
            if (TTF_SizeUTF8(r.font, r.utf8.c_str(), &w, &h) == 0) r.width = w;
            r.ascent = TTF_FontAscent(r.font);
            r.descent = -TTF_FontDescent(r.font);
            r.lineSkip = TTF_FontLineSkip(r.font);
            line.ascent = std::max(line.ascent, r.ascent);
            line.descent = std::max(line.descent, r.descent);
            line.lineSkip = std::max(line.lineSkip, r.lineSkip);
        }
        // Visual order: reverse every stretch at or above each level, from the highest level down.
        int maxLevel = 0;
        for (const Run& r : line.runs) maxLevel = std::max(maxLevel, r.level);
        for (int lvl = maxLevel; lvl >= 1; --lvl) {
            size_t i = 0;
            while (i < line.runs.size()) {
                if (line.runs[i].level < lvl) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < line.runs.size() && line.runs[j].level >= lvl) ++j;
                std::reverse(line.runs.begin() + long(i), line.runs.begin() + long(j));
                i = j;
            }
        }
        int x = 0;
        for (Run& r : line.runs) {
            r.x = float(x);
            x += r.width;
        }
        line.width = x;
        return line;
    }

public:
    static void Prepare(TTF_Font* font, const Run& r) {
        TTF_SetFontScriptName(font, r.script);
        TTF_SetFontDirection(font, r.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    }

private:
    const TextStyle& style_;
    FontLibrary& lib_;
    const std::vector<TextSpan>* spans_ = nullptr;
};

uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp(v, 0.f, 1.f) * 255.f)); }

// Straight-alpha "over" of an ARGB8888 surface onto the RGBA canvas at (ox, oy).
void Composite(Texture& dst, SDL_Surface* src, int ox, int oy) {
    if (!src) return;
    SDL_Surface* conv = src;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) conv = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return;
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        int dy = oy + y;
        if (dy < 0 || dy >= dst.height) continue;
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        for (int x = 0; x < conv->w; ++x) {
            int dx = ox + x;
            if (dx < 0 || dx >= dst.width) continue;
            uint32_t p = row[x];
            float sa = float((p >> 24) & 0xFF) / 255.f;
            if (sa <= 0) continue;
            uint8_t* d = dst.Pixel(dx, dy);
            float da = d[3] / 255.f;
            float oa = sa + da * (1 - sa);
            float sc[3] = {float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF)};
            for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::lround((sc[k] * sa + d[k] * da * (1 - sa)) / oa));
            d[3] = uint8_t(std::lround(oa * 255.f));
        }
    }
    SDL_UnlockSurface(conv);
    if (conv != src) SDL_FreeSurface(conv);
}

TexturePtr Render(const Layout& layout, const TextStyle& style) {
    auto tex = std::make_shared<Texture>();
    tex->name = "text";
    tex->repeat = false;
    tex->smooth = true;
    int w = int(std::ceil(layout.width)), h = int(std::ceil(layout.height));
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
    float contentW = layout.width - float(2 * pad);
    // Outlines first, so no outline covers the fill of a neighbouring run.
    for (int pass = pad > 0 ? 0 : 1; pass < 2; ++pass) {
        for (const Line& line : layout.lines) {
            float lx = 0;
            if (style.align == TextAlign::Center) lx = std::floor((contentW - float(line.width)) / 2);
            else if (style.align == TextAlign::Right) lx = contentW - float(line.width);
            float baseline = line.top + float(line.ascent);
            for (const Run& r : line.runs) {
                if (!r.font || r.width <= 0) continue;
                const TextSpan& sp = layout.spans[size_t(r.span)];
                Color c = pass == 0 ? style.outlineColor : (sp.hasColor ? sp.color : style.color);
                if (pass == 1 && sp.hasColor) c.a *= style.color.a;
                SDL_Color col{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
                TTF_Font* f = pass == 0 ? lib.Open(r.face, r.pixelSize, pad, r.bold) : r.font;
                if (!f) continue;
                Shaper::Prepare(f, r);
                SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.utf8.c_str(), col);
                int x = pad + int(lx + r.x) - (pass == 0 ? pad : 0);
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
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> index;
    size_t bytes = 0;
    size_t maxEntries = 512;
    size_t maxBytes = size_t(64) << 20;
    uint64_t hits = 0, misses = 0;

    void Trim() {
        while (!lru.empty() && (lru.size() > maxEntries || bytes > maxBytes)) {
            bytes -= lru.back().bytes;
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
    Layout l = Shaper(style).Build(utf8);
    m.width = l.width;
    m.height = l.height;
    m.lines = int(l.lines.size());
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
        return it->second->texture;
    }
    ++cache.misses;
    TexturePtr tex = Render(Shaper(style).Build(utf8), style);
    CacheEntry e{key, tex, tex ? tex->rgba.size() + key.size() : key.size()};
    cache.lru.push_front(std::move(e));
    cache.index[key] = cache.lru.begin();
    cache.bytes += cache.lru.front().bytes;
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
    int id = lib.FaceFor(font, codepoint);
    return id < 0 ? std::string() : lib.Face(id).file;
}

TextCacheStats GetTextCacheStats() {
    Cache& c = TheCache();
    return {c.lru.size(), c.bytes, c.hits, c.misses};
}

void SetTextCacheLimits(size_t maxEntries, size_t maxBytes) {
    Cache& c = TheCache();
    c.maxEntries = std::max<size_t>(1, maxEntries);
    c.maxBytes = maxBytes;
    c.Trim();
}

void ClearTextCache() {
    Cache& c = TheCache();
    c.lru.clear();
    c.index.clear();
    c.bytes = 0;
}

}  // namespace engine
