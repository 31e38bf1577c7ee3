#pragma once
// A screen laid out for a language read right to left: every part's place mirrored about the middle of
// its parent (anchors, pivot, position, and the landscape place a part carries), lines aligned to the
// other side, bars filling from the right, pagers paging leftwards. Pictures and texts are never drawn
// flipped: a number, an icon or the hero reads as it does left to right.
#include "engine/scene/Object.h"

namespace screens {

// Mirrors the layout of `root` and everything under it, once, after the copy has woken.
void MirrorRightToLeft(engine::Object& root);

}  // namespace screens
