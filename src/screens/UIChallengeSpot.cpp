/*
 * Hands each step of the banner to the shared banner functions: Awake passes the title label and
 * its text, Show starts the display with BareHold, and OnPlaySound and OnRemove handle the sound
 * and the end. The constructor binds the last three by name, so they can be called through those
 * names.
 */
#include "screens/UIChallengeSpot.h"

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "screens/BannerKit.h"
#include "screens/ScreenKit.h"

using namespace engine;

UIChallengeSpot::UIChallengeSpot() {
    Bind("Show", &UIChallengeSpot::Show);
    Bind("OnPlaySound", &UIChallengeSpot::OnPlaySound);
    Bind("OnRemove", &UIChallengeSpot::OnRemove);
}

const FieldList* UIChallengeSpot::Fields() const {
    static const auto fields = FieldSet<UIChallengeSpot>()
                                   .Path("sound", &UIChallengeSpot::sound)
                                   .Path("lblTitle", &UIChallengeSpot::lblTitle);
    return &fields;
}

void UIChallengeSpot::Awake() {
    screens::BannerAwake(*this, lblTitle, "CHALLENGE LEVEL");
}

void UIChallengeSpot::Show() {
    screens::BannerShow(*this, BareHold);
}

void UIChallengeSpot::OnPlaySound() {
    screens::BannerPlaySound(sound);
}

void UIChallengeSpot::OnRemove() {
    screens::BannerRemove(*this);
}

TemplatePtr UIChallengeSpot::Template() {
    return screens::LoadScreen("UIChallengeSpot", [](World& world, Object* parent) {
        // A root built here is stretched and carries the component, but neither sound nor lblTitle
        // is set on it.
        Object* root = CreateUiObject(world, "UIChallengeSpot", parent);
        root->GetComponent<RectTransform>()->SetStretch();
        root->AddComponent<UIChallengeSpot>();
        return root;
    });
}
