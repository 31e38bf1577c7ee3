#pragma once
// The ad notice, an overlay: "LOADING AD..." with a turning wheel while a rewarded video is fetched,
// or "AD FAILED TO LOAD" and ":(" below it when none can be shown. It removes itself after 2 s
// (loading) or 1 s (failed); a later call never lengthens the time left, so a failure reported while
// the loading notice is up ends with the shorter of the two remaining times. A tap on the notice puts
// it away at once (the video it announces still comes).
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class UIAd : public engine::ComponentOf<UIAd> {
  public:
    engine::Ref<engine::Label> lblTitle;
    engine::Ref<engine::Object> goSpinner;  // the loading wheel, hidden on failure
    engine::Ref<engine::Object> goPanel;    // the notice's box, which takes the tap

    static constexpr double SuccessLifetime = 2.0;  // seconds of game time
    static constexpr double FailureLifetime = 1.0;
    static constexpr float SpinSpeed = 360.f;  // degrees a second

    UIAd();
    const char* TypeName() const override { return "UIAd"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Update() override;

    void SetSuccess(bool isSuccess);
    // Removes the notice.
    void Close();
    // The tap on the notice: removes it, once.
    void OnClick();
    // Where a finger taps the notice, in pointer pixels (empty for a bare notice).
    engine::RectF TapRect() const;
    // Seconds of game time until the notice goes; < 0 when none is scheduled.
    double TimeLeft() const;

    static engine::TemplatePtr Template();

  private:
    double closeAt_ = -1;  // game time at which the notice goes; < 0 none scheduled
    float spin_ = 0;       // the wheel's angle, degrees
    bool closed_ = false;
};
