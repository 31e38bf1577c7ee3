// Layout: bidi levels (FriBidi), script runs, fallback faces, line wrapping and visual order.
#include "engine/text/TextLayout.h"

#include <SDL_ttf.h>
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string_view>

#include "engine/text/FontLibrary.h"
#include "engine/text/Utf8.h"

namespace engine::text {

namespace {

// Room kept above and below the ink of a face that is not the Latin display face, in ems.
constexpr float kInkMargin = 0.06f;

struct Char {
    char32_t cp;
    int span;
    size_t index;  // code point index in the text without markup
    hb_script_t script = HB_SCRIPT_COMMON;
    FriBidiCharType type = FRIBIDI_TYPE_ON;
    FriBidiLevel level = 0;  // resolved for the whole paragraph (rule L1 is applied per line)
    int face = -1;
};

struct Paragraph {
    std::vector<Char> chars;
    FriBidiParType dir = FRIBIDI_PAR_LTR;  // resolved base direction
};

bool IsCjk(hb_script_t s) {
    return s == HB_SCRIPT_HAN || s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA ||
           s == HB_SCRIPT_BOPOMOFO;
}

bool IsWeakScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// Embeddings, overrides, isolates and the directional marks steer the bidi levels but draw nothing.
bool IsBidiControl(const Char& c) {
    return FRIBIDI_IS_EXPLICIT(c.type) || FRIBIDI_IS_ISOLATE(c.type) || c.cp == 0x200E || c.cp == 0x200F ||
           c.cp == 0x061C;
}

// CJK text breaks between any two characters except before closing marks, small kana and the
// prolonged sound mark, and after opening marks (the common line-breaking rules of Japanese and Chinese).
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U"、。，．・：；？！ー…‥々〻ゝゞヽヾぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷ"
        U"ㇸㇹㇺㇻㇼㇽㇾㇿ"
        U"」』）］｝〕〉》】〙〗〟’”｠»,.:;!?)]}%";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Letters and digits of Latin script (half- or full-width): a number or a word among CJK characters
// stays whole ("1000" never splits between lines).
bool IsLatinAlnum(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view kOpening = U"「『（［｛〔〈《【〘〖〝‘“｟«([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

class Shaper {
  public:
    // An outline wider than this many pixels (a runaway value in a data file) is drawn this wide.
    static constexpr float kMaxOutline = 64;
    explicit Shaper(const TextStyle& style)
        : style_(style), outline_(std::clamp(style.outline, 0.f, kMaxOutline)), lib_(FontLibrary::Get()) {
        if (!(outline_ >= 0)) outline_ = 0;  // not a number
    }

    TextLayout Build(const std::string& utf8) {
        TextLayout out;
        float base = style_.unitScale > 0 ? style_.size / style_.unitScale : style_.size;
        if (style_.richText)
            out.spans = ParseRichText(utf8, base);
        else {
            TextSpan all;
            all.text = utf8;
            out.spans.push_back(all);
        }
        spans_ = &out.spans;
        out.pad = int(std::ceil(outline_));

        std::vector<Paragraph> paragraphs(1);
        size_t index = 0;
        for (size_t s = 0; s < out.spans.size(); ++s)
            for (char32_t cp : DecodeUtf8(out.spans[s].text)) {
                size_t at = index++;
                if (cp == '\r') continue;
                if (cp == '\n') {
                    paragraphs.emplace_back();
                    continue;
                }
                paragraphs.back().chars.push_back(Char{cp, int(s), at});
            }

        for (auto& para : paragraphs) {
            ResolveLevels(para);
            ResolveScripts(para.chars);
            ResolveFaces(para.chars);
            for (auto [a, b] : Wrap(para)) out.lines.push_back(MakeLine(para, a, b));
        }
        SetLineExtents(out.lines);

        float y = 0;
        int maxW = 0;
        for (size_t i = 0; i < out.lines.size(); ++i) {
            TextLine& l = out.lines[i];
            l.top = y;
            float h = float(l.ascent + l.descent);
            // Lines are set apart by one more outline width, so the outlines of two lines do not run
            // into each other's letters.
            if (i + 1 < out.lines.size())
                h = std::max(h, float(l.lineSkip)) * style_.lineSpacing + float(out.pad);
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

    // Rules P2 to I2 of the bidi algorithm over the whole paragraph; the base direction is that of
    // the first strong character.
    static void ResolveLevels(Paragraph& para) {
        para.dir = FRIBIDI_PAR_LTR;
        size_t n = para.chars.size();
        if (n == 0) return;
        auto len = FriBidiStrIndex(n);
        std::vector<FriBidiChar> str(n);
        for (size_t i = 0; i < n; ++i) str[i] = FriBidiChar(para.chars[i].cp);
        std::vector<FriBidiCharType> types(n);
        std::vector<FriBidiBracketType> brackets(n);
        std::vector<FriBidiLevel> levels(n, 0);
        fribidi_get_bidi_types(str.data(), len, types.data());
        fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
        FriBidiParType dir = FRIBIDI_PAR_ON;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &dir, levels.data()) ==
            0) {
            dir = FRIBIDI_PAR_LTR;  // out of memory: draw in logical order
            std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
        }
        para.dir = dir;
        for (size_t i = 0; i < n; ++i) {
            para.chars[i].type = types[i];
            para.chars[i].level = levels[i];
        }
    }

    // Spaces, punctuation and digits join the script of the text before them at the same level,
    // else of the text after them, so they shape with the words they are drawn beside.
    static void ResolveScripts(std::vector<Char>& para) {
        hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
        std::vector<char> known(para.size(), 0);
        for (size_t i = 0; i < para.size(); ++i) {
            para[i].script = hb_unicode_script(uf, para[i].cp);
            known[i] = !IsWeakScript(para[i].script);
        }
        auto take = [&](size_t i, size_t from) {
            para[i].script = para[from].script;
            known[i] = 1;
        };
        for (size_t i = 1; i < para.size(); ++i)
            if (!known[i] && known[i - 1] && para[i - 1].level == para[i].level) take(i, i - 1);
        for (size_t i = para.size(); i-- > 1;)
            if (!known[i - 1] && known[i]) take(i - 1, i);
        for (size_t i = 1; i < para.size(); ++i)
            if (!known[i] && known[i - 1]) take(i, i - 1);
        for (size_t i = 0; i < para.size(); ++i)
            if (!known[i]) para[i].script = HB_SCRIPT_LATIN;  // all-neutral text
    }

    void ResolveFaces(std::vector<Char>& para) {
        hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
        int prevFace = -1;
        for (auto& c : para) {
            bool weak = IsWeakScript(hb_unicode_script(uf, c.cp));
            // Spaces and punctuation stay in the face of the text around them, so runs hold together.
            if (weak && prevFace >= 0 && lib_.Face(prevFace).Has(c.cp))
                c.face = prevFace;
            else
                c.face = lib_.FaceFor(style_.font, c.cp);
            prevFace = c.face;
        }
    }

    // Where a line may end: after a space, or between two characters of which one is CJK (but never
    // inside a Latin word or a number).
    static bool BreakAfter(const std::vector<Char>& p, size_t i) {
        if (i + 1 >= p.size()) return true;
        if (IsSpace(p[i].cp)) return !IsSpace(p[i + 1].cp);
        if (!IsCjk(p[i].script) && !IsCjk(p[i + 1].script)) return false;
        if (IsLatinAlnum(p[i].cp) && IsLatinAlnum(p[i + 1].cp)) return false;
        return !NoBreakBefore(p[i + 1].cp) && !NoBreakAfter(p[i].cp);
    }

    std::vector<std::pair<size_t, size_t>> Wrap(const Paragraph& para) {
        const std::vector<Char>& chars = para.chars;
        std::vector<std::pair<size_t, size_t>> lines;
        if (style_.maxWidth <= 0 || chars.empty()) {
            lines.emplace_back(0, chars.size());
            return lines;
        }
        // The outline pads the text by whole pixels on each side (TextLayout::pad).
        float limit = style_.maxWidth - 2 * std::ceil(outline_);
        size_t start = 0;
        while (start < chars.size()) {
            size_t end = start, i = start;
            while (i < chars.size()) {
                if (BreakAfter(chars, i)) {
                    if (end > start && float(MakeLine(para, start, i + 1).width) > limit) break;
                    end = i + 1;
                }
                ++i;
            }
            if (end == start) end = chars.size();  // one word wider than the line: it overflows
            lines.emplace_back(start, end);
            start = end;
        }
        return lines;
    }

    // The characters [a, b) of a paragraph as one line: runs shaped, measured and put in visual order.
    TextLine MakeLine(const Paragraph& para, size_t a, size_t b) {
        const std::vector<Char>& chars = para.chars;
        while (b > a && IsSpace(chars[b - 1].cp)) --b;  // trailing spaces take no room
        TextLine line;
        line.rtl = FRIBIDI_IS_RTL(para.dir);

        // Rule L1 for this line, then the visual position of every character (rules L2, L3).
        size_t n = b - a;
        std::vector<FriBidiCharType> types(n);
        std::vector<FriBidiLevel> levels(n);
        std::vector<FriBidiStrIndex> map(n);
        for (size_t i = 0; i < n; ++i) {
            types[i] = chars[a + i].type;
            levels[i] = chars[a + i].level;
            map[i] = FriBidiStrIndex(i);
        }
        if (n > 0 && fribidi_reorder_line(0, types.data(), FriBidiStrIndex(n), 0, para.dir, levels.data(),
                                          nullptr, map.data()) == 0)
            std::iota(map.begin(), map.end(), FriBidiStrIndex(0));
        std::vector<size_t> visualPos(n);
        for (size_t v = 0; v < n; ++v) visualPos[size_t(map[v])] = v;

        std::vector<size_t> order;  // per run: the visual position of its first character
        const Char* prev = nullptr;
        FriBidiLevel prevLevel = 0;
        for (size_t i = 0; i < n; ++i) {
            const Char& c = chars[a + i];
            if (IsBidiControl(c)) continue;
            bool newRun = !prev || c.span != prev->span || c.face != prev->face || c.script != prev->script ||
                          levels[i] != prevLevel;
            if (newRun) {
                TextRun r;
                r.first = c.index;
                r.span = c.span;
                r.face = c.face;
                r.pixelSize = PixelSize(c.span);
                r.bold = (*spans_)[size_t(c.span)].bold || lib_.Emboldened(style_.font, c.face);
                r.level = int(levels[i]);
                hb_tag_to_string(hb_script_to_iso15924_tag(c.script), r.script);
                r.script[4] = 0;
                line.runs.push_back(r);
                order.push_back(visualPos[i]);
            }
            TextRun& r = line.runs.back();
            AppendUtf8(r.utf8, c.cp);
            r.last = c.index + 1;
            order.back() = std::min(order.back(), visualPos[i]);
            prev = &c;
            prevLevel = levels[i];
        }

        for (TextRun& r : line.runs) {
            r.font = lib_.Open(r.face, r.pixelSize, 0, r.bold);
            if (!r.font) continue;
            PrepareFont(r.font, r);
            int w = 0, h = 0;
            if (TTF_SizeUTF8(r.font, r.utf8.c_str(), &w, &h) == 0) r.width = w;
            r.ascent = TTF_FontAscent(r.font);
            r.descent = -TTF_FontDescent(r.font);
            r.lineSkip = TTF_FontLineSkip(r.font);
        }

        // A run's characters sit side by side in visual order, so its leftmost one places it.
        std::vector<size_t> byX(line.runs.size());
        std::iota(byX.begin(), byX.end(), size_t(0));
        std::sort(byX.begin(), byX.end(), [&](size_t l, size_t r) { return order[l] < order[r]; });
        std::vector<TextRun> visual;
        visual.reserve(line.runs.size());
        int x = 0;
        for (size_t k : byX) {
            visual.push_back(std::move(line.runs[k]));
            visual.back().x = float(x);
            x += visual.back().width;
        }
        line.runs = std::move(visual);
        line.width = x;
        return line;
    }

    // Line heights. The Latin display face keeps its own line metrics; a run of any other face (the
    // faces of the non-Latin languages, fallbacks for missing characters) takes the room its ink needs
    // there, with a small margin, within that face's own line metrics and no less than the Latin face's
    // at its size: script faces carry line metrics up to twice the em (Noto Sans Arabic), and Noto Sans
    // a third more than the display face, which would shrink a translated label well below the size
    // of the same label in English. The ink is pooled over all the text drawn in a face, so the lines
    // of a paragraph are equally tall.
    void SetLineExtents(std::vector<TextLine>& lines) {
        int reference = lib_.Resolve(kFontLatin).primary;
        if (reference < 0) reference = lib_.Resolve(style_.font).primary;
        std::map<int, InkExtent> ink;  // per face, in ems
        for (const TextLine& l : lines)
            for (const TextRun& r : l.runs) {
                if (!r.font || r.face == reference) continue;
                InkExtent e = lib_.Ink(r.face, r.utf8, r.script, r.Rtl());
                InkExtent& pooled = ink[r.face];
                pooled.up = std::max(pooled.up, e.up);
                pooled.down = std::max(pooled.down, e.down);
            }
        for (TextLine& l : lines) {
            if (l.runs.empty()) {
                // An empty line is as tall as the Latin face's.
                int px = spans_->empty() ? std::max(1, int(std::lround(style_.size))) : PixelSize(0);
                if (TTF_Font* f = lib_.Open(reference, px, 0, false)) {
                    l.ascent = TTF_FontAscent(f);
                    l.descent = -TTF_FontDescent(f);
                    l.lineSkip = TTF_FontLineSkip(f);
                }
                continue;
            }
            for (const TextRun& r : l.runs) {
                if (!r.font) continue;
                int ascent = r.ascent, descent = r.descent, lineSkip = r.lineSkip;
                if (r.face != reference) {
                    const float px = float(r.pixelSize);
                    const float margin = std::max(1.f, std::ceil(kInkMargin * px));
                    int floorUp = 0, floorDown = 0;
                    if (TTF_Font* f = lib_.Open(reference, r.pixelSize, 0, r.bold)) {
                        floorUp = TTF_FontAscent(f);
                        floorDown = -TTF_FontDescent(f);
                    }
                    const InkExtent& e = ink[r.face];
                    ascent = std::min(ascent, std::max(floorUp, int(std::ceil(e.up * px + margin))));
                    descent = std::min(descent, std::max(floorDown, int(std::ceil(e.down * px + margin))));
                    lineSkip = std::min(lineSkip, ascent + descent);
                }
                l.ascent = std::max(l.ascent, ascent);
                l.descent = std::max(l.descent, descent);
                l.lineSkip = std::max(l.lineSkip, lineSkip);
            }
        }
    }

    const TextStyle& style_;
    float outline_;  // pixels, within 0 to kMaxOutline
    FontLibrary& lib_;
    const std::vector<TextSpan>* spans_ = nullptr;
};

}  // namespace

TextLayout LayOutText(const std::string& utf8, const TextStyle& style) {
    return Shaper(style).Build(utf8);
}

void PrepareFont(TTF_Font* font, const TextRun& run) {
    TTF_SetFontScriptName(font, run.script);
    TTF_SetFontDirection(font, run.Rtl() ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
}

}  // namespace engine::text
