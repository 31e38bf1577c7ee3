#include "screens/UIGame.h"

#include "engine/scene/World.h"

void UIGame::Show(Type t) {
    type = t;
    ++showCount;
}

engine::TemplatePtr UIGame::Template() {
    return engine::Template::FromFactory("UIGame", [](engine::World& world, engine::Object* parent) {
        engine::Object* root = world.CreateObject("UIGame", parent);
        root->AddComponent<UIGame>();
        return root;
    });
}
