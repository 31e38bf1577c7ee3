#pragma once
// An option selector: shows the chosen option; a tap opens a scrolling list of all options over
// the canvas, a tap on one chooses it, a tap anywhere else closes the list.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class Dropdown : public Selectable {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<Dropdown>(); }
    std::vector<std::string> options;
    Ref<Label> captionText;  // shows the chosen option
    UiEvent<int> onValueChanged;
    // Look of the opened list, canvas units.
    float itemHeight = 56;
    int maxVisibleItems = 7;
    float itemFontSize = 28;
    Color listColor = Color::Bytes(255, 255, 255);
    Color itemTextColor = Color::Bytes(40, 52, 86);
    Color selectedColor = Color::Bytes(255, 214, 92);

    const char* TypeName() const override { return "Dropdown"; }
    std::unique_ptr<Component> Clone() const override;
    const FieldList* Fields() const override;

    int Value() const { return value_; }
    // Chooses an option (clamped to the list); onValueChanged fires when the value changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& more);
    void ClearOptions();
    // Rewrites the caption from the options.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return bool(list_); }

    void Start() override { RefreshShownValue(); }
    void OnDisable() override;
    void OnDestroy() override { Hide(); }
    void OnPointerClick(const PointerEvent&) override;

  private:
    int value_ = 0;
    Ref<Object> list_;
    Ref<Object> blocker_;
};

}  // namespace engine
