#pragma once
// A walker: walks towards the sweeper and is counted like a ball. Fields only; the behaviour
// comes with the actors.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Human : public engine::ComponentOf<Human> {
  public:
    bool sleep = false;

    const char* TypeName() const override { return "Human"; }
    const engine::FieldList* Fields() const override;
};
