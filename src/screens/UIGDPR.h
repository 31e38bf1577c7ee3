#pragma once
// The consent dialog, a full screen: OK can be pressed only while the consent box is checked; a
// close button appears after 8 s; a link opens the privacy policy (its address is configuration).
// OK and close both end on the home screen; the dialog stores nothing.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Selectable.h"
#include "screens/ScreenKit.h"

class UIGDPR : public engine::ComponentOf<UIGDPR> {
  public:
    using ObjRef = engine::Ref<engine::Object>;
    engine::Ref<engine::Button> btnOk;
    ObjRef goClose, goPanel;
    engine::Ref<engine::Toggle> tglConsent;

    static constexpr double CloseDelay = 8.0;  // seconds before the close button shows
    // Room the panel needs, canvas units: twice its reach from the centre (the shield over it).
    static constexpr float PanelWidth = 680, PanelHeight = 990;
    // The panel laid out for a screen wider than tall (shield beside the texts).
    static constexpr float LandscapeWidth = 1140, LandscapeHeight = 640;

    UIGDPR();
    const char* TypeName() const override { return "UIGDPR"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void OnClickToggle(bool isOn);
    void OnClickOk();
    void OnClickClose();
    void OnClickPrivacy();
    void ShowClose();
    // The home screen replaces the dialog.
    void Close();

    static engine::TemplatePtr Template();

  private:
    // Sizes the privacy link's underline to its (translated) text.
    void FitPrivacyUnderline();
    // The panel's scale for the screen's shape and size now (shrunk should the window be small).
    float PanelFit();
    int fitWidth_ = 0, fitHeight_ = 0;  // the screen size the panel was fitted to (pixels)
    bool closed_ = false;
};
