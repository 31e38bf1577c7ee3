#pragma once
// A truck that drives ahead of the sweeper and pushes its load. Fields only; the drive comes with
// the actors.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Truck : public engine::ComponentOf<Truck> {
  public:
    float thrust = 0;
    engine::Ref<engine::Object> basketCollider;  // the object carrying the basket's collider
    engine::Ref<engine::Object> arm;
    bool isScaling = false;
    bool isMoving = false;

    const char* TypeName() const override { return "Truck"; }
    const engine::FieldList* Fields() const override;
};
