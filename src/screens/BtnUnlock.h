#pragma once
// Makes the button it sits on pulse: from its first frame the object's scale grows to 1.05 times in
// 0.5 s and back, forever.
#include "engine/scene/Component.h"

class BtnUnlock : public engine::ComponentOf<BtnUnlock> {
  public:
    const char* TypeName() const override { return "BtnUnlock"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
};
