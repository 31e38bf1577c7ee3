/*
 * Maps a font name and a character to an installed face, and opens or shapes that face on request.
 * A name becomes patterns through a text table, fontconfig turns each pattern into a file and
 * index, and the result is a small integer id into one growing list of faces. Per-character lookup
 * starts from the name's primary face, then its fallbacks, then a search of the installed fonts.
 * Answers are cached, failures included, so a font installed later is not noticed for a name or
 * character already looked up. The single instance owns the SDL_ttf fonts, HarfBuzz fonts and
 * character sets it hands out or uses.
 */
#include "engine/text/FontLibrary.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace engine::text {

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which plain char
    // yields for UTF-8 bytes above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsGenericFamily(const std::string& family) {
    // These names are aliases that fontconfig replaces with a real family, so a match for them
    // never has to carry the requested name.
    static const std::set<std::string> generic = {"sans",      "sans-serif", "serif",   "monospace", "mono",
                                                  "system-ui", "emoji",      "cursive", "fantasy"};
    return generic.count(Lower(family)) != 0;
}

std::vector<std::string> Families(FcPattern* p) {
    std::vector<std::string> out;
    // The string belongs to the pattern, so a lowercased copy is stored and the list outlives
    // FcPatternDestroy.
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch; ++i)
        out.push_back(Lower(reinterpret_cast<const char*>(s)));
    return out;
}

// Every known script's name table line: "Name = pattern, pattern, ...".
std::map<std::string, std::vector<std::string>> ReadNameTable() {
    std::map<std::string, std::vector<std::string>> names;
    auto text = Resources::LoadText("fonts/fonts.txt", {});
    if (!text) {
        // With an empty table, Resolve passes the font name itself to fontconfig as a pattern.
        LogWarn("text: fonts/fonts.txt not found; font names are read as fontconfig patterns");
        return names;
    }
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Splitting at the first '=' leaves later ones in the pattern: "Latin = Foo:style=Bold"
        // gives the name "Latin" and the pattern "Foo:style=Bold".
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = Trim(line.substr(0, eq));
        std::vector<std::string> patterns;
        std::istringstream list(line.substr(eq + 1));
        std::string item;
        while (std::getline(list, item, ','))
            if (!Trim(item).empty()) patterns.push_back(Trim(item));
        // Names are stored only with at least one pattern, which lets Resolve read patterns[0]
        // unchecked. A repeated name replaces the earlier line, and case is kept, so lookups are
        // case-sensitive.
        if (!name.empty() && !patterns.empty()) names[name] = std::move(patterns);
    }
    return names;
}

}  // namespace

bool FontFace::Has(char32_t cp) const {
    // A face without a charset counts as having no characters, so lookup moves on to the next
    // candidate.
    return charset && FcCharSetHasChar(charset, FcChar32(cp));
}

FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() {
    // When this fails, pattern lookup and character search return -1 instead of calling
    // fontconfig.
    fcReady_ = FcInit() == FcTrue;
    if (!fcReady_) LogError("text: fontconfig failed to initialise; no text will be drawn");
    // SDL_ttf needs no video subsystem, so this works headless.
    ttfReady_ = TTF_WasInit() || TTF_Init() == 0;
    if (!ttfReady_) LogError(std::string("text: TTF_Init failed: ") + TTF_GetError());
    names_ = ReadNameTable();
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
    for (auto& [key, font] : open_) TTF_CloseFont(font);
    open_.clear();
    for (auto& [face, font] : shapers_)
        if (font) hb_font_destroy(font);
    // Releases the charset reference AddFace took for each face.
    for (auto& f : faces_)
        if (f.charset) FcCharSetDestroy(f.charset);
    if (ttfReady_) TTF_Quit();
}

int FontLibrary::AddFace(const std::string& file, int index, FcCharSet* charset, int weight) {
    auto key = std::make_pair(file, index);
    auto it = faceIds_.find(key);
    // The same file and index yield one id, however many patterns lead there. The charset and
    // weight of the first registration stay.
    if (it != faceIds_.end()) return it->second;
    FontFace f;
    f.file = file;
    f.index = index;
    // FcCharSetCopy takes a reference of our own, because the caller destroys the pattern that
    // owns this charset.
    f.charset = charset ? FcCharSetCopy(charset) : nullptr;
    f.weight = weight;
    faces_.push_back(f);
    // The id is the position in faces_. Faces are never removed or reordered, so an id stays
    // valid, but a reference from Face() may dangle once another face is added.
    int id = int(faces_.size()) - 1;
    faceIds_[key] = id;
    return id;
}

int FontLibrary::FaceFromPattern(const std::string& pattern, bool warnIfMissing) {
    if (!fcReady_) return -1;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return -1;
    // Read before the substitutions below, which add alias and default families to the pattern.
    // Afterwards the families asked for could not be told from the added ones.
    std::vector<std::string> wanted = Families(pat);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return -1;

    // FcFontMatch returns the closest font even when the family is not installed. For
    // "Foo:style=Bold" without Foo it may return another family, so the first requested family
    // must appear among the match's names, compared in lower case.
    bool familyFound = true;
    if (!wanted.empty() && !IsGenericFamily(wanted[0])) {
        std::vector<std::string> got = Families(match);
        familyFound = std::find(got.begin(), got.end(), wanted[0]) != got.end();
    }
    int id = -1;
    if (familyFound) {
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* cs = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetCharSet(match, FC_CHARSET, 0, &cs);
            int weight = -1;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            id = AddFace(reinterpret_cast<const char*>(file), index, cs, weight);
        }
    }
    // The file string and charset belong to the match, so it may go only after AddFace has copied
    // both.
    FcPatternDestroy(match);
    if (id < 0 && warnIfMissing) {
        LogWarn("text: font '" + pattern + "' is not installed; using a sans font instead");
        // Passing false stops the recursion after one step. The generic family also skips the name
        // check, so whatever sans font fontconfig offers is accepted.
        id = FaceFromPattern("sans-serif:style=Bold", false);
    }
    return id;
}

const FontChoice& FontLibrary::Resolve(const std::string& font) {
    auto it = choices_.find(font);
    // The returned reference stays valid while other names are added, since an unordered_map does
    // not move its elements when it grows.
    if (it != choices_.end()) return it->second;
    FontChoice choice;
    auto named = names_.find(font);
    std::vector<std::string> patterns =
        named != names_.end() ? named->second : std::vector<std::string>{font};
    // Only the primary warns and falls back to a sans font. Missing fallbacks are dropped
    // silently, as SearchAll can still find a face for a character.
    choice.primary = FaceFromPattern(patterns[0], true);
    for (size_t i = 1; i < patterns.size(); ++i) {
        int id = FaceFromPattern(patterns[i], false);
        if (id >= 0) choice.fallbacks.push_back(id);
    }
    return choices_.emplace(font, std::move(choice)).first->second;
}

int FontLibrary::SearchAll(const std::string& font, char32_t cp) {
    if (!fcReady_) return -1;
    // Ask fontconfig for an installed face that has this very character, close to the font's style.
    const FontChoice& choice = Resolve(font);
    FcPattern* pat = FcPatternCreate();
    if (choice.primary >= 0) {
        FcPattern* base = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(Face(choice.primary).file.c_str()),
                                          Face(choice.primary).index, nullptr, nullptr);
        int weight = 0;
        if (base && FcPatternGetInteger(base, FC_WEIGHT, 0, &weight) == FcResultMatch)
            FcPatternAddInteger(pat, FC_WEIGHT, weight);
        if (base) FcPatternDestroy(base);
    }
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* need = FcCharSetCreate();
    FcCharSetAddChar(need, FcChar32(cp));
    FcPatternAddCharSet(pat, FC_CHARSET, need);
    // The pattern holds its own reference to the charset, so ours can be released at once.
    FcCharSetDestroy(need);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
    FcPatternDestroy(pat);
    int found = -1;
    if (set) {
        // The sort ranks fonts by closeness and does not filter them, so each one is checked for
        // the character and the first that has it wins.
        for (int i = 0; i < set->nfont && found < 0; ++i) {
            FcCharSet* cs = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch) continue;
            if (!FcCharSetHasChar(cs, FcChar32(cp))) continue;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            int weight = -1;
            FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
            found = AddFace(reinterpret_cast<const char*>(file), index, cs, weight);
        }
        FcFontSetDestroy(set);
    }
    return found;
}

void FontLibrary::NoteMissing(char32_t cp) {
    // Line breaks, spaces and format marks (bidi marks, joiners) draw nothing of their own.
    const hb_unicode_general_category_t cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
    if (cat == HB_UNICODE_GENERAL_CATEGORY_CONTROL || cat == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
        cat == HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR ||
        cat == HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR ||
        cat == HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR)
        return;
    // Each character is recorded and logged once, which also keeps missing_ in the order first
    // met.
    if (std::find(missing_.begin(), missing_.end(), cp) != missing_.end()) return;
    missing_.push_back(cp);
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
    LogWarn(std::string("text: no installed font draws ") + hex + "; it shows as a box");
}

bool FontLibrary::Emboldened(const std::string& font, int face) {
    const int primary = Resolve(font).primary;
    if (face < 0 || primary < 0 || face == primary) return false;
    const int want = Face(primary).weight, have = Face(face).weight;
    // Bold is 200 and demibold 180 in fontconfig. A wanted 200 with a face of 80 is emboldened,
    // one of 180 is heavy enough already, and an unknown weight (-1) is left alone.
    return want >= FC_WEIGHT_BOLD && have >= 0 && have < FC_WEIGHT_DEMIBOLD;
}

int FontLibrary::FaceFor(const std::string& font, char32_t cp) {
    const FontChoice& choice = Resolve(font);
    // The common case is answered before the cache, so charFaces_ holds only characters the
    // primary lacks.
    if (choice.primary >= 0 && Face(choice.primary).Has(cp)) return choice.primary;
    auto key = std::make_pair(font, cp);
    auto it = charFaces_.find(key);
    if (it != charFaces_.end()) return it->second;
    int id = -1;
    for (int f : choice.fallbacks)
        if (Face(f).Has(cp)) {
            id = f;
            break;
        }
    if (id < 0) id = SearchAll(font, cp);
    if (id < 0) {
        // Caching the primary here means a character nobody has is not searched for again. The id
        // is -1 when there is no primary either.
        id = choice.primary;
        NoteMissing(cp);
    }
    charFaces_[key] = id;
    return id;
}

TTF_Font* FontLibrary::Open(int face, int pixelSize, int outline, bool bold) {
    if (face < 0 || !ttfReady_) return nullptr;
    // Clamping before building the key lets all sizes above 1024 share one open font.
    pixelSize = std::clamp(pixelSize, 1, 1024);
    // Outline and style are state on the TTF_Font itself, so each combination needs a font of its
    // own. The library keeps ownership; callers must not close it.
    auto key = std::make_tuple(face, pixelSize, outline, bold);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    // Failure is remembered per face, not per size, so one unreadable file is tried and logged
    // once.
    if (openFailed_.count(face)) return nullptr;
    const FontFace& f = Face(face);
    TTF_Font* font = TTF_OpenFontIndex(f.file.c_str(), pixelSize, f.index);
    if (!font) {
        LogWarn("text: cannot open font " + f.file + ": " + TTF_GetError());
        openFailed_[face] = true;
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    open_[key] = font;
    return font;
}

InkExtent FontLibrary::Ink(int face, const std::string& utf8, const char* script, bool rtl) {
    InkExtent ink;
    if (face < 0 || utf8.empty()) return ink;
    auto it = shapers_.find(face);
    if (it == shapers_.end()) {
        hb_font_t* font = nullptr;
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(Face(face).file.c_str());
        if (blob) {
            hb_face_t* hbFace = hb_face_create(blob, unsigned(Face(face).index));
            // HarfBuzz returns an empty face rather than null for data it cannot read, so the
            // glyph count tells whether the file is usable.
            if (hb_face_get_glyph_count(hbFace) > 0) {
                font = hb_font_create(hbFace);
                const int upem = int(hb_face_get_upem(hbFace));
                // With the scale equal to the units per em, positions and extents come back in
                // font units, and dividing by upem below gives ems.
                hb_font_set_scale(font, upem, upem);
            }
            // The font keeps a reference to its face and the face to the blob, so both can be
            // released here.
            hb_face_destroy(hbFace);
            hb_blob_destroy(blob);
        }
        // A null is stored too, so an unreadable file is not loaded again.
        it = shapers_.emplace(face, font).first;
    }
    hb_font_t* font = it->second;
    if (!font) return ink;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, utf8.c_str(), int(utf8.size()), 0, int(utf8.size()));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, hb_script_from_string(script, -1));
    // Fills in only what is still unset, such as the language; the direction set above is kept.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    int up = 0, down = 0;
    for (unsigned i = 0; i < count; ++i) {
        hb_glyph_extents_t e;
        if (!hb_font_get_glyph_extents(font, info[i].codepoint, &e)) continue;
        // After shaping, codepoint holds a glyph index. HarfBuzz's y axis points up and height is
        // negative: a bearing of 700 with height -900 gives up 700 and down 200, or 0.7 and 0.2 em
        // at 1000 units per em.
        up = std::max(up, pos[i].y_offset + e.y_bearing);
        down = std::max(down, -(pos[i].y_offset + e.y_bearing + e.height));
    }
    hb_buffer_destroy(buf);
    const float upem = float(std::max(1u, hb_face_get_upem(hb_font_get_face(font))));
    ink.up = float(up) / upem;
    ink.down = float(down) / upem;
    return ink;
}

}  // namespace engine::text
