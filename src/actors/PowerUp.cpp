#include "actors/PowerUp.h"

#include "engine/scene/Fields.h"

const engine::FieldList* PowerUp::Fields() const {
    static const auto fields = engine::FieldSet<PowerUp>()
                                   .Enum("powerUpType", &PowerUp::type,
                                         {{"Random", PowerUp::Type::Random},
                                          {"Blade2X", PowerUp::Type::Blade2X},
                                          {"Blade", PowerUp::Type::Blade},
                                          {"Scale2X", PowerUp::Type::Scale2X},
                                          {"Arm", PowerUp::Type::Arm},
                                          {"Magnet", PowerUp::Type::Magnet},
                                          {"StartScale", PowerUp::Type::StartScale}})
                                   .Path("particle", &PowerUp::particle)
                                   .Path("goObject", &PowerUp::goObject);
    return &fields;
}
