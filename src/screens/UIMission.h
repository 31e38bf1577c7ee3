#pragma once
// The daily missions screen: the three missions of the day (one UIMissionItem each) and the time left
// until the missions renew at the end of the local day. Opening it clears the HUD's "new" sign on
// the missions button; closing it goes back to the start screen.
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "screens/ScreenKit.h"

class UIMission : public engine::ComponentOf<UIMission> {
  public:
    engine::Ref<engine::Label> lblTime;
    engine::Ref<engine::Object> btnClose;

    UIMission();
    const char* TypeName() const override { return "UIMission"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void OnClickClose();

    // Seconds from `unixSeconds` until 23:59:59 of that local day (0 at that second).
    static int SecondsLeftToday(int64_t unixSeconds);
    // The close button in pointer pixels (where the bot taps to leave).
    engine::RectF MainButtonRect() const { return screens::PointerRect(btnClose); }

    static engine::TemplatePtr Template();

  private:
    screens::OncePerFrame once_;
    bool closed_ = false;
};
