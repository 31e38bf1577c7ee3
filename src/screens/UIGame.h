#pragma once
// The home screen and in-game HUD, in four modes. The screen manager creates it and re-enters a mode
// on the same object; the HUD's layers and animations are not built yet: this component only keeps
// the mode it was last shown in.
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

class UIGame : public engine::ComponentOf<UIGame> {
  public:
    enum class Type : int { Home = 0, Game = 1, Start = 2, Challenge = 3 };

    Type type = Type::Home;
    // How many times a mode was entered on this object (a HUD kept across modes counts up).
    int showCount = 0;

    const char* TypeName() const override { return "UIGame"; }
    // Enters a mode.
    void Show(Type t);

    // The HUD's template.
    static engine::TemplatePtr Template();
};
