#include "actors/Blender.h"

#include "engine/scene/Fields.h"

const engine::FieldList* Blender::Fields() const {
    static const auto fields = engine::FieldSet<Blender>()
                                   .Enum("flyMode", &Blender::flyMode, Drone::flyModeNames)
                                   .Path("rndPropeller", &Blender::rndPropeller)
                                   .Path("rndBody", &Blender::rndBody);
    return &fields;
}
