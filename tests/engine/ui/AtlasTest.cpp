/*
 * Checks how SVG pictures become sprites packed into one atlas texture, and what is shown when a
 * picture cannot be used. The tests build atlases with FromSvgs from small documents made on the
 * spot, look sprites up by name and read their pixels straight from the texture. Failures are seen
 * in three ways: the list of broken names, the error log caught by a temporary sink, and the
 * magenta counted inside a sprite's rectangle. The last two tests cover atlases that are laid out
 * first and drawn when their pixels are requested.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

// Counts pixels of a sprite that are opaque and of the placeholder's magenta.
int MagentaPixels(const Sprite& s) {
    int n = 0;
    // The right and bottom edges are excluded, so a neighbouring sprite that touches this one is
    // not counted.
    for (int y = int(s.rect.y); y < int(s.rect.y + s.rect.h); ++y)
        for (int x = int(s.rect.x); x < int(s.rect.x + s.rect.w); ++x) {
            const uint8_t* p = s.texture->Pixel(x, y);
            n += p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255;
        }
    return n;
}

}  // namespace

TEST(SpriteAtlas, GameAtlasHasEveryPicture) {
    const SpriteAtlas& atlas = SpriteAtlas::Default();
    const std::vector<std::string> names = {
        "diamond",        "key",          "key_slot",    "chest",
        "star",           "star_empty",   "lock",        "badge_level",
        "badge_vip",      "button_green", "button_blue", "button_orange",
        "button_grey",    "button_round", "panel",       "icon_home",
        "icon_settings",  "icon_store",   "icon_vip",    "icon_missions",
        "icon_challenge", "icon_sound",   "icon_haptic", "icon_play",
        "icon_close",     "icon_video",   "icon_gift",   "icon_check",
        "icon_arrow",     "hand",         "stage_mark",  "stage_mark_done",
        "stage_mark_vip", "bar_frame",    "bar_fill",    "tab",
        "tab_active",     "logo",         "new_sign",    "confetti"};
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(atlas.Broken().empty()) << atlas.Broken().front();
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        // Find returns a placeholder for an unknown name, so without this stop the checks below
        // would examine the wrong picture.
        ASSERT_TRUE(atlas.Has(n));
        SpritePtr s = atlas.Find(n);
        EXPECT_FALSE(s->placeholder);
        EXPECT_GT(s->rect.w, 8);
        EXPECT_GT(s->rect.h, 8);
        EXPECT_EQ(s->texture, atlas.Texture());
        EXPECT_EQ(MagentaPixels(*s), 0);
    }
    // Sprites do not overlap.
    std::vector<SpritePtr> all;
    for (const auto& n : atlas.Names()) all.push_back(atlas.Find(n));
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const UiRect &a = all[i]->rect, &b = all[j]->rect;
            // Two rectangles are apart if one ends at or before the start of the other on either
            // axis. Touching is allowed: one covering x 0 to 40 and one starting at 40 pass.
            bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << all[i]->name << " overlaps " << all[j]->name;
        }
}

TEST(SpriteAtlas, BrokenOrMissingPicturesShowThePlaceholderAndAreLogged) {
    std::vector<std::string> errors;
    // The sink holds a reference to a local vector, so the previous one has to be put back before
    // the test returns.
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors.push_back(m);
    });
    // One usable picture beside three different failures: markup that breaks off, no text at all,
    // and a width of 90000.
    auto atlas = SpriteAtlas::FromSvgs({
        {"good",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#0a0"/></svg>)"},
        {"broken", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" <rect"},
        {"empty", ""},
        {"huge", R"(<svg xmlns="http://www.w3.org/2000/svg" width="90000" height="10"/>)"},
    });
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(atlas->Broken().size(), 3u);
    SpritePtr good = atlas->Find("good");
    EXPECT_FALSE(good->placeholder);
    EXPECT_EQ(good->NativeSize(), Vec2(40, 20));
    const uint8_t* p = good->texture->Pixel(int(good->rect.x) + 5, int(good->rect.y) + 5);
    // The short colour #0a0 doubles each digit, so green is 0xAA.
    EXPECT_EQ(p[1], 0xAA);
    EXPECT_EQ(p[3], 255);
    for (const char* n : {"broken", "empty", "huge"}) {
        SpritePtr s = atlas->Find(n);
        EXPECT_TRUE(s->placeholder) << n;
        EXPECT_GT(MagentaPixels(*s), 100) << n;
    }
    // Drops the three loading errors, so that what is counted next comes from the lookups alone.
    errors.clear();
    SpritePtr missing = atlas->Find("no_such_picture");
    atlas->Find("no_such_picture");
    SetLogSink(old);
    EXPECT_EQ(missing, atlas->Placeholder());
    EXPECT_EQ(errors.size(), 1u);  // once per name
}

namespace {

// A document of 1.6 KB that takes minutes to draw: a blurred square referenced 6^7 times through
// groups of groups.
std::string SlowSvg() {
    // The third literal needs its own delimiter because the text url(#b)" contains the two
    // characters that would end a plain raw string.
    std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="64" height="64">)"
        R"(<defs><filter id="b"><feGaussianBlur stdDeviation="4"/></filter>)"
        R"svg(<rect id="g0" width="30" height="30" fill="red" filter="url(#b)"/>)svg";
    // Each group uses the one before it six times, so g1 draws the square 6 times, g2 36 times and
    // g7 279936 times, while the text grows by six short elements a level.
    for (int level = 1; level < 8; ++level) {
        svg += "<g id=\"g" + std::to_string(level) + "\">";
        for (int copy = 0; copy < 6; ++copy)
            svg += "<use xlink:href=\"#g" + std::to_string(level - 1) + "\" x=\"" + std::to_string(copy) +
                   "\"/>";
        svg += "</g>";
    }
    return svg + R"(</defs><use xlink:href="#g7"/></svg>)";
}

// The extra text is placed inside the opening svg tag right after the closing quote of height, so
// it has to begin with a space.
std::string Square(int side, const std::string& extra = "") {
    const std::string s = std::to_string(side);
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + s + R"(" height=")" + s + "\"" + extra +
           R"(><rect width=")" + s + R"(" height=")" + s + R"(" fill="#0a0"/></svg>)";
}

}  // namespace

// Pictures are outside input: each is bounded in drawing time, in size, and all of them together in
// atlas memory; what overruns shows the placeholder and is logged, and the others are drawn.
TEST(SpriteAtlas, PicturesOverTheirLimitsShowThePlaceholder) {
    std::vector<std::string> errors;
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors.push_back(m);
    });
    // The sizes are chosen around these limits: 200 is the largest side allowed and 201 is one too
    // many. With the 200 square in a 256 atlas, a strip of 56 remains on either axis, too narrow
    // for the 150 square but enough for those of 40 and 20.
    AtlasLimits limits;
    limits.secondsPerPicture = 0.5;
    limits.maxSide = 200;
    limits.maxAtlasSide = 256;
    // A slice attribute far longer than any picture needs, read without recursion.
    const std::string longSlice = " data-slice=\"" + std::string(300000, '7') + " 1 2 3\"";
    auto atlas = SpriteAtlas::FromSvgs(
        {
            {"a_first", Square(40, " data-slice=\"4 5 6 7\"")},
            {"b_slow", SlowSvg()},
            {"c_after_slow", Square(40, longSlice)},
            {"d_too_big", Square(201)},
            {"e_large", Square(200)},
            {"f_no_room", Square(150)},
            {"g_small", Square(20)},
        },
        1, limits);
    SetLogSink(old);
    // The letter prefixes make name order match the order of the list above, and the checks on
    // errors below depend on that same order.
    EXPECT_EQ(atlas->Broken(), (std::vector<std::string>{"b_slow", "d_too_big", "f_no_room"}));
    // Stops the test here if the count differs, since the next lines index the vector.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("took longer than 0.5 s"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("1 to 200 pixels a side"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("atlas is full"), std::string::npos) << errors[2];
    for (const char* drawn : {"a_first", "c_after_slow", "e_large", "g_small"}) {
        SCOPED_TRACE(drawn);
        SpritePtr s = atlas->Find(drawn);
        EXPECT_FALSE(s->placeholder);
        EXPECT_EQ(MagentaPixels(*s), 0);
        EXPECT_EQ(s->texture->Pixel(int(s->rect.x) + 2, int(s->rect.y) + 2)[1], 0xAA);
    }
    // The border holds the four slice numbers in reverse order: "4 5 6 7" becomes (7, 6, 5, 4).
    EXPECT_EQ(atlas->Find("a_first")->border, Vec4(7, 6, 5, 4));
    EXPECT_EQ(atlas->Find("c_after_slow")->border, Vec4(0));  // the number is out of range
    EXPECT_TRUE(atlas->Find("b_slow")->placeholder);
    EXPECT_LE(atlas->Texture()->width, 256);
    EXPECT_LE(atlas->Texture()->height, 256);
}

// A run that never shows a picture measures and packs the atlas but draws it only if its pixels are
// asked for: the same sprites, and, once drawn, the same pixels.
TEST(SpriteAtlas, AnUnseenAtlasIsLaidOutAtOnceAndDrawnOnFirstUse) {
    const std::map<std::string, std::string> svgs = {
        {"a_sliced", Square(40, " data-slice=\"4 5 6 7\"")},
        {"b_broken", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" <rect"},
        {"c_small", Square(20)},
    };
    // A picture handed over as finished pixels, with four bytes for each of its 64 pixels. It goes
    // through both atlases beside the SVG ones.
    RgbaPicture drawn;
    drawn.w = drawn.h = 8;
    drawn.rgba.assign(8 * 8 * 4, 200);
    auto now = SpriteAtlas::FromSvgs(svgs, 1, {}, {{"d_drawn", drawn}});
    // The switch is static and affects atlases built afterwards, so it is turned off again
    // straight after this one is built. Left on, it would change what later tests get.
    SpriteAtlas::SetPicturesUnseen(true);
    auto later = SpriteAtlas::FromSvgs(svgs, 1, {}, {{"d_drawn", drawn}});
    SpriteAtlas::SetPicturesUnseen(false);
    EXPECT_EQ(later->Names(), now->Names());
    EXPECT_EQ(later->Broken(), now->Broken());
    for (const std::string& n : now->Names()) {
        SCOPED_TRACE(n);
        const UiRect &a = later->Find(n)->rect, &b = now->Find(n)->rect;
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h);
        EXPECT_EQ(later->Find(n)->border, now->Find(n)->border);
        EXPECT_EQ(later->Find(n)->pixelsPerUnit, now->Find(n)->pixelsPerUnit);
    }
    EXPECT_EQ(later->Texture()->width, now->Texture()->width);
    EXPECT_EQ(later->Texture()->height, now->Texture()->height);
    EXPECT_TRUE(later->Texture()->rgba.empty()) << "not drawn before it is asked for";
    later->Texture()->EnsurePixels();
    // Compared after EnsurePixels, which fills the buffer that was empty a moment ago.
    EXPECT_TRUE(later->Texture()->rgba == now->Texture()->rgba);
}

// A picture that measured well but fails when it is finally drawn shows checks in its own place.
TEST(SpriteAtlas, AnUnseenPictureThatFailsWhenDrawnShowsChecks) {
    std::vector<std::string> errors;
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors.push_back(m);
    });
    AtlasLimits limits;
    limits.secondsPerPicture = 0.3;
    SpriteAtlas::SetPicturesUnseen(true);
    auto atlas = SpriteAtlas::FromSvgs({{"a_good", Square(40)}, {"b_slow", SlowSvg()}}, 1, limits);
    SpriteAtlas::SetPicturesUnseen(false);
    // Building the atlas measures the slow picture without drawing it, so its time limit has not
    // come into play yet.
    EXPECT_TRUE(errors.empty());
    // Drawing happens here, so the sink must still be in place to catch the error.
    atlas->Texture()->EnsurePixels();
    SetLogSink(old);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'b_slow'"), std::string::npos) << errors[0];
    SpritePtr slow = atlas->Find("b_slow");
    // The layout was fixed when the picture was measured, so the failed sprite keeps its own 64 x
    // 64 place and does not share the common placeholder.
    EXPECT_EQ(slow->NativeSize(), Vec2(64, 64));
    // The checks cover half the area in magenta: 2048 of 4096 pixels.
    EXPECT_EQ(MagentaPixels(*slow), 64 * 64 / 2);
    EXPECT_EQ(MagentaPixels(*atlas->Find("a_good")), 0);
}
