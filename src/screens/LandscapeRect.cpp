/*
 * Switches a rect between two stored placements by comparing the screen's width and height in
 * Update. Awake has to record the portrait values before its own Update call, because Apply may
 * overwrite the rect at once. Apply runs only when the orientation differs from shown_ or after a
 * mirroring.
 */
#include "screens/LandscapeRect.h"

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

const FieldList* LandscapeRect::Fields() const {
    static const auto fields = FieldSet<LandscapeRect>()
                                   .Value("anchor", &LandscapeRect::anchor)
                                   .Value("position", &LandscapeRect::position)
                                   .Value("scale", &LandscapeRect::scale)
                                   .Value("size", &LandscapeRect::size);
    return &fields;
}

void LandscapeRect::Awake() {
    if (auto* rt = GetObject().GetComponent<RectTransform>()) {
        portraitMin_ = rt->anchorMin;
        portraitMax_ = rt->anchorMax;
        portraitPos_ = rt->AnchoredPosition();
        portraitSize_ = rt->sizeDelta;
    }
    portraitScale_ = GetObject().LocalScale();
    Update();
}

void LandscapeRect::Update() {
    const UiSystem& ui = GetWorld().Sys<UiSystem>();
    // A square screen counts as portrait.
    const int landscape = ui.ScreenWidth() > ui.ScreenHeight() ? 1 : 0;
    if (landscape != shown_) Apply(landscape == 1);
}

void LandscapeRect::MirrorHorizontally() {
    anchor.x = 1 - anchor.x;
    position.x = -position.x;
    // Not awake yet: the portrait place is taken from the (mirrored) rect when it wakes.
    if (shown_ < 0) return;
    // The old minimum is kept because the next line overwrites it: anchors 0.1 to 0.4 become 0.6
    // to 0.9.
    const float min = portraitMin_.x;
    portraitMin_.x = 1 - portraitMax_.x;
    portraitMax_.x = 1 - min;
    portraitPos_.x = -portraitPos_.x;
    Apply(shown_ == 1);
}

void LandscapeRect::Apply(bool landscape) {
    shown_ = landscape ? 1 : 0;
    auto* rt = GetObject().GetComponent<RectTransform>();
    if (!rt) return;
    rt->anchorMin = landscape ? anchor : portraitMin_;
    rt->anchorMax = landscape ? anchor : portraitMax_;
    // Without a landscape size, sizeDelta is written in neither orientation.
    if (size.x > 0 && size.y > 0) rt->sizeDelta = landscape ? size : portraitSize_;
    rt->SetAnchoredPosition(landscape ? position : portraitPos_);
    GetObject().SetLocalScale(landscape ? portraitScale_ * scale : portraitScale_);
}
