/*
 * Turns pointer callbacks into a pressed or disabled look and into clicks. The callbacks keep two
 * flags, which UpdateLook reads to choose the tint. Clicks take effect only while the control is
 * active, enabled and interactable.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    // Starts at the control's own object, so a CanvasGroup beside the control counts as well as
    // one further up.
    for (const Object* o = &GetObject(); o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetObject().GetComponent<Graphic>();
}

void Selectable::UpdateLook() {
    if (transition != Transition::ColorTint && transition != Transition::TintAndScale) return;
    Graphic* g = Target();
    if (!g) return;
    // Disabled wins over pressed, so a control switched off while held down shows the disabled
    // colour.
    g->stateTint = !IsInteractable() ? disabledColor : IsPressed() ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    inside_ = true;
}

void Selectable::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    inside_ = false;
}

void Selectable::OnDisable() {
    pressed_ = false;
    inside_ = false;
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

void Button::Click() {
    if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (isOn == on) return;
    // Stored before the listeners run: one that sets the same value again returns at the check
    // above.
    isOn = on;
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

}  // namespace engine
