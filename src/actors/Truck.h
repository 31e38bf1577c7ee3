#pragma once
// A truck that drives ahead of the sweeper at 6 units per second once play starts, its arm pushing
// the load off the back of its bed; at the gate its basket closes, in the tunnel it shrinks away.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Rigidbody;
}

class Truck : public engine::ComponentOf<Truck> {
  public:
    engine::Ref<engine::Rigidbody> rigidbody;
    float thrust = 0;                            // read from stage data; the drive does not use it
    engine::Ref<engine::Object> basketCollider;  // the object carrying the basket's collider
    engine::Ref<engine::Object> arm;
    bool isScaling = false;
    bool isMoving = false;

    static constexpr float Speed = 6;       // units per second
    static constexpr float ArmEnd = -3.2f;  // local z where the arm stops
    static constexpr float ArmTime = 2.8f;  // the arm moves 1 / ArmTime units per second
    static constexpr float TunnelScale = 0.8f;

    const char* TypeName() const override { return "Truck"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(const engine::Contact& c) override;
};
