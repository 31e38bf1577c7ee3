#pragma once
// Controls the pointer presses: buttons and toggles, with a pressed look (tint and/or scale) and
// a disabled look, and a listener that hands raw pointer events to code.
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Selectable : public Component, public PointerHandler {
  public:
    enum class Transition { None, ColorTint, Scale, TintAndScale };

    bool interactable = true;
    Ref<Graphic> targetGraphic;  // tinted by state; null: the graphic on this object
    Transition transition = Transition::TintAndScale;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.92f;  // the whole control shrinks about its centre while pressed

    // Interactable and not switched off by an enclosing CanvasGroup.
    bool IsInteractable() const;
    // Held down with the pointer over it.
    bool IsPressed() const { return pressed_ && inside_; }
    // Applies the state's look; the UI system calls this every frame.
    void UpdateLook();

    bool WantsPress() const override { return true; }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPressInside(bool inside) override { inside_ = inside; }
    void OnDisable() override;
    const FieldList* Fields() const override;

  protected:
    Graphic* Target() const;
    bool pressed_ = false;
    bool inside_ = false;
};

class Button : public Selectable {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<Button>(); }
    UiEvent<> onClick;

    const char* TypeName() const override { return "Button"; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Button>(*this); }
    const FieldList* Fields() const override;
    void OnPointerClick(const PointerEvent&) override;
    // Clicks from code (the autoplay bot, dialogs): fires onClick when interactable.
    void Click();
};

class Toggle : public Selectable {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<Toggle>(); }
    bool isOn = false;
    Ref<Graphic> graphic;  // shown while on (a check mark)
    UiEvent<bool> onValueChanged;

    const char* TypeName() const override { return "Toggle"; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Toggle>(*this); }
    const FieldList* Fields() const override;
    void OnPointerClick(const PointerEvent&) override;
    // Sets the state; onValueChanged fires when it changes and `notify` is set.
    void SetIsOn(bool on, bool notify = true);
    void Start() override { ShowGraphic(); }

  private:
    void ShowGraphic();
};

// Hands the pointer events on its object (and the objects below) to functions.
class PointerListener : public Component, public PointerHandler {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<PointerListener>(); }
    bool press = true;  // takes presses and clicks
    bool drag = false;  // takes drags (then a scroll view above no longer gets them)
    UiEvent<> onDown, onUp, onClick;
    UiEvent<const PointerEvent&> onBeginDrag, onDrag, onEndDrag;

    const char* TypeName() const override { return "PointerListener"; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<PointerListener>(*this); }
    const FieldList* Fields() const override;
    bool WantsPress() const override { return press; }
    bool WantsDrag() const override { return drag; }
    void OnPointerDown(const PointerEvent&) override { onDown.Invoke(); }
    void OnPointerUp(const PointerEvent&) override { onUp.Invoke(); }
    void OnPointerClick(const PointerEvent&) override { onClick.Invoke(); }
    void OnBeginDrag(const PointerEvent& e) override { onBeginDrag.Invoke(e); }
    void OnDrag(const PointerEvent& e) override { onDrag.Invoke(e); }
    void OnEndDrag(const PointerEvent& e) override { onEndDrag.Invoke(e); }
};

}  // namespace engine
