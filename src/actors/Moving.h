#pragma once
// A mover: slides back and forth between two local bounds on x or y and may spin about its y axis.
// A kinematic body is swept there, so it pushes the balls it meets.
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
    int _direction = 1;  // +1 towards offsetEnd, -1 towards offsetStart

    const char* TypeName() const override { return "Moving"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
    void FixedUpdate() override;
    // One step of the slide on one coordinate: turns at the bounds, then moves.
    static float Slide(float v, int& direction, float start, float end, float step);
};
