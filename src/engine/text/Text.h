#pragma once
// Text rasterising: UTF-8 strings shaped with HarfBuzz (through SDL_ttf) into RGBA textures.
// Fonts are found through fontconfig; a character the chosen font lacks is drawn from the best
// installed font that has it. Text is split into script runs, ordered by the Unicode bidirectional
// algorithm: a paragraph whose first letter is Arabic or Hebrew reads right to left, numbers inside it
// left to right.
// Works headless: nothing here needs a window or a video driver.
//
// Optional rich-text markup: <size=140%>..</size>, <size=40>..</size> (in units of `unitScale`
// pixels), <color=#RRGGBB[AA]>..</color>, <b>..</b>. A tag that is not understood is drawn as text.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// Well-known font names (resolved through assets/fonts/fonts.txt, then as fontconfig patterns).
inline constexpr const char* kFontLatin = "Latin";  // bold display face for Latin scripts
inline constexpr const char* kFontOther = "Other";  // face for the non-Latin languages

struct TextStyle {
    // A font name from assets/fonts/fonts.txt ("Latin", "Other") or a fontconfig pattern
    // ("League Spartan:weight=bold", "Noto Sans"). An unknown family falls back to a sans font.
    std::string font = kFontLatin;
    float size = 32;          // pixel height of the em square
    Color color{1, 1, 1, 1};  // fill colour; rich-text colour spans override it
    float outline = 0;        // outline width in pixels, 0 for none
    Color outlineColor{0, 0, 0, 1};
    TextAlign align = TextAlign::Center;  // of lines against each other
    float maxWidth = 0;     // wrap lines at spaces (and between CJK characters) beyond this; 0: no wrap
    float lineSpacing = 1;  // multiplies the fonts' line height
    bool richText = false;  // parse the markup above
    float unitScale = 1;    // pixels per unit of an absolute <size=N> tag

    bool operator==(const TextStyle&) const = default;
};

struct TextMetrics {
    float width = 0;   // pixels of the widest line (including the outline)
    float height = 0;  // pixels of all lines
    int lines = 0;
    float baseline = 0;  // pixels from the top to the first line's baseline
};

// Size of `utf8` laid out in `style`, without rasterising.
TextMetrics MeasureText(const std::string& utf8, const TextStyle& style);

// The text drawn into a texture of exactly the measured size (RGBA8, straight alpha, clamp, smooth).
// Results are cached by (text, style) with an LRU bound; the same pointer comes back while cached,
// so callers may compare pointers to see a change. An empty string gives a null pointer.
TexturePtr RasterizeText(const std::string& utf8, const TextStyle& style);

// --- rich text ---
struct TextSpan {
    std::string text;
    float sizeScale = 1;  // relative to TextStyle::size
    bool hasColor = false;
    Color color;
    bool bold = false;
};
// Splits marked-up text into spans; `baseSize` (in tag units) turns absolute sizes into scales.
std::vector<TextSpan> ParseRichText(const std::string& utf8, float baseSize);
// The text with understood tags removed.
std::string StripRichText(const std::string& utf8);

// --- fonts ---
// The file fontconfig picks for a font name ("Latin", a pattern); empty when none is installed.
std::string FontFileFor(const std::string& font);
// The file drawing `codepoint` for `font`: the font itself when it has the glyph, else a fallback.
std::string FontFileForChar(const std::string& font, char32_t codepoint);
// The visible characters laid out so far that no installed font draws (each logged once, as a
// warning, when first met), in the order they were met.
std::vector<char32_t> MissingGlyphs();

// --- cache ---
struct TextCacheStats {
    size_t entries = 0;
    size_t bytes = 0;
    uint64_t hits = 0;
    uint64_t misses = 0;
};
TextCacheStats GetTextCacheStats();
// Bounds of the rasterised-string cache (least recently used entries go first).
void SetTextCacheLimits(size_t maxEntries, size_t maxBytes);
void ClearTextCache();

}  // namespace engine
