#pragma once
// On the parts of a gate's pit (tray, sides, back): hands what lands on them to the gate above, so
// the gate counts it without being a moving body of its own.
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

class DoorPit : public engine::ComponentOf<DoorPit> {
  public:
    const char* TypeName() const override { return "DoorPit"; }
    // No data fields; data files name the type only.
    const engine::FieldList* Fields() const override {
        static const engine::FieldSet<DoorPit> none;
        return &none;
    }
    void OnCollisionEnter(const engine::Contact& c) override;
};
