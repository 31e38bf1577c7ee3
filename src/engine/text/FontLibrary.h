#pragma once
// Inside the text module: font names -> installed font files (fontconfig), and open SDL_ttf fonts.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;
typedef struct _FcCharSet FcCharSet;
typedef struct hb_font_t hb_font_t;

namespace engine::text {

// One installed face: a file and the face index inside it.
struct FontFace {
    std::string file;
    int index = 0;
    FcCharSet* charset = nullptr;  // owned by the library
    int weight = -1;               // fontconfig's weight (80 regular, 200 bold); -1 unknown
    bool Has(char32_t cp) const;
};

// How far the ink of shaped text reaches above and below the baseline, in ems (both >= 0).
struct InkExtent {
    float up = 0, down = 0;
};

// A font name resolved: the primary face and the faces tried, in order, for missing characters.
struct FontChoice {
    int primary = -1;            // face id, -1 when no font at all is installed
    std::vector<int> fallbacks;  // face ids
};

class FontLibrary {
  public:
    static FontLibrary& Get();
    ~FontLibrary();

    // The faces for a font name ("Latin", or a fontconfig pattern).
    const FontChoice& Resolve(const std::string& font);
    // The face drawing `cp`: the primary when it has it, else the first fallback that has it, else
    // the best installed face fontconfig finds; the primary when none has it (notdef box).
    int FaceFor(const std::string& font, char32_t cp);
    const FontFace& Face(int id) const { return faces_[size_t(id)]; }
    // Whether `face` is drawn emboldened for `font`: a regular face standing in for a bold font's
    // characters (Droid Sans Fallback's CJK in the bold UI fonts), so the text keeps one weight.
    bool Emboldened(const std::string& font, int face);

    // Visible characters no installed face has, in the order first met.
    const std::vector<char32_t>& Missing() const { return missing_; }

    // An open font for a face at a pixel size; null when the file cannot be opened (logged once).
    TTF_Font* Open(int face, int pixelSize, int outline, bool bold);

    // The ink of `utf8` shaped by HarfBuzz in `face` (ISO 15924 `script`, right to left when `rtl`),
    // marks placed where the font puts them; empty when the face cannot be read.
    InkExtent Ink(int face, const std::string& utf8, const char* script, bool rtl);

  private:
    FontLibrary();
    int FaceFromPattern(const std::string& pattern, bool warnIfMissing);
    int AddFace(const std::string& file, int index, FcCharSet* charset, int weight);
    int SearchAll(const std::string& font, char32_t cp);
    void NoteMissing(char32_t cp);

    bool fcReady_ = false;
    bool ttfReady_ = false;
    std::vector<FontFace> faces_;
    std::map<std::pair<std::string, int>, int> faceIds_;
    std::map<std::string, std::vector<std::string>> names_;  // name -> patterns
    std::unordered_map<std::string, FontChoice> choices_;
    std::map<std::pair<std::string, char32_t>, int> charFaces_;
    std::map<std::tuple<int, int, int, bool>, TTF_Font*> open_;
    std::map<int, bool> openFailed_;
    std::map<int, hb_font_t*> shapers_;  // per face, at its units per em; null when unreadable
    std::vector<char32_t> missing_;
};

}  // namespace engine::text
