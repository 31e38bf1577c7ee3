#pragma once
// A roadside block of buildings: on its first frame every building takes one random model, so all
// buildings of a block look alike.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class City : public engine::ComponentOf<City> {
  public:
    float speed = 1;  // read from stage data; the block does not use it
    // Names of the building meshes to pick from (seven).
    std::vector<std::string> mshModel;

    const char* TypeName() const override { return "City"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
};
