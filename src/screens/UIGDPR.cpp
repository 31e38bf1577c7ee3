#include "screens/UIGDPR.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/LandscapeRect.h"
#include "screens/UI.h"

using namespace engine;

UIGDPR::UIGDPR() {
    Bind("OnClickToggle", &UIGDPR::OnClickToggle);
    Bind("OnClickOk", &UIGDPR::OnClickOk);
    Bind("OnClickClose", &UIGDPR::OnClickClose);
    Bind("OnClickPrivacy", &UIGDPR::OnClickPrivacy);
    Bind("ShowClose", &UIGDPR::ShowClose);
}

const FieldList* UIGDPR::Fields() const {
    static const auto fields = FieldSet<UIGDPR>()
                                   .Path("btnOk", &UIGDPR::btnOk)
                                   .Path("goClose", &UIGDPR::goClose)
                                   .Path("goPanel", &UIGDPR::goPanel)
                                   .Path("tglConsent", &UIGDPR::tglConsent);
    return &fields;
}

void UIGDPR::Awake() {
    screens::LocaliseLabels(GetObject());
    if (Object* p = goPanel.Get()) {
        const float fit = PanelFit();
        p->SetLocalScale(Vec3(0.8f * fit));
        Tweens::Of(GetWorld()).Scale(p, Vec3(fit, fit, 1), 0.25f).SetEase(Ease::OutBack);
    }
}

float UIGDPR::PanelFit() {
    // The panel (with the shield above it when taller than wide), shrunk should the window be small.
    const UiSystem& ui = GetWorld().Sys<UiSystem>();
    fitWidth_ = ui.ScreenWidth();
    fitHeight_ = ui.ScreenHeight();
    const bool wide = ui.ScreenWidth() > ui.ScreenHeight();
    return screens::FitScale(GetObject(),
                             wide ? Vec2(LandscapeWidth, LandscapeHeight) : Vec2(PanelWidth, PanelHeight));
}

void UIGDPR::Start() {
    FitPrivacyUnderline();
    screens::SetActive(goClose, false);
    OnClickToggle(tglConsent.Get() && tglConsent.Get()->isOn);
    Invoke("ShowClose", CloseDelay);
    // A bare dialog (its template missing) has nothing to press: it goes on to the home screen.
    if (!btnOk.Get() && !goClose.Get()) Close();
}

void UIGDPR::FitPrivacyUnderline() {
    Object* link = GetObject().Find("btnPrivacy", true);
    Object* text = link ? link->FindChild("txtPrivacy") : nullptr;
    Object* line = link ? link->FindChild("Line") : nullptr;
    Label* label = text ? text->GetComponent<Label>() : nullptr;
    RectTransform* box = text ? text->GetComponent<RectTransform>() : nullptr;
    RectTransform* rt = line ? line->GetComponent<RectTransform>() : nullptr;
    if (!label || !box || !rt) return;
    // A text wider than its box is shrunk to the box by auto-size.
    const float width = std::min(label->PreferredSize().x, box->Size().x);
    rt->SetSize({width, rt->Size().y});
}

void UIGDPR::Update() {
    World& w = GetWorld();
    // The window turned or was resized: the panel takes its new size at once.
    if (const UiSystem& ui = w.Sys<UiSystem>();
        ui.ScreenWidth() != fitWidth_ || ui.ScreenHeight() != fitHeight_)
        if (Object* p = goPanel.Get()) {
            Tweens::Of(w).Kill(p, false);
            const float fit = PanelFit();
            p->SetLocalScale(Vec3(fit, fit, 1));
        }
    if (screens::MainPressed(w)) {
        if (Button* ok = btnOk.Get(); ok && ok->IsInteractable()) ok->Click();
    } else if (screens::BackPressed(w)) {
        screens::ClickIfShown(goClose);
    }
}

void UIGDPR::OnClickToggle(bool isOn) {
    Button* ok = btnOk.Get();
    if (!ok) return;
    ok->interactable = isOn;
    // The disabled button is grey, so the box reads as the thing to do first.
    if (auto* img = ok->GetObject().GetComponent<Image>())
        img->SetSprite(isOn ? "button_green" : "button_grey");
    ok->UpdateLook();
}

void UIGDPR::OnClickOk() {
    // The button's own interactable flag keeps taps out; a direct call is checked the same way.
    if (Button* ok = btnOk.Get(); ok && !ok->interactable) return;
    Close();
}

void UIGDPR::OnClickClose() {
    Close();
}

void UIGDPR::OnClickPrivacy() {
    if (Global::PrivacyUrl.empty())
        LogWarn("the privacy policy address is not configured (config/game.json \"privacyUrl\")");
    else
        Device::OpenURL(Global::PrivacyUrl);
}

void UIGDPR::ShowClose() {
    screens::SetActive(goClose, true);
}

void UIGDPR::Close() {
    if (closed_) return;
    closed_ = true;
    GameManager* gm = GameManager::Instance;
    if (UI* ui = gm ? gm->ui.Get() : nullptr)
        gm->uiGame = ui->ShowHome();
    else
        GetWorld().Destroy(&GetObject());
}

TemplatePtr UIGDPR::Template() {
    ComponentRegistry::Register<UIGDPR>("UIGDPR");
    return screens::LoadScreen("UIGDPR", [](Object& root) { root.AddComponent<UIGDPR>(); });
}
