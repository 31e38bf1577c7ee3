/*
 * Describes the Enemy marker to the data reader with an empty field set.
 */
#include "actors/Enemy.h"

#include "engine/scene/Fields.h"

const engine::FieldList* Enemy::Fields() const {
    static const auto fields = engine::FieldSet<Enemy>();
    return &fields;
}
