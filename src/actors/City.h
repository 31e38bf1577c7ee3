#pragma once
// A roadside block of buildings that all take one random model. Fields only; the pick comes with
// the actors.
#include <string>
#include <vector>
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class City : public engine::ComponentOf<City> {
  public:
    float speed = 1;
    // Names of the building meshes to pick from.
    std::vector<std::string> mshModel;

    const char* TypeName() const override { return "City"; }
    const engine::FieldList* Fields() const override;
};
