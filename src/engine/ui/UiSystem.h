#pragma once
// The UI system: once a frame it fits every canvas to the screen, writes the rect layout into the
// objects' transforms, turns the pointer into presses, clicks and drags on the controls under it,
// moves scroll views, and builds the draw list the renderer draws over the 3D scene.
// Headless runs do the very same except that nobody asks for the draw list (so no text is drawn).
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/System.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class Canvas;
class Component;
class Object;
class ScrollRect;
class Selectable;

class UiSystem : public System {
  public:
    // After tweens and animators (which move UI objects), before visibility and drawing.
    int Order() const override { return 900; }

    // The pixel size the UI is laid out for: the render size (headless default 600 x 1067).
    // Fixes the screen size; until called, the UI follows the display's render size every frame.
    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    // Pointer travel in pixels before a press becomes a drag.
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

    void Frame(float dt) override;

    // This frame's quads, built on the first call after the frame's UI update.
    const UiDrawList& DrawList() const;

    // The topmost object under a screen point (pixels, top-left origin) whose graphic takes the
    // pointer, or null.
    Object* Raycast(Vec2 screen) const;
    // The object under the pointer this frame (null when none).
    Object* Hovered() const { return hovered_.Get(); }
    // The current (or last) press began on a UI object that takes the pointer.
    bool PressStartedOnUi() const { return pressOnUi_; }

    // Screen pixels (top-left origin) to UI world space (bottom-left origin, y up) and back.
    Vec3 ScreenToWorld(Vec2 screen) const { return {screen.x, float(height_) - screen.y, 0}; }
    Vec2 WorldToScreen(Vec3 world) const { return {world.x, float(height_) - world.y}; }

    // Canvases register themselves.
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    std::vector<Canvas*> Canvases() const;  // in drawing order
    // The same into `out` (cleared first), which keeps its storage from frame to frame.
    void Canvases(std::vector<Canvas*>& out) const;

    void ObjectRemoved(Object&) override { dirty_ = true; }

  private:
    void Layout(std::vector<Ref<ScrollRect>>& scrolls, std::vector<Ref<Selectable>>& selectables);
    void Pointer();
    void Build() const;

    int width_ = 600, height_ = 1067;
    bool followDisplay_ = true;
    void ApplySize(int width, int height);
    float dragThreshold_ = 10;
    std::vector<Ref<Canvas>> canvases_;

    // the press in progress
    bool pressActive_ = false;
    bool pressOnUi_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    bool lastInside_ = false;
    Ref<Component> press_;
    Ref<Component> drag_;
    Vec2 pressPos_{0};
    Vec2 lastPos_{0};
    Ref<Object> hovered_;

    // Per-frame lists kept between frames so a steady frame allocates nothing.
    std::vector<Ref<ScrollRect>> scrolls_;
    std::vector<Ref<Selectable>> selectables_;
    std::vector<Canvas*> layoutOrder_;
    mutable std::vector<Canvas*> rayOrder_, buildOrder_;

    // The layout's walk of one canvas's tree in its order (each object's RectTransforms, and the
    // scroll views and selectables of active objects), kept while the world's tree is unchanged.
    struct LayoutWalk {
        struct Node {
            int32_t
                parent;  // the node whose first rect is this one's parent rect; -1: the canvas's outer rect
            uint32_t firstRect, rectCount;
        };
        const Canvas* canvas = nullptr;
        uint64_t version = 0;  // World::HierarchyVersion when it was made
        std::vector<Node> nodes;
        std::vector<RectTransform*> rects;
        std::vector<Ref<ScrollRect>> scrolls;  // enabled or not: read at each layout
        std::vector<Ref<Selectable>> selectables;
        std::vector<RectF> own;  // each node's first rect, of the last layout
    };
    std::vector<LayoutWalk> walks_;

    mutable UiDrawList list_;
    mutable uint64_t builtFrame_ = ~uint64_t(0);
    bool dirty_ = true;
};

}  // namespace engine
