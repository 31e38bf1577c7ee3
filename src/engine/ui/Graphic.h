#pragma once
// What a UI object draws: images (atlas sprites, plain, nine-sliced or filled) and text labels.
// Graphics are plain data; the UI system turns them into draw-list quads, in sibling order.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/text/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace engine {

// Collects one graphic's quads; corners are given in the graphic's local space (its rect, y up).
class UiBatch {
  public:
    virtual ~UiBatch() = default;
    // `snap`: move the quad to whole screen pixels when it is not rotated (crisp text).
    virtual void Add(const Vec2 local[4], const Vec2 uv[4], const Color& color, const TexturePtr& texture,
                     bool snap = false) = 0;
    // Screen pixels per canvas unit of the graphic (canvas scale times the objects' scales).
    virtual float PixelScale() const = 0;
    // Alpha of the enclosing canvas groups.
    virtual float Alpha() const = 0;
};

class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // takes pointer hits (and so blocks what lies below)
    // Tint set by a control for its pressed or disabled look; multiplies `color`. Not scene data.
    Color stateTint{1, 1, 1, 1};

    RectTransform* Rect() const { return GetObject().GetComponent<RectTransform>(); }
    // Whether a world-space point falls on this graphic.
    virtual bool Hit(Vec3 world) const;
    virtual void Emit(UiBatch& batch) = 0;
    const FieldList* Fields() const override;

  protected:
    Color Tint(const UiBatch& batch) const;
};

class Image : public Graphic {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<Image>(); }
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
    // Radial360 0 bottom, 1 right, 2 top, 3 left.

    SpritePtr sprite;  // null draws a plain rectangle of `color`
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;  // 0..1
    bool preserveAspect = false;
    bool fillCenter = true;  // Sliced: draw the middle part

    const char* TypeName() const override { return "Image"; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
    const FieldList* Fields() const override;

    // The named sprite of the game's atlas (the placeholder when it has none).
    void SetSprite(const std::string& name);
    void SetSprite(SpritePtr s) { sprite = std::move(s); }
    // Sizes the rect to the sprite's native size.
    void SetNativeSize();
    void Emit(UiBatch& batch) override;

  private:
    void EmitSimple(UiBatch& b, const RectF& r, const Color& c);
    void EmitSliced(UiBatch& b, const RectF& r, const Color& c);
    void EmitFilled(UiBatch& b, const RectF& r, const Color& c);
    RectF AspectRect(const RectF& r) const;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Label : public Graphic {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<Label>(); }
    std::string text;
    std::string font = kFontLatin;  // a font name ("Latin", "Other") or a fontconfig pattern
    float fontSize = 36;            // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;  // <size=..>, <color=..>, <b>
    bool wrap = true;      // break lines at the rect's width
    // Auto-size: the largest size from minSize to maxSize at which the text fits the rect.
    bool autoSize = false;
    float minSize = 10, maxSize = 72;
    // Auto-size keeps the text on one line when it fits there at this share of the size it would get
    // broken into lines, or more (0: break freely). Stops short names splitting off one syllable.
    float oneLineFrom = 0;
    // Text still wider than the rect at its size (auto-size at minSize) is drawn narrower, down to
    // this share of its width (1: never), so a long word of a translation stays inside its box.
    float condense = 1;
    float outline = 0;  // canvas units
    Color outlineColor{0, 0, 0, 1};
    float lineSpacing = 1;

    Label() { raycastTarget = false; }
    const char* TypeName() const override { return "Label"; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Label>(*this); }
    const FieldList* Fields() const override;

    // Size of the text in canvas units without wrapping, at the font size.
    Vec2 PreferredSize() const;
    // The font size in use after auto-size (canvas units).
    float ShownSize() const { return shownSize_; }
    // The texture drawn last (null before the first draw or for empty text).
    const TexturePtr& Drawn() const { return drawn_; }
    // Whether the text drawn last is wider or taller than the label's rect (auto-size at its smallest
    // size included): text that spills over what lies beside it.
    bool Overflows() const { return overflows_; }
    void Emit(UiBatch& batch) override;

  private:
    TextStyle StyleAt(float size, float pixelScale, const RectF& r) const;
    TexturePtr drawn_;
    TextStyle drawnStyle_;
    std::string drawnText_;
    float shownSize_ = 0;
    bool overflows_ = false;
    // auto-size memo
    std::string fitText_;
    Vec2 fitRect_{-1};
    float fitScale_ = -1, fitMin_ = -1, fitMax_ = -1;
    bool oneLine_ = false;  // auto-size kept the text on one line (oneLineFrom)
};

}  // namespace engine
