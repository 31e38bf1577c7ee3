#pragma once
// Inside the text module: a string laid out into lines of shaped runs, placed in visual order.
// The rasteriser draws it; tests read where each run landed.
//
// Direction follows the Unicode Bidirectional Algorithm (FriBidi). Each paragraph (text between
// newlines) takes its base direction from its first strong character, so a label localised into
// Arabic or Hebrew reads right to left and an English label quoting an Arabic name stays left to
// right; a paragraph without strong characters (digits, punctuation) is left to right.
// Embedding levels are resolved once per paragraph and each wrapped line is reordered on its own.
// Runs at odd levels are shaped right to left, which also mirrors brackets and the like.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/text/Text.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::text {

// Characters of one span, face, script and embedding level, shaped by HarfBuzz as one piece.
struct TextRun {
    std::string utf8;            // the characters in logical order
    size_t first = 0, last = 0;  // their code point range in the text without markup ('\n' counts)
    int span = 0;                // index into TextLayout::spans
    int face = -1;               // FontLibrary face id
    int pixelSize = 0;
    bool bold = false;
    int level = 0;  // bidi embedding level; odd levels read right to left
    char script[5] = "Latn";
    TTF_Font* font = nullptr;
    float x = 0;  // left edge in pixels from the line's start
    int width = 0;
    int ascent = 0, descent = 0, lineSkip = 0;

    bool Rtl() const { return level % 2 != 0; }
};

struct TextLine {
    std::vector<TextRun> runs;  // left to right
    bool rtl = false;           // the base direction of the paragraph the line belongs to
    int width = 0;
    int ascent = 0, descent = 0, lineSkip = 0;
    float top = 0;
};

struct TextLayout {
    std::vector<TextSpan> spans;
    std::vector<TextLine> lines;
    int pad = 0;  // outline width around everything
    float width = 0, height = 0;
};

// Lines, runs and their positions for `utf8` in `style` (fonts opened, nothing rasterised).
TextLayout LayOutText(const std::string& utf8, const TextStyle& style);

// Sets the script and direction HarfBuzz shapes `run` with on `font`.
void PrepareFont(TTF_Font* font, const TextRun& run);

}  // namespace engine::text
