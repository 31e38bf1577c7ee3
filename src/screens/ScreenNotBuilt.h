#pragma once
// Stands in for a full screen the game does not build yet: on its second frame it does what the
// screen's way out would do (the reward screens move on to the next level, the menus and the consent
// dialog go back to the start or home screen), so no empty screen leaves the player without a way
// on. Overlays not built yet are plain empty objects: the next full screen removes them.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

class ScreenNotBuilt : public engine::ComponentOf<ScreenNotBuilt> {
  public:
    // The screen class this object stands for ("UIUnlock", "UIStore", ...).
    std::string screen;

    const char* TypeName() const override { return "ScreenNotBuilt"; }
    void Update() override;

    // A screen object of that name carrying this stand-in.
    static engine::TemplatePtr Template(const std::string& screen);

  private:
    int frames_ = 0;
    bool acted_ = false;
};
