#pragma once
// A fruit on the road, counted by the daily fruit mission. Its kind and models; the pickup comes
// with the actors.
#include <vector>
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Fruit : public engine::ComponentOf<Fruit> {
  public:
    enum class Type : int { Apple = 0, Orange = 1, Pine = 2 };

    engine::Ref<engine::Object> light;
    engine::Ref<engine::Object> particle;
    std::vector<engine::Ref<engine::Object>> fruits;  // one model per kind, hidden but the one shown
    Type type = Type::Apple;

    const char* TypeName() const override { return "Fruit"; }
    const engine::FieldList* Fields() const override;
    // The model list is not a described path field: copies point it here.
    void RemapRefs(const engine::CloneMap& map) override;
    // Sets the kind and shows its model.
    void SetFruit(int t);
};
