#pragma once
// The burst of pieces a ball leaves when it shatters; hides itself two seconds after it is shown.
#include "engine/scene/Component.h"

class ShatteredBall : public engine::ComponentOf<ShatteredBall> {
  public:
    static constexpr double ShowTime = 2;  // seconds

    ShatteredBall();
    const char* TypeName() const override { return "ShatteredBall"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
    void OnEnable() override;
    void Hide();
};
