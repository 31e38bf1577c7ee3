#pragma once
// A power-up pad on the road. Fields only; the pickup comes with the actors.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class PowerUp : public engine::ComponentOf<PowerUp> {
  public:
    enum class Type : int {
        Random = -1,
        Blade2X = 0,
        Blade = 1,
        Scale2X = 2,
        Arm = 3,
        Magnet = 4,
        StartScale = 5
    };

    Type type = Type::Random;
    engine::Ref<engine::Object> particle;
    engine::Ref<engine::Object> goObject;  // the visible pad, hidden on pickup

    const char* TypeName() const override { return "PowerUp"; }
    const engine::FieldList* Fields() const override;
};
