#pragma once
// A scroll view: the content rect follows the pointer while dragged, keeps moving with inertia
// after release, and is held inside (or eased back into) the viewport.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ScrollRect : public Component, public PointerHandler {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<ScrollRect>(); }
    enum class Movement { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;   // the moving rect, usually a child of the viewport
    Ref<RectTransform> viewport;  // null: this object's rect
    bool horizontal = true;
    bool vertical = true;
    Movement movement = Movement::Elastic;
    float elasticity = 0.1f;  // seconds to ease back from past the edge
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second

    UiEvent<Vec2> onValueChanged;  // the normalized position, when the content moved
    UiEvent<> onBeginDrag;         // the player started dragging the content
    UiEvent<> onEndDrag;           // and let go

    const char* TypeName() const override { return "ScrollRect"; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ScrollRect>(*this); }
    const FieldList* Fields() const override;

    bool IsDragging() const { return dragging_; }
    Vec2 velocity{0};  // canvas units per second
    void StopMovement() { velocity = Vec2(0); }
    // 0..1 on each axis: 0 shows the content's left/bottom edge, 1 its right/top edge.
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 p);

    bool WantsDrag() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void OnDisable() override;

    // Inertia and the elastic edge; the UI system calls this once a frame with the real frame time.
    void Tick(float dt);

  private:
    RectTransform* View() const;
    bool Bounds(RectF& view, RectF& contentBounds) const;
    Vec2 Offset(Vec2 delta) const;
    bool LocalPoint(Vec2 screen, Vec2& out) const;
    void SetContentPosition(Vec2 p);

    bool dragging_ = false;
    Vec2 pointerStart_{0};
    Vec2 contentStart_{0};
    Vec2 prevPosition_{0};
    bool hasPrev_ = false;
};

// Unity-style critically damped spring toward `target`; `velocity` carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace engine
