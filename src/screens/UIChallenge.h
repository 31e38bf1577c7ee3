#pragma once
// The daily challenges list: nine days (one UIChallengeItem each), unlocked one a day after the first
// start. An unlocked day starts its challenge level; opening the list clears the HUD's "new" sign on
// the challenges button; closing it goes back to the start screen. Enter plays the latest unlocked
// day (the item marked `selected`).
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "screens/ScreenKit.h"

class UIChallengeItem;

class UIChallenge : public engine::ComponentOf<UIChallenge> {
  public:
    engine::Ref<engine::Object> btnClose;
    // The days' rows ("Day0".."Day8") are children of this.
    engine::Ref<engine::Object> trnDays;

    // Days in the list (ids 0 to 8).
    static constexpr int DayCount = 9;

    UIChallenge();
    const char* TypeName() const override { return "UIChallenge"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void OnClickClose();
    // Lets one action of the list or its days through: a second tap in the same frame, or any tap
    // once the list has started a day or closed, does nothing.
    bool TakeAction();
    // The day Enter plays: the latest unlocked one, or nullptr.
    UIChallengeItem* SelectedItem() const;

    // The close button in pointer pixels (where the bot taps to leave).
    engine::RectF MainButtonRect() const { return screens::PointerRect(btnClose); }

    static engine::TemplatePtr Template();

  private:
    // Lays the days out for the screen's shape; `mirrored`: the screen is laid out right to left.
    void ArrangeDays(bool mirrored);
    int columns_ = 0;  // the days' columns as last arranged
    screens::OncePerFrame once_;
    bool done_ = false;
};
