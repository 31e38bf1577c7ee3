#pragma once
// A banner laid over the HUD when play starts on a special level (UIBonus, UIChallengeSpot): its title,
// its sound and its removal, played by its own animation (OnPlaySound, OnRemove). `T` names the banner
// (`T::Name`, also its layout file) and its title's text key (`T::TitleKey`).
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "screens/BannerKit.h"
#include "screens/ScreenKit.h"

namespace screens {

template <class T>
class BannerScreen : public engine::ComponentOf<T> {
  public:
    engine::Ref<engine::AudioSource> sound;
    engine::Ref<engine::Label> lblTitle;

    // How long a banner without its animation (a bare one) stays up, in seconds.
    static constexpr double BareHold = 2;

    BannerScreen() {
        this->Bind("Show", &BannerScreen::Show);
        this->Bind("OnPlaySound", &BannerScreen::OnPlaySound);
        this->Bind("OnRemove", &BannerScreen::OnRemove);
    }
    const char* TypeName() const override { return T::Name; }
    const engine::FieldList* Fields() const override {
        using namespace engine;
        static const auto fields = FieldSet<T>()
                                       .Path("sound", static_cast<Ref<AudioSource> T::*>(&T::sound))
                                       .Path("lblTitle", static_cast<Ref<Label> T::*>(&T::lblTitle));
        return &fields;
    }
    void Awake() override { BannerAwake(*this, lblTitle, T::TitleKey); }

    void Show() { BannerShow(*this, BareHold); }
    void OnPlaySound() { BannerPlaySound(sound); }
    void OnRemove() { BannerRemove(*this); }

    static engine::TemplatePtr Template() {
        return LoadScreen(T::Name, [](engine::Object& root) { root.AddComponent<T>(); });
    }
};

}  // namespace screens
