#pragma once
// A screen laid out for a language read right to left: every part's place mirrored about the middle of
// its parent (anchors, pivot, position, and the landscape place a part carries), lines aligned to the
// other side, bars filling from the right, pagers paging leftwards. Pictures and texts are never drawn
// flipped: a number, an icon or the hero reads as it does left to right.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace screens {

// Mirrors the layout of `root` and everything under it, once, after the copy has woken; a part that
// carries a LeftToRight keeps its place and layout.
void MirrorRightToLeft(engine::Object& root);

}  // namespace screens

// Marks a part that keeps its left-to-right layout in every language (the developer tools, whose
// previous / next arrows and selectors are not read as text).
class LeftToRight : public engine::ComponentOf<LeftToRight> {
  public:
    const char* TypeName() const override { return "LeftToRight"; }
    const engine::FieldList* Fields() const override;  // none: the mark is all
};
