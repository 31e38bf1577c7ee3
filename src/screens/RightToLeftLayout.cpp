/*
 * Walks an object tree and flips each object's horizontal placement, then the parts of its
 * components that have a left and a right: landscape placement, label alignment, image fill and
 * pager. It flips whatever values it finds, so a second pass over the same tree would turn the
 * anchors and alignments back.
 */
#include "screens/RightToLeftLayout.h"

#include "engine/scene/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "screens/LandscapeRect.h"
#include "screens/ScrollSanp.h"

using namespace engine;

namespace screens {

namespace {

TextAnchor MirroredAnchor(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
            return TextAnchor::UpperRight;
        case TextAnchor::UpperRight:
            return TextAnchor::UpperLeft;
        case TextAnchor::MiddleLeft:
            return TextAnchor::MiddleRight;
        case TextAnchor::MiddleRight:
            return TextAnchor::MiddleLeft;
        case TextAnchor::LowerLeft:
            return TextAnchor::LowerRight;
        case TextAnchor::LowerRight:
            return TextAnchor::LowerLeft;
        default:
            return a;
    }
}

void MirrorFill(Image& img) {
    if (img.type != Image::Type::Filled) return;
    if (img.fillMethod == Image::FillMethod::Horizontal) {
        img.fillOrigin = img.fillOrigin == 0 ? 1 : 0;
    } else if (img.fillMethod == Image::FillMethod::Radial360) {
        // Right and left origins swap, and the sweep turns the other way.
        if (img.fillOrigin == 1 || img.fillOrigin == 3) img.fillOrigin = 4 - img.fillOrigin;
        img.fillClockwise = !img.fillClockwise;
    }
}

void MirrorObject(Object& o) {
    if (auto* rt = o.GetComponent<RectTransform>()) {
        const Vec2 at = rt->AnchoredPosition();
        const float min = rt->anchorMin.x;
        rt->anchorMin.x = 1 - rt->anchorMax.x;
        rt->anchorMax.x = 1 - min;
        // LandscapeRect stores no pivot, so this one flip serves both of its orientations.
        rt->pivot.x = 1 - rt->pivot.x;
        rt->SetAnchoredPosition({-at.x, at.y});
    }
    // After the rect: a part that follows the screen's shape takes its mirrored place at once.
    if (auto* land = o.GetComponent<LandscapeRect>()) land->MirrorHorizontally();
    if (auto* label = o.GetComponent<Label>()) label->alignment = MirroredAnchor(label->alignment);
    if (auto* img = o.GetComponent<Image>()) MirrorFill(*img);
    if (auto* pager = o.GetComponent<ScrollSanp>()) pager->Mirror();
}

}  // namespace

void MirrorRightToLeft(Object& root) {
    // Returning before the loop leaves out the whole subtree, not just the marked object.
    if (root.GetComponent<LeftToRight>()) return;
    MirrorObject(root);
    for (Object* child : root.Children()) MirrorRightToLeft(*child);
}

}  // namespace screens

const FieldList* LeftToRight::Fields() const {
    static const auto fields = FieldSet<LeftToRight>();
    return &fields;
}
