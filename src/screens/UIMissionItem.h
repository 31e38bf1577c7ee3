#pragma once
// One daily mission: its title with the target filled in, the count so far over the target, a bar,
// and either the reward (while open) or the done mark (once paid). It reads the mission record every
// frame, so the same row serves the missions screen and the level-complete screen's mission panel,
// where the reward label counts down to "0" while the diamonds fly.
#include "core/Global.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

class GameManager;

class UIMissionItem : public engine::ComponentOf<UIMissionItem> {
  public:
    engine::Ref<engine::Label> lblAmount, lblTitle, lblCoin;
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::Object> lyrScore, lyrOk;
    // The mission's kind ("missionType" in the data file).
    Global::Mission type = Global::Mission::Fruit;
    // The count last shown (-1 until the first refresh) and the kind's target.
    int amount = -1;
    int limit = 0;
    GameManager* game = nullptr;

    const char* TypeName() const override { return "UIMissionItem"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Update() override;

    // The title key of a mission kind ("Collect %X% Fruits", ...).
    static const char* TitleKey(Global::Mission kind);

  private:
    void ShowOk();
};
