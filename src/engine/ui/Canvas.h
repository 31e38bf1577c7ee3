#pragma once
// The root of a UI tree: scales a reference resolution to the screen and places its object so that
// world positions below it are screen pixels (origin bottom-left, y up). Also the group and mask
// components that affect a whole subtree.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas : public ComponentOf<Canvas> {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    // Camera: the canvas fills the camera's view at `planeDistance`; it is laid out like an overlay
    // and its quads carry the distance so the renderer can let nearer 3D geometry cover them.
    enum class RenderMode { Overlay, Camera };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0.5f;  // 0: match width, 1: match height, between: log-blend
    float scaleFactor = 1;            // the scale in ConstantPixelSize mode
    RenderMode renderMode = RenderMode::Overlay;
    float planeDistance = 100;
    int sortingOrder = 0;  // higher draws later (on top); camera canvases draw before overlays

    const char* TypeName() const override { return "Canvas"; }
    const FieldList* Fields() const override;
    void Awake() override;
    void OnDestroy() override;

    // Pixels per canvas unit for the current screen.
    float Scale() const { return scale_; }
    // The canvas size in canvas units.
    Vec2 Size() const;
    // A canvas inside another canvas is a plain rect of its parent's tree.
    bool IsRoot() const;
    // Sets the object's transform and rect for a screen of this pixel size.
    void Refresh(int screenWidth, int screenHeight);
    // The scale a canvas with these settings has on a screen of this size.
    float ScaleFor(int screenWidth, int screenHeight) const;

  private:
    float scale_ = 1;
};

// Fades, disables or hides from the pointer a whole subtree.
class CanvasGroup : public ComponentOf<CanvasGroup> {
  public:
    float alpha = 1;             // multiplies every graphic below
    bool interactable = true;    // false: controls below ignore the pointer and show disabled
    bool blocksRaycasts = true;  // false: the pointer passes through everything below
    const char* TypeName() const override { return "CanvasGroup"; }
    const FieldList* Fields() const override;
};

// Clips the drawing and the pointer hits of everything below to this object's rect.
class RectMask : public ComponentOf<RectMask> {
  public:
    const char* TypeName() const override { return "RectMask"; }
    const FieldList* Fields() const override;
};

}  // namespace engine
