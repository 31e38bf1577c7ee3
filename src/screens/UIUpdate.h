#pragma once
// The update notice, an overlay: while it is up the game's time scale is 0 (the sweeper, timers and
// tweens on game time stand still); it offers the app's store page (Enter, gamepad A) or closes
// (Escape, gamepad B). The pause ends when the notice is removed, however that happens.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "screens/ScreenKit.h"

class UIUpdate : public engine::ComponentOf<UIUpdate> {
  public:
    using ObjRef = engine::Ref<engine::Object>;
    ObjRef goUpdate, goClose, goPanel;

    UIUpdate();
    const char* TypeName() const override { return "UIUpdate"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Social event "ClickUpdate", the store page (configuration), then the notice goes.
    void GoStore();
    void Close();

    engine::RectF CloseButtonRect() const { return screens::PointerRect(goClose); }

    static engine::TemplatePtr Template();

  private:
    bool paused_ = false;  // this notice stopped the game's time
    bool closed_ = false;
};
