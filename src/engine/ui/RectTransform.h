#pragma once
// The rectangle of a UI object inside its parent's rectangle: anchors, pivot, anchored position and
// size, in canvas units with y up.
//
// The object's own transform stays the one truth for position, scale and rotation: this component
// writes the object's local position from the anchors (the pivot relative to the parent's pivot),
// and a move of the object by any other means (a tween, SetPosition) shifts the anchored position by
// the same amount. Under a canvas the objects' world positions are screen pixels with the origin at
// the bottom-left and y up; ScreenPosition/SetScreenPosition work in top-left pixels like the pointer.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// An axis-aligned rectangle, y up.
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the minimum corner
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const RectF&) const = default;
};

class RectTransform : public ComponentOf<RectTransform> {
  public:
    Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent's rect
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};    // 0..1 of this rect
    Vec2 sizeDelta{100, 100};  // size minus the anchors' span

    const char* TypeName() const override { return "RectTransform"; }
    const FieldList* Fields() const override;
    void Awake() override { Apply(); }

    // The pivot's offset from the anchors' reference point, canvas units.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    void SetAnchoredX(float x) { SetAnchoredPosition({x, AnchoredPosition().y}); }
    void SetAnchoredY(float y) { SetAnchoredPosition({AnchoredPosition().x, y}); }

    // The rectangle in this object's local space (the pivot at the origin).
    RectF Rect() const;
    // The same, given the rectangle of the parent's RectTransform (or an empty one where it has none).
    RectF RectIn(const RectF& parent) const;
    Vec2 Size() const { return Rect().Size(); }
    // Sets sizeDelta so the rect has this size with the current anchors.
    void SetSize(Vec2 size);
    // Anchors at one point of the parent with this size: the usual fixed-size layout.
    void SetFixed(Vec2 anchor, Vec2 anchoredPosition, Vec2 size, Vec2 pivotPoint = {0.5f, 0.5f});
    // Anchors at the parent's corners, inset by these margins (left, bottom, right, top).
    void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The corners in world space (screen pixels, y up under a canvas): bottom-left, top-left,
    // top-right, bottom-right.
    void WorldCorners(Vec3 out[4]) const;
    // Whether a world-space point lies inside the rect (through rotation and scale).
    bool ContainsWorld(Vec3 world) const;
    // The pivot in screen pixels, origin top-left (needs the object under a canvas).
    Vec2 ScreenPosition() const;
    void SetScreenPosition(Vec2 topLeftPixels);

    // Writes the object's local position from the anchors now (also done every frame by the UI).
    void Apply();
    // The same, given the parent's rectangle as RectIn takes it (the UI passes it down its tree).
    void ApplyIn(const RectF& parent);
    // A canvas positions its own object; its rect is only read.
    bool driven = false;

  private:
    void Pull() const;
    RectF ParentRect() const;

    mutable Vec2 anchored_{0, 0};
    mutable Vec3 written_{0};  // the local position last written; a difference is a move
};

// Creates an object with a RectTransform under `parent`.
Object* CreateUiObject(World& world, const std::string& name, Object* parent);
// The object's RectTransform, added if it has none.
RectTransform& EnsureRect(Object& obj);

}  // namespace engine
