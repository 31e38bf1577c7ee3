/*
 * Computes a UI object's rectangle from its parent's and keeps the object's local position in step
 * with its anchors. Rect climbs through the parents on each call, so size changes show at once,
 * while positions are written by Apply and ApplyIn. Before writing, Pull compares the object's
 * position with written_ and adds any outside move to anchored_.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

RectF RectTransform::ParentRect() const {
    Object* parent = GetObject().Parent();
    if (!parent) return {};
    auto* prt = parent->GetComponent<RectTransform>();
    return prt ? prt->Rect() : RectF{};
}

RectF RectTransform::Rect() const {
    return RectIn(ParentRect());
}

RectF RectTransform::RectIn(const RectF& parent) const {
    // In a parent 400 wide with anchors 0 and 1, a sizeDelta of -32 gives 368, and a centred pivot
    // puts x at -184.
    Vec2 size = (anchorMax - anchorMin) * parent.Size() + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::Pull() const {
    if (driven) return;
    Vec3 local = GetObject().LocalPosition();
    if (local.x != written_.x || local.y != written_.y) {
        anchored_ += Vec2(local.x - written_.x, local.y - written_.y);
        written_ = local;
    }
}

void RectTransform::Apply() {
    if (!driven) ApplyIn(ParentRect());
}

void RectTransform::ApplyIn(const RectF& parent) {
    if (driven) return;
    // Must come before the write, or a move made by a tween would be overwritten and lost.
    Pull();
    Vec2 ref = parent.Min() + (anchorMin + (anchorMax - anchorMin) * pivot) * parent.Size();
    Vec2 local = ref + anchored_;
    Vec3 cur = GetObject().LocalPosition();
    Vec3 want(local.x, local.y, cur.z);
    if (want != cur) GetObject().SetLocalPosition(want);
    // Remembered so that the next Pull does not take this write for an outside move.
    written_ = want;
}

Vec2 RectTransform::AnchoredPosition() const {
    Pull();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    // Brings written_ up to date first; otherwise the Pull inside Apply would add an earlier move
    // on top of p.
    Pull();
    anchored_ = p;
    Apply();
}

void RectTransform::SetSize(Vec2 size) {
    // No Apply is needed, since the pivot's place does not depend on sizeDelta.
    sizeDelta = size - (anchorMax - anchorMin) * ParentRect().Size();
}

void RectTransform::SetFixed(Vec2 anchor, Vec2 anchoredPosition, Vec2 size, Vec2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
    sizeDelta = size;
    SetAnchoredPosition(anchoredPosition);
}

void RectTransform::SetStretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    Vec2 offsetMin(left, bottom), offsetMax(-right, -top);
    sizeDelta = offsetMax - offsetMin;
    // Margins of 20 left and 10 right give a sizeDelta of -30 and, with a centred pivot, an
    // anchored x of 20 - 15 = 5.
    SetAnchoredPosition(offsetMin + sizeDelta * pivot);
}

void RectTransform::WorldCorners(Vec3 out[4]) const {
    RectF r = Rect();
    const Object& o = GetObject();
    out[0] = o.TransformPoint({r.x, r.y, 0});
    out[1] = o.TransformPoint({r.x, r.y + r.height, 0});
    out[2] = o.TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = o.TransformPoint({r.x + r.width, r.y, 0});
}

bool RectTransform::ContainsWorld(Vec3 world) const {
    Vec3 local = GetObject().InverseTransformPoint(world);
    return Rect().Contains({local.x, local.y});
}

Vec2 RectTransform::ScreenPosition() const {
    Vec3 w = GetObject().Position();
    return {w.x, float(GetWorld().Sys<UiSystem>().ScreenHeight()) - w.y};
}

void RectTransform::SetScreenPosition(Vec2 p) {
    Object& o = GetObject();
    o.SetPosition({p.x, float(GetWorld().Sys<UiSystem>().ScreenHeight()) - p.y, o.Position().z});
}

Object* CreateUiObject(World& world, const std::string& name, Object* parent) {
    Object* o = world.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
}

RectTransform& EnsureRect(Object& obj) {
    if (auto* rt = obj.GetComponent<RectTransform>()) return *rt;
    return *obj.AddComponent<RectTransform>();
}

}  // namespace engine
