#pragma once
// The ad notice, an overlay: "LOADING AD..." while a rewarded video is fetched, or the failed-to-load
// notice. It removes itself after 2 s (loading) or 1 s (failed); a later call never lengthens the
// time left.
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"

class UIAd : public engine::ComponentOf<UIAd> {
  public:
    engine::Ref<engine::Label> lblTitle;

    static constexpr double SuccessLifetime = 2.0;  // seconds of game time
    static constexpr double FailureLifetime = 1.0;

    UIAd();
    const char* TypeName() const override { return "UIAd"; }
    void Awake() override;
    void RemapRefs(const engine::CloneMap& map) override { lblTitle = map.Map(lblTitle); }

    void SetSuccess(bool isSuccess);
    // Removes the notice.
    void Close();

    static engine::TemplatePtr Template();

  private:
    double closeAt_ = -1;  // game time at which the notice goes; < 0 none scheduled
};
