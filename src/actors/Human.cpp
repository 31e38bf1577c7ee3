#include "actors/Human.h"

#include "engine/scene/Fields.h"

const engine::FieldList* Human::Fields() const {
    static const auto fields = engine::FieldSet<Human>().Value("sleep", &Human::sleep);
    return &fields;
}
