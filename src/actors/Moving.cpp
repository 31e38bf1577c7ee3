#include "actors/Moving.h"

#include "engine/scene/Fields.h"

const engine::FieldList* Moving::Fields() const {
    static const auto fields =
        engine::FieldSet<Moving>()
            .Enum("move", &Moving::move,
                  {{"None", Moving::Move::None}, {"X", Moving::Move::X}, {"Y", Moving::Move::Y}})
            .Value("speed", &Moving::speed)
            .Value("angular", &Moving::angular)
            .Value("offsetStart", &Moving::offsetStart)
            .Value("offsetEnd", &Moving::offsetEnd);
    return &fields;
}
