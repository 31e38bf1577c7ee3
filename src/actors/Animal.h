#pragma once
// Marks the hero figure that rides in the sweeper; the sweeper plays its animations.
#include "engine/scene/Component.h"

class Animal : public engine::ComponentOf<Animal> {
  public:
    enum class Type : int { Cow = 0, Pig = 1, Monkey = 2, Lion = 3, Zebra = 4, Rabbit = 5, Panda = 6 };

    Type type = Type::Cow;

    const char* TypeName() const override { return "Animal"; }
    const engine::FieldList* Fields() const override;
};
