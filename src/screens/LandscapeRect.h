#pragma once
// Places a screen part differently when the screen is wider than tall: its anchor (both corners),
// anchored position, scale and (when given) size for landscape, written in the layout beside the portrait
// ones. The portrait values are the rect's own, taken when the part is made; the part follows the screen when
// it turns.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class LandscapeRect : public engine::ComponentOf<LandscapeRect> {
  public:
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 position{0, 0};
    float scale = 1;
    engine::Vec2 size{0, 0};  // the rect's size in landscape; zero keeps the portrait size

    const char* TypeName() const override { return "LandscapeRect"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Update() override;
    // Mirrors the part's place in both orientations about the middle of its parent (a layout read right
    // to left), before or after Awake; the rect itself is mirrored by the caller first.
    void MirrorHorizontally();

  private:
    void Apply(bool landscape);
    engine::Vec2 portraitMin_, portraitMax_, portraitPos_, portraitSize_;
    engine::Vec3 portraitScale_{1};
    int shown_ = -1;  // the orientation applied: -1 none yet, 0 portrait, 1 landscape
};
