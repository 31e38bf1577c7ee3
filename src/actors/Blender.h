#pragma once
// A flying blade obstacle: hovers until the driving sweeper comes near, then flies one of the
// drone's patterns (its animator's clips) with its blades spinning. Balls touching it shatter (it is
// tagged "Enemy"); it drops nothing.
#include "actors/Drone.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Animator;
}

class Blender : public engine::ComponentOf<Blender> {
  public:
    Drone::FlyMode flyMode = Drone::FlyMode::Random;
    engine::Ref<engine::Object> rndPropeller;
    engine::Ref<engine::Object> rndBody;
    engine::Ref<engine::Animator> animator;
    // The part the flight clips move and the blender spins; its own object when unset.
    engine::Ref<engine::Object> trnBlender;
    bool isRunning = false;

    static constexpr float SpinSpeed = 600;  // degrees per second, on the physics step

    Blender();
    const char* TypeName() const override { return "Blender"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void StartBlender();
    // The flight clips' drop events; a blender drops nothing.
    void StartBall() {}
    void StopBall() {}
    void EndDrone();

  private:
    bool setUp_ = false;
};
