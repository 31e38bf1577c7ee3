#pragma once
// A flying blade obstacle with the drone's flight patterns. Fields only; the flight comes with the
// actors.
#include "actors/Drone.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Blender : public engine::ComponentOf<Blender> {
  public:
    Drone::FlyMode flyMode = Drone::FlyMode::Random;
    engine::Ref<engine::Object> rndPropeller;
    engine::Ref<engine::Object> rndBody;
    bool isRunning = false;

    const char* TypeName() const override { return "Blender"; }
    const engine::FieldList* Fields() const override;
};
