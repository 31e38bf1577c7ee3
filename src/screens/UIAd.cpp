#include "screens/UIAd.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "localisation/Language.h"

using namespace engine;

namespace {

const Language* FindLanguage(World& world) {
    return world.FindComponent<Language>();
}

}  // namespace

UIAd::UIAd() {
    Bind("Close", &UIAd::Close);
}

void UIAd::Awake() {
    Label* title = lblTitle.Get();
    if (!title) return;
    if (const Language* lang = FindLanguage(GetWorld())) {
        title->font = lang->font;
        title->text = lang->Get(title->text);
    }
}

void UIAd::SetSuccess(bool isSuccess) {
    if (!isSuccess)
        if (Label* title = lblTitle.Get()) {
            const Language* lang = FindLanguage(GetWorld());
            title->text =
                (lang ? lang->Get("AD FAILED TO LOAD") : std::string("AD FAILED TO LOAD")) + " \n:(";
        }
    // A later call may shorten the notice's life, never lengthen it.
    double now = GetTime().time;
    double at = now + (isSuccess ? SuccessLifetime : FailureLifetime);
    if (closeAt_ >= 0) at = std::min(at, closeAt_);
    closeAt_ = at;
    CancelInvoke("Close");
    Invoke("Close", std::max(0.0, at - now));
}

void UIAd::Close() {
    GetWorld().Destroy(&GetObject());
}

TemplatePtr UIAd::Template() {
    return Template::FromFactory("UIAd", [](World& world, Object* parent) {
        world.Sys<UiSystem>();
        Object* root = CreateUiObject(world, "UIAd", parent);
        auto* canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {720, 1280};
        canvas->sortingOrder = 100;  // over the screen it is laid on

        Object* panel = CreateUiObject(world, "imgPanel", root);
        panel->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {560, 260});
        auto* img = panel->AddComponent<Image>();
        img->SetSprite("panel");
        img->type = Image::Type::Sliced;
        img->color = Color::Bytes(40, 44, 70, 230);

        Object* title = CreateUiObject(world, "lblTitle", panel);
        title->GetComponent<RectTransform>()->SetStretch(20, 20, 20, 20);
        auto* label = title->AddComponent<Label>();
        label->text = "LOADING AD...";
        label->fontSize = 48;
        label->outline = 3;
        label->outlineColor = Color::Bytes(20, 24, 50);
        auto* ad = root->AddComponent<UIAd>();
        ad->lblTitle = label;
        return root;
    });
}
