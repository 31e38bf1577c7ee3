#include "actors/Key.h"

#include "engine/scene/Fields.h"

const engine::FieldList* Key::Fields() const {
    static const auto fields =
        engine::FieldSet<Key>().Path("light", &Key::light).Path("particle", &Key::particle);
    return &fields;
}
