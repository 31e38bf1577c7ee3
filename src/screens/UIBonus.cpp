/*
 * Hands each step of the bonus banner to the shared functions of BannerKit, giving them this
 * component with its own sound, title label and title key.
 */
#include "screens/UIBonus.h"

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "screens/BannerKit.h"
#include "screens/ScreenKit.h"

using namespace engine;

UIBonus::UIBonus() {
    Bind("Show", &UIBonus::Show);
    Bind("OnPlaySound", &UIBonus::OnPlaySound);
    Bind("OnRemove", &UIBonus::OnRemove);
}

const FieldList* UIBonus::Fields() const {
    static const auto fields =
        FieldSet<UIBonus>().Path("sound", &UIBonus::sound).Path("lblTitle", &UIBonus::lblTitle);
    return &fields;
}

void UIBonus::Awake() {
    screens::BannerAwake(*this, lblTitle, "BONUS LEVEL");
}

void UIBonus::Show() {
    screens::BannerShow(*this, BareHold);
}

void UIBonus::OnPlaySound() {
    screens::BannerPlaySound(sound);
}

void UIBonus::OnRemove() {
    screens::BannerRemove(*this);
}

TemplatePtr UIBonus::Template() {
    // The builder makes a bare root stretched over its parent. It creates no label and assigns no
    // sound, so anything using lblTitle or sound has to allow for them being unset.
    return screens::LoadScreen("UIBonus", [](World& world, Object* parent) {
        Object* root = CreateUiObject(world, "UIBonus", parent);
        root->GetComponent<RectTransform>()->SetStretch();
        root->AddComponent<UIBonus>();
        return root;
    });
}
