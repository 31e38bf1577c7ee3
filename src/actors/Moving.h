#pragma once
// A mover that slides back and forth on x or y and may spin. Fields only; the motion comes with
// the actors.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Moving : public engine::ComponentOf<Moving> {
  public:
    enum class Move : int { None = 0, X = 1, Y = 2 };

    Move move = Move::None;
    float speed = 0;        // units per second
    int angular = 0;        // degrees per second about local y
    float offsetStart = 0;  // local bounds of the slide
    float offsetEnd = 0;

    const char* TypeName() const override { return "Moving"; }
    const engine::FieldList* Fields() const override;
};
