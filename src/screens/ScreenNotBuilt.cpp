/*
 * Keeps the game moving past a screen that has only a name: the template makes an object under
 * that name, and its second Update hands control on, once, to the next level, the start or the
 * home screen.
 */
#include "screens/ScreenNotBuilt.h"

#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "screens/UI.h"

void ScreenNotBuilt::Update() {
    // The second frame: what the screen replaced has left by then, so the next screen is made anew.
    if (acted_ || ++frames_ < 2) return;
    acted_ = true;
    GameManager* game = GameManager::Instance;
    UI* ui = game ? game->ui.Get() : nullptr;
    engine::LogInfo("screen " + screen + " is not built yet; moving on");
    // A name that matches none of these branches gets the log line and nothing else.
    if (screen == "UIUnlock" || screen == "UIChest") {
        if (game) game->StartNextLevel();
    } else if (screen == "UIStore" || screen == "UIVip" || screen == "UIChallenge" || screen == "UIMission") {
        if (ui) ui->ShowStart();
    } else if (screen == "UIGDPR") {
        if (ui) ui->ShowHome();
    }
}

engine::TemplatePtr ScreenNotBuilt::Template(const std::string& screen) {
    return engine::Template::FromFactory(screen, [screen](engine::World& world, engine::Object* parent) {
        engine::Object* o = world.CreateObject(screen, parent);
        o->AddComponent<ScreenNotBuilt>()->screen = screen;
        return o;
    });
}
