#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/Text.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Utf8.h"

using namespace engine;

namespace {

struct Ink {
    int count = 0;
    double sumX = 0;
    double MeanX() const { return count ? sumX / count : -1; }
};

// Pixels whose colour is mostly `channel` (0 red, 1 green, 2 blue) and clearly visible.
Ink InkOf(const Texture& t, int channel) {
    Ink ink;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const uint8_t* p = &t.rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
            if (p[3] < 128) continue;
            bool dominant = true;
            for (int k = 0; k < 3; ++k)
                if (k != channel && p[k] > 100) dominant = false;
            if (dominant && p[channel] > 150) {
                ++ink.count;
                ink.sumX += x;
            }
        }
    return ink;
}

int OpaquePixels(const Texture& t) {
    int n = 0;
    for (size_t i = 3; i < t.rgba.size(); i += 4) n += t.rgba[i] > 0;
    return n;
}

TextStyle Style(float size = 40) {
    TextStyle s;
    s.size = size;
    return s;
}

// The code points in reverse order: how a right-to-left word stands in a left-to-right listing.
std::string Rev(const std::string& utf8) {
    std::vector<char32_t> cps = text::DecodeUtf8(utf8);
    std::string out;
    for (size_t i = cps.size(); i-- > 0;) text::AppendUtf8(out, cps[i]);
    return out;
}

// The characters of a layout from left to right, lines joined by newlines.
std::string VisualOrder(const text::TextLayout& layout) {
    std::string out;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        if (i > 0) out += '\n';
        for (const text::TextRun& r : layout.lines[i].runs) out += r.Rtl() ? Rev(r.utf8) : r.utf8;
    }
    return out;
}

// Mean x of the ink of `channel` in the middle third of its height minus that in the top and bottom
// thirds: negative for a bracket bowed to the left like "(", positive for one like ")".
double BowOf(const Texture& t, int channel) {
    std::vector<double> sum(size_t(t.height), 0), count(size_t(t.height), 0);
    int top = t.height, bottom = -1;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const uint8_t* p = &t.rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
            bool ink = p[3] >= 128 && p[channel] > 150;
            for (int k = 0; k < 3; ++k)
                if (k != channel && p[k] > 100) ink = false;
            if (!ink) continue;
            sum[size_t(y)] += x;
            count[size_t(y)] += 1;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    double mid = 0, midN = 0, ends = 0, endsN = 0;
    int third = (bottom - top + 1) / 3;
    for (int y = top; y <= bottom; ++y) {
        bool middle = y >= top + third && y <= bottom - third;
        (middle ? mid : ends) += sum[size_t(y)];
        (middle ? midN : endsN) += count[size_t(y)];
    }
    return midN > 0 && endsN > 0 ? mid / midN - ends / endsN : 0;
}

}  // namespace

TEST(Text, RasterisesLatinWithInkAndMeasuredSize) {
    TextStyle s = Style();
    TexturePtr t = RasterizeText("DRAG TO START", s);
    ASSERT_TRUE(t);
    TextMetrics m = MeasureText("DRAG TO START", s);
    EXPECT_EQ(t->width, int(std::ceil(m.width)));
    EXPECT_EQ(t->height, int(std::ceil(m.height)));
    EXPECT_GT(m.width, m.height * 3);
    EXPECT_GT(OpaquePixels(*t), 500);
    EXPECT_EQ(m.lines, 1);
    EXPECT_FALSE(RasterizeText("", s));
}

TEST(Text, LinesBreakAtNewlinesAndWrapAtSpaces) {
    TextStyle s = Style(30);
    TextMetrics one = MeasureText("NO THANKS", s);
    TextMetrics two = MeasureText("NO\nTHANKS", s);
    EXPECT_EQ(two.lines, 2);
    EXPECT_GT(two.height, one.height * 1.5f);
    EXPECT_LT(two.width, one.width);

    s.maxWidth = one.width * 0.8f;
    TextMetrics wrapped = MeasureText("NO THANKS", s);
    EXPECT_EQ(wrapped.lines, 2);
    EXPECT_LE(wrapped.width, s.maxWidth);
    // A single word wider than the line is not broken.
    s.maxWidth = 10;
    EXPECT_EQ(MeasureText("CONGRATULATIONS", s).lines, 1);
}

TEST(Text, CjkWrapsBetweenCharactersButNotAtClosingOrOpeningMarks) {
    struct Case {
        std::string text;
        size_t fit;       // characters of the text the width is measured for
        size_t nextLine;  // code point the second line starts with; 0: one line
    };
    const std::vector<Case> cases = {
        {"こんにちは", 5, 0},  // fits exactly, outline included: no wrap
        {"こんにちは", 4, 4},
        {"こんにちは。", 5, 4},    // the full stop does not start a line: "は。" moves down
        {"こんに「ちは」", 4, 3},  // the opening bracket does not end one
        {"VIPこんにちは", 3, 3},   // Latin followed by kana breaks between them
        {"ああ1000", 4, 2},        // a number among kana stays whole: it moves down entire
    };
    TextStyle s = Style(44);
    s.font = kFontOther;
    s.outline = 3.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<char32_t> cps = text::DecodeUtf8(c.text);
        std::string prefix;
        for (size_t i = 0; i < c.fit; ++i) text::AppendUtf8(prefix, cps[i]);
        s.maxWidth = 0;  // the prefix measured unwrapped
        s.maxWidth = MeasureText(prefix, s).width;
        text::TextLayout l = text::LayOutText(c.text, s);
        ASSERT_EQ(l.lines.size() > 1, c.nextLine != 0) << l.lines.size();
        EXPECT_LE(l.width, s.maxWidth);
        if (c.nextLine) {
            ASSERT_FALSE(l.lines[1].runs.empty());
            EXPECT_EQ(l.lines[1].runs[0].first, c.nextLine);
        }
    }
}

TEST(Text, ArabicIsShapedNotDrawnAsIsolatedForms) {
    // Joined (shaped) Arabic is narrower than the same letters drawn one by one in isolated forms.
    TextStyle s = Style(48);
    s.font = kFontOther;
    const std::vector<std::string> letters = {"\u0645", "\u0631", "\u062D", "\u0628", "\u0627"};  // مرحبا
    std::string word;
    float isolated = 0;
    for (const auto& l : letters) {
        word += l;
        isolated += MeasureText(l, s).width;
    }
    float shaped = MeasureText(word, s).width;
    EXPECT_GT(shaped, 0);
    EXPECT_LT(shaped, isolated * 0.95f);
}

TEST(Text, RightToLeftRunsAreOrderedFromTheRight) {
    TextStyle s = Style(48);
    s.font = kFontOther;
    s.richText = true;
    // Two Arabic words: the first in reading order is drawn on the right.
    TexturePtr ar = RasterizeText(
        "<color=#FF0000>\u0645\u0631\u062D\u0628\u0627</color> "
        "<color=#0000FF>\u0633\u0644\u0627\u0645</color>",
        s);
    ASSERT_TRUE(ar);
    Ink red = InkOf(*ar, 0), blue = InkOf(*ar, 2);
    ASSERT_GT(red.count, 20);
    ASSERT_GT(blue.count, 20);
    EXPECT_GT(red.MeanX(), blue.MeanX());

    // A Latin word after Arabic text in a right-to-left line lands on its left.
    TexturePtr mixed =
        RasterizeText("<color=#FF0000>\u0633\u0644\u0627\u0645</color> <color=#0000FF>VIP</color>", s);
    ASSERT_TRUE(mixed);
    EXPECT_GT(InkOf(*mixed, 0).MeanX(), InkOf(*mixed, 2).MeanX());

    // Left-to-right text keeps its order.
    TexturePtr ltr = RasterizeText("<color=#FF0000>LEVEL</color> <color=#0000FF>COMPLETE</color>", s);
    ASSERT_TRUE(ltr);
    EXPECT_LT(InkOf(*ltr, 0).MeanX(), InkOf(*ltr, 2).MeanX());
}

TEST(Text, BidiPutsNeutralsNumbersAndForeignWordsWhereTheAlgorithmDoes) {
    struct Case {
        std::string text;
        std::string visual;  // code points from left to right
        bool rtl;            // base direction of the first paragraph
    };
    const std::vector<Case> cases = {
        {"Hello · مرحبا · こんにちは", "Hello · " + Rev("مرحبا") + " · こんにちは", false},
        {"LEVEL 12 (COMPLETE)!", "LEVEL 12 (COMPLETE)!", false},
        {"Play שלום now", "Play " + Rev("שלום") + " now", false},
        {"النتيجة 42 نقطة", Rev("نقطة") + " 42 " + Rev("النتيجة"), true},
        {"مرحبا VIP 3!", "!VIP 3 " + Rev("مرحبا"), true},
        // Brackets stand where the bidi algorithm puts them (drawn mirrored: see the next test).
        {"مرحبا (سلام)", ")" + Rev("سلام") + "( " + Rev("مرحبا"), true},
        {"(١٢٣) مرحبا", Rev("مرحبا") + " )١٢٣(", true},
        // Each paragraph finds its own direction; spans change no order.
        {"سلام\nScore: 10", Rev("سلام") + "\nScore: 10", true},
        {"<color=#FF0000>مرحبا</color> · <b>VIP</b> 3", "VIP 3 · " + Rev("مرحبا"), true},
        {"12:30 - 45", "12:30 - 45", false},
    };
    TextStyle s = Style(32);
    s.font = kFontOther;
    s.richText = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text::TextLayout l = text::LayOutText(c.text, s);
        EXPECT_EQ(VisualOrder(l), c.visual);
        ASSERT_FALSE(l.lines.empty());
        EXPECT_EQ(l.lines[0].rtl, c.rtl);
        // Runs abut from left to right and each names its own characters and span.
        std::vector<char32_t> plain = text::DecodeUtf8(StripRichText(c.text));
        for (const text::TextLine& line : l.lines) {
            float x = 0;
            for (const text::TextRun& r : line.runs) {
                EXPECT_FLOAT_EQ(r.x, x);
                x += float(r.width);
                EXPECT_GT(r.width, 0) << r.utf8;
                ASSERT_LE(r.last, plain.size());
                std::string range;
                for (size_t i = r.first; i < r.last; ++i) text::AppendUtf8(range, plain[i]);
                EXPECT_EQ(r.utf8, range);
                EXPECT_NE(l.spans[size_t(r.span)].text.find(r.utf8), std::string::npos) << r.utf8;
            }
        }
    }
    // Markup keeps its characters: the bold span is the Latin word, wherever it was moved.
    text::TextLayout marked = text::LayOutText("<color=#FF0000>مرحبا</color> · <b>VIP</b> 3", s);
    for (const text::TextRun& r : marked.lines[0].runs) EXPECT_EQ(r.bold, r.utf8 == "VIP") << r.utf8;
}

TEST(Text, BracketsAreMirroredInRightToLeftText) {
    struct Case {
        std::string text;
        int bow;  // -1 drawn like "(", +1 like ")"
    };
    const std::vector<Case> cases = {
        {"ABC <color=#FF0000>(</color>", -1},
        {"ABC <color=#FF0000>)</color>", 1},
        {"\u0633\u0644\u0627\u0645 <color=#FF0000>(</color>", 1},
        {"\u0633\u0644\u0627\u0645 <color=#FF0000>)</color>", -1},
    };
    TextStyle s = Style(64);
    s.font = kFontOther;
    s.richText = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TexturePtr t = RasterizeText(c.text, s);
        ASSERT_TRUE(t);
        ASSERT_GT(InkOf(*t, 0).count, 20);
        double bow = BowOf(*t, 0);
        EXPECT_GT(bow * c.bow, 1.0) << bow;
    }
}

TEST(Text, MissingGlyphsComeFromFallbackFonts) {
    std::string latin = FontFileFor(kFontLatin);
    ASSERT_FALSE(latin.empty());
    struct Case {
        const char* text;
        char32_t cp;
    };
    for (Case c : {Case{"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", U'\u0E2A'},        // Thai
                   Case{"\u0928\u092E\u0938\u094D\u0924\u0947", U'\u0928'},        // Devanagari
                   Case{"\u6BCE\u65E5\u30C1\u30E3\u30EC\u30F3\u30B8", U'\u6BCE'},  // Japanese
                   Case{"\uD55C\uAD6D\uC5B4", U'\uD55C'}}) {                       // Korean
        SCOPED_TRACE(c.text);
        std::string file = FontFileForChar(kFontLatin, c.cp);
        EXPECT_FALSE(file.empty());
        EXPECT_NE(file, latin);
        TexturePtr t = RasterizeText(std::string("LEVEL ") + c.text, Style(36));
        ASSERT_TRUE(t);
        EXPECT_GT(OpaquePixels(*t), 300);
    }
    EXPECT_EQ(FontFileForChar(kFontLatin, U'A'), latin);
}

TEST(Text, MissingFontWarnsOnceAndStillDraws) {
    std::vector<std::string> warnings;
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Warn) warnings.push_back(m);
    });
    TextStyle s = Style();
    s.font = "Nonexistent Display Face:style=Bold";
    TexturePtr a = RasterizeText("STORE", s);
    TexturePtr b = RasterizeText("VIP", s);
    SetLogSink(old);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_GT(OpaquePixels(*a), 100);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Nonexistent Display Face"), std::string::npos);
}

TEST(Text, UncoveredScriptsAndBadBytesDoNotCrash) {
    // Egyptian hieroglyphs, an unassigned code point and malformed UTF-8.
    TextStyle s = Style();
    TexturePtr t = RasterizeText("\U00013000\U00013001 \xF4\x90\x80\x80 \xC3 OK \xFF", s);
    ASSERT_TRUE(t);
    EXPECT_GT(OpaquePixels(*t), 0);
    EXPECT_GT(MeasureText("\xE2\x82", s).width, 0);  // a truncated sequence draws a replacement mark
}

// A character no installed font has is noted once, with a warning; spaces and bidi marks never are.
TEST(Text, ACharacterNoFontDrawsIsNotedOnce) {
    std::vector<std::string> warnings;
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Warn) warnings.push_back(m);
    });
    TextStyle s = Style();
    s.font = kFontOther;
    MeasureText("A\u0378 \u200F\u0378\u00A0B", s);  // U+0378 is unassigned
    MeasureText("\u0378", s);
    SetLogSink(old);
    const std::vector<char32_t> missing = MissingGlyphs();
    EXPECT_EQ(std::count(missing.begin(), missing.end(), U'\u0378'), 1);
    for (char32_t quiet : {U' ', U'\u200F', U'\u00A0', U'A', U'B'})
        EXPECT_EQ(std::count(missing.begin(), missing.end(), quiet), 0) << unsigned(quiet);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("U+0378"), std::string::npos);
}

// A translation drawn in the faces of the non-Latin languages takes the room of its letters, not the
// faces' line metrics (Noto Sans Arabic's are twice the em, Noto Sans's a third above the display
// face's), so a label box made for the English text takes it at nearly the same size; no ink is cut.
TEST(Text, TranslationsTakeAboutTheRoomOfTheEnglishTextAndKeepTheirInk) {
    TextStyle latin = Style(100);
    const float english = MeasureText("LEVEL COMPLETE", latin).height;
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"Arabic", "\u0627\u0643\u062A\u0645\u0644 \u0627\u0644\u0645\u0633\u062A\u0648\u0649"},
        {"Arabic with marks", "\u0642\u064A\u0651\u0645\u0646\u0627 \u0634\u0643\u0631\u064B\u0627"},
        {"Russian", "\u0423\u0420\u041E\u0412\u0415\u041D\u042C \u041F\u0420\u041E\u0419\u0414\u0415\u041D"},
        {"Japanese", "\u30EC\u30D9\u30EB\u30AF\u30EA\u30A2"},
        {"digits", "1000"},
    };
    TextStyle other = Style(100);
    other.font = kFontOther;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const float height = MeasureText(c.text, other).height;
        EXPECT_LT(height, english * 1.4f);
        EXPECT_GE(height, english);
        TexturePtr t = RasterizeText(c.text, other);
        ASSERT_TRUE(t);
        for (int y : {0, t->height - 1})
            for (int x = 0; x < t->width; ++x) EXPECT_LT(t->Pixel(x, y)[3], 64) << "ink cut off at row " << y;
    }
}

// The lines of a paragraph in one face are equally tall, whichever letters each line holds.
TEST(Text, LinesOfAParagraphInOneFaceAreEquallyTall) {
    TextStyle s = Style(60);
    s.font = kFontOther;
    // Low letters only, then a line of tall ones with a tail below the baseline.
    text::TextLayout l = text::LayOutText("\u0633\u0633\n\u0644\u0627\u0645", s);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0].ascent, l.lines[1].ascent);
    EXPECT_EQ(l.lines[0].descent, l.lines[1].descent);
}

// Wrapped text stays within its width, the outline's whole-pixel padding included, at every size: a
// size at which it spilled over by a pixel made a label's auto-size give up larger sizes that fit.
TEST(Text, WrappedTextWithAFractionalOutlineStaysWithinItsWidth) {
    for (float outline : {2.5f, 3.3f})
        for (float size = 12; size <= 24; size += 0.5f) {
            TextStyle s = Style(size);
            s.outline = outline;
            s.maxWidth = 153.4f;
            const TextMetrics m = MeasureText("NIVEAUX STANDARD", s);
            EXPECT_LE(m.width, s.maxWidth) << "size " << size << ", outline " << outline;
        }
}

// Characters from a regular face standing in for a bold font (CJK from Droid Sans Fallback in the bold
// UI font) are drawn emboldened, so a translated label keeps the weight of the others; a regular
// font's text stays regular.
TEST(Text, ARegularFallbackForABoldFontIsEmboldened) {
    struct Case {
        const char* font;
        bool bold;
    };
    for (const Case& c : {Case{kFontOther, true}, Case{"Body", false}}) {
        TextStyle s = Style(40);
        s.font = c.font;
        text::TextLayout l = text::LayOutText("\u30EC\u30D9\u30EB", s);
        ASSERT_EQ(l.lines.size(), 1u);
        ASSERT_FALSE(l.lines[0].runs.empty());
        EXPECT_EQ(l.lines[0].runs[0].bold, c.bold) << c.font;
    }
}

TEST(Text, OutlineSurroundsTheFill) {
    TextStyle s = Style(40);
    s.color = Color(1, 1, 1);
    s.outline = 3;
    s.outlineColor = Color(0, 0, 1);
    TexturePtr t = RasterizeText("GO", s);
    ASSERT_TRUE(t);
    TextMetrics plain = MeasureText("GO", Style(40));
    EXPECT_NEAR(float(t->width), plain.width + 6, 1.f);
    EXPECT_GT(InkOf(*t, 2).count, 100);  // the outline is there
    int white = 0;
    for (size_t i = 0; i < t->rgba.size(); i += 4)
        white += t->rgba[i] > 200 && t->rgba[i + 1] > 200 && t->rgba[i + 2] > 200 && t->rgba[i + 3] > 200;
    EXPECT_GT(white, 100);  // and the fill is on top of it
}

TEST(Text, RichTextSizeMakesTextLarger) {
    TextStyle s = Style(40);
    s.richText = true;
    TextMetrics plain = MeasureText("CLAIM 3X", s);
    TextMetrics big = MeasureText("CLAIM <size=140%>3</size>X", s);
    EXPECT_GT(big.height, plain.height * 1.2f);
    EXPECT_GT(big.width, plain.width);
    s.richText = false;
    EXPECT_GT(MeasureText("CLAIM <size=140%>3</size>X", s).width, big.width);  // tags drawn as text
}

TEST(RichText, ParsesSpans) {
    struct Case {
        std::string in;
        std::vector<std::pair<std::string, float>> spans;  // text, size scale
    };
    const std::vector<Case> cases = {
        {"CLAIM <size=140%>3</size>X", {{"CLAIM ", 1}, {"3", 1.4f}, {"X", 1}}},
        {"<size=50%>a<size=200%>b</size>c</size>d", {{"a", 0.5f}, {"b", 2}, {"c", 0.5f}, {"d", 1}}},
        {"<size=80>big</size>", {{"big", 2}}},  // absolute, base size 40
        {"<SIZE=150%>x</SIZE>", {{"x", 1.5f}}},
        {"a</size>b", {{"ab", 1}}},                    // stray closing tag dropped
        {"<size=abc>x</size>", {{"<size=abc>x", 1}}},  // bad value: drawn as text
        {"1 < 2 > 0", {{"1 < 2 > 0", 1}}},
        {"<size=140%>open", {{"open", 1.4f}}},  // unclosed tag runs to the end
        {"<unknown>x", {{"<unknown>x", 1}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto spans = ParseRichText(c.in, 40);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].first);
            EXPECT_FLOAT_EQ(spans[i].sizeScale, c.spans[i].second);
        }
    }
}

TEST(RichText, ParsesColoursAndBold) {
    auto spans = ParseRichText("<color=#FF8000>hot</color><color=#00000080><b>dim</b></color>plain", 40);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_TRUE(spans[0].hasColor);
    EXPECT_EQ(spans[0].color, Color::Bytes(255, 128, 0));
    EXPECT_FALSE(spans[0].bold);
    EXPECT_EQ(spans[1].color, Color::Bytes(0, 0, 0, 128));
    EXPECT_TRUE(spans[1].bold);
    EXPECT_FALSE(spans[2].hasColor);
    EXPECT_EQ(StripRichText("<color=red>A</color> <size=2>B</size>"), "A B");
    EXPECT_EQ(ParseRichText("<color=#GG0000>x", 40)[0].text, "<color=#GG0000>x");
}

TEST(Text, CacheReturnsSameTextureAndEvictsLeastRecentlyUsed) {
    ClearTextCache();
    SetTextCacheLimits(2, size_t(64) << 20);
    TextStyle s = Style(20);
    TexturePtr a = RasterizeText("A", s);
    EXPECT_EQ(RasterizeText("A", s), a);
    TextStyle red = s;
    red.color = Color(1, 0, 0);
    EXPECT_NE(RasterizeText("A", red), a);  // colour is part of the key
    RasterizeText("A", s);                  // A (white) is now the most recent
    RasterizeText("B", s);                  // evicts red A
    EXPECT_EQ(GetTextCacheStats().entries, 2u);
    EXPECT_EQ(RasterizeText("A", s), a);
    SetTextCacheLimits(512, size_t(64) << 20);
}

// An outline read from a data file may be any number: a runaway width is drawn at the widest outline
// the renderer keeps, and one that is not a number draws none.
TEST(Text, ARunawayOutlineIsKeptInBounds) {
    for (const float outline : {1e23f, std::numeric_limits<float>::infinity(), std::nanf(""), -5.f}) {
        SCOPED_TRACE(outline);
        TextStyle s = Style(32);
        s.outline = outline;
        const text::TextLayout l = text::LayOutText("Claim", s);
        EXPECT_GE(l.pad, 0);
        EXPECT_LE(l.pad, 64);
        EXPECT_GT(l.width, 0);
    }
}
