#pragma once
// Sprites: named rectangles of an atlas texture. The UI pictures are SVG files under assets/ui/,
// rasterised into one atlas at start; a picture that is missing or cannot be read draws a
// magenta checker instead (logged once).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

struct Sprite {
    std::string name;
    TexturePtr texture;
    UiRect rect;               // pixels inside the texture
    Vec4 border{0};            // nine-slice insets in pixels: left, bottom, right, top
    float pixelsPerUnit = 1;   // texture pixels per canvas unit
    bool placeholder = false;  // drawn in place of a missing or broken picture

    // The size in canvas units the picture was drawn for.
    Vec2 NativeSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
    // Texture coordinates of a point given as 0..1 of the sprite (y up).
    Vec2 Uv(Vec2 f) const;
};
using SpritePtr = std::shared_ptr<const Sprite>;

// What one atlas may cost. Pictures are outside input: a small file can ask for a huge picture or
// for hours of drawing.
struct AtlasLimits {
    int maxSide = 1024;             // pixels a side of one picture
    int maxAtlasSide = 4096;        // pixels a side of the atlas texture (64 MiB at most)
    double secondsPerPicture = 2;   // drawing time of one picture before it is given up
    size_t maxFileBytes = 1 << 20;  // size of one SVG file
};

// A picture the program draws itself (RGBA8, straight alpha, rows top to bottom), packed into an atlas
// beside the SVG pictures.
struct RgbaPicture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};
using PictureMaker = std::function<std::map<std::string, RgbaPicture>()>;

class SpriteAtlas {
  public:
    // Rasterises every .svg file of the assets folder `folder` ("ui") at `pixelsPerUnit` pixels per
    // SVG unit into one texture; files are read as every resource is (Resources). A file that cannot
    // be read or drawn within `limits` gets the placeholder under its name (logged).
    static std::shared_ptr<SpriteAtlas> LoadFolder(const std::string& folder, float pixelsPerUnit = 1,
                                                   const AtlasLimits& limits = {});
    // Builds an atlas from SVG texts (name -> document); same rules as LoadFolder.
    // `drawn` pictures (one pixel a canvas unit) are packed too; one of the wrong size is refused.
    static std::shared_ptr<SpriteAtlas> FromSvgs(const std::map<std::string, std::string>& svgs,
                                                 float pixelsPerUnit = 1, const AtlasLimits& limits = {},
                                                 const std::map<std::string, RgbaPicture>& drawn = {});
    // Pictures the program draws into the game's atlas when it is loaded (its item pictures).
    static void SetDrawnPictures(PictureMaker make);
    // Set for a run that never shows a picture (headless without a screenshot): a picture maker may
    // then hand over pictures of the right size whose pixels it did not draw.
    static void SetPicturesUnseen(bool unseen);
    static bool PicturesUnseen();
    // The game's atlas: assets/ui/*.svg, loaded on first use.
    static SpriteAtlas& Default();
    static void SetDefault(std::shared_ptr<SpriteAtlas> atlas);

    // The sprite of that name; the placeholder (logged once per name) when there is none.
    SpritePtr Find(const std::string& name) const;
    bool Has(const std::string& name) const { return sprites_.count(name) != 0; }
    std::vector<std::string> Names() const;
    const TexturePtr& Texture() const { return texture_; }
    SpritePtr Placeholder() const { return placeholder_; }
    // Names whose picture could not be drawn.
    const std::vector<std::string>& Broken() const { return broken_; }
    // A plain white sprite (solid panels and tinted rectangles).
    SpritePtr White() const { return white_; }

  private:
    std::map<std::string, SpritePtr> sprites_;
    TexturePtr texture_;
    SpritePtr placeholder_;
    SpritePtr white_;
    std::vector<std::string> broken_;
    mutable std::vector<std::string> reported_;
};

}  // namespace engine
