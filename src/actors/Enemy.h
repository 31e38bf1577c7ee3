#pragma once
// Marks a hazard (saw blade, blender blade): balls that touch it shatter. No behaviour of its own.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Enemy : public engine::ComponentOf<Enemy> {
  public:
    const char* TypeName() const override { return "Enemy"; }
    const engine::FieldList* Fields() const override;
};
