/*
 * Stops the world's time in Start and starts it again in OnDestroy; in between, Update turns the
 * confirm and back keys into clicks on the two buttons. GoStore reports the click, opens the store
 * address and ends in Close, so both ways out share one latch and one destruction of the object.
 */
#include "screens/UIUpdate.h"

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "services/Services.h"

using namespace engine;

UIUpdate::UIUpdate() {
    Bind("GoStore", &UIUpdate::GoStore);
    Bind("Close", &UIUpdate::Close);
}

const FieldList* UIUpdate::Fields() const {
    static const auto fields = FieldSet<UIUpdate>()
                                   .Path("goUpdate", &UIUpdate::goUpdate)
                                   .Path("goClose", &UIUpdate::goClose)
                                   .Path("goPanel", &UIUpdate::goPanel);
    return &fields;
}

void UIUpdate::Awake() {
    screens::LocaliseLabels(GetObject());
    screens::PopIn(goPanel);
}

void UIUpdate::Start() {
    GetWorld().GetTime().timeScale = 0;
    paused_ = true;
}

void UIUpdate::OnDestroy() {
    // A notice removed before Start ran has stopped nothing, so it leaves the time scale alone.
    if (paused_) GetWorld().GetTime().timeScale = 1;
}

void UIUpdate::Update() {
    World& w = GetWorld();
    if (screens::MainPressed(w, true)) {
        screens::ClickIfShown(goUpdate);
    } else if (screens::BackPressed(w, true)) {
        // With no close button to click, the back key closes directly, so the player is not stuck
        // in stopped time.
        if (!screens::ClickIfShown(goClose)) Close();
    }
}

void UIUpdate::GoStore() {
    // Checked here too, so a notice already closing neither reports again nor reopens the store.
    if (closed_) return;
    const GameManager* gm = GameManager::Instance;
    const std::string version = gm ? gm->version : std::string();
    Services::Report("LogAppEvent", [&] {
        Services::Social().LogAppEvent("ClickUpdate", SocialClient::EventParams{{"version", version}});
    });
    if (Global::IosUrl.empty())
        LogWarn("the store address is not configured (config/game.json \"storeUrl\")");
    else
        Device::OpenURL(Global::IosUrl);
    Close();
}

void UIUpdate::Close() {
    if (closed_) return;
    closed_ = true;
    GetWorld().Destroy(&GetObject());
}

TemplatePtr UIUpdate::Template() {
    ComponentRegistry::Register<UIUpdate>("UIUpdate");
    return screens::LoadScreen("UIUpdate", [](Object& root) { root.AddComponent<UIUpdate>(); });
}
