#pragma once
// A chest key on the road. Fields only; the pickup comes with the actors.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Key : public engine::ComponentOf<Key> {
  public:
    engine::Ref<engine::Object> light;
    engine::Ref<engine::Object> particle;

    const char* TypeName() const override { return "Key"; }
    const engine::FieldList* Fields() const override;
};
