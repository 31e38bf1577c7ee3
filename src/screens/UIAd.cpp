/*
 * Runs the ad notice until it removes itself. Awake translates the title, SetSuccess picks the
 * look and schedules the end, and Update turns the wheel and listens for the back key. The timer,
 * the tap and the back key all end in Close.
 */
#include "screens/UIAd.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/ScreenKit.h"

using namespace engine;

UIAd::UIAd() {
    Bind("Close", &UIAd::Close);
    Bind("OnClick", &UIAd::OnClick);
}

const FieldList* UIAd::Fields() const {
    static const auto fields = FieldSet<UIAd>()
                                   .Path("lblTitle", &UIAd::lblTitle)
                                   .Path("goSpinner", &UIAd::goSpinner)
                                   .Path("goPanel", &UIAd::goPanel);
    return &fields;
}

void UIAd::Awake() {
    screens::LocaliseLabels(GetObject());
    // The title is a key of its own (not a "txt" label): translated here.
    if (Label* title = lblTitle.Get()) title->text = screens::Tr(GetWorld(), title->text);
}

void UIAd::Update() {
    // Escape (a gamepad's B) puts the notice away, as a tap does.
    if (screens::BackPressed(GetWorld(), true)) OnClick();
    if (Object* s = goSpinner.Get(); s && s->ActiveSelf()) {
        // The angle only falls, and fmod keeps the sign, so it stays between -360 and 0. For
        // example, a 0.1 s frame at -350 gives -386, which wraps to -26.
        spin_ = std::fmod(spin_ - SpinSpeed * GetTime().deltaTime, 360.f);
        s->SetLocalEuler(Vec3(0, 0, spin_));
    }
}

void UIAd::SetSuccess(bool isSuccess) {
    // Only failure changes the look. A later call with true does not bring back the loading text
    // or the wheel.
    if (!isSuccess) {
        if (Label* title = lblTitle.Get())
            title->text = screens::Tr(GetWorld(), "AD FAILED TO LOAD") + " \n:(";
        screens::SetActive(goSpinner, false);
    }
    // A later call may shorten the notice's life, never lengthen it.
    double now = GetTime().time;
    double at = now + (isSuccess ? SuccessLifetime : FailureLifetime);
    // Loading at 10.0 s sets the end to 12.0. A failure at 10.5 s moves it to 11.5, but one at
    // 11.6 s would give 12.6, so 12.0 stays.
    if (closeAt_ >= 0) at = std::min(at, closeAt_);
    closeAt_ = at;
    // The old timer goes first, so the one pending Close matches closeAt_.
    CancelInvoke("Close");
    Invoke("Close", std::max(0.0, at - now));
}

double UIAd::TimeLeft() const {
    return closeAt_ < 0 ? -1 : std::max(0.0, closeAt_ - GetTime().time);
}

void UIAd::Close() {
    // The object lasts until the frame ends, so a tap and the timer can both arrive in one frame.
    if (closed_) return;
    closed_ = true;
    CancelInvoke("Close");
    GetWorld().Destroy(&GetObject());
}

void UIAd::OnClick() {
    Close();
}

RectF UIAd::TapRect() const {
    return closed_ ? RectF{} : screens::PointerRect(goPanel);
}

TemplatePtr UIAd::Template() {
    ComponentRegistry::Register<UIAd>("UIAd");
    // This builder makes only a canvas and a title. goSpinner and goPanel stay unset, which is why
    // their users must cope with null.
    return screens::LoadScreen("UIAd", [](World& world, Object* parent) {
        world.Sys<UiSystem>();
        Object* root = CreateUiObject(world, "UIAd", parent);
        root->GetComponent<RectTransform>()->SetStretch();
        auto* canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {720, 1280};
        canvas->sortingOrder = 100;  // over the screen it is laid on
        Object* title = CreateUiObject(world, "lblTitle", root);
        title->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {560, 260});
        auto* label = title->AddComponent<Label>();
        label->text = "LOADING AD...";
        label->fontSize = 48;
        label->outline = 3;
        root->AddComponent<UIAd>()->lblTitle = label;
        return root;
    });
}
