#pragma once
// The "BONUS LEVEL" banner, laid over the HUD when play starts on a bonus level. Its own animation
// plays its sound (OnPlaySound) and removes it at the end (OnRemove).
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"

class UIBonus : public engine::ComponentOf<UIBonus> {
  public:
    engine::Ref<engine::AudioSource> sound;
    engine::Ref<engine::Label> lblTitle;

    // How long a banner without its animation (a bare one) stays up, in seconds.
    static constexpr double BareHold = 2;

    UIBonus();
    const char* TypeName() const override { return "UIBonus"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;

    void Show();
    void OnPlaySound();
    void OnRemove();

    static engine::TemplatePtr Template();
};
