#include "actors/Ball.h"

#include "engine/scene/Fields.h"

const std::initializer_list<std::pair<const char*, Ball::Type>> Ball::typeNames = {
    {"None", Ball::Type::None},          {"Random", Ball::Type::Random},
    {"Sphere", Ball::Type::Sphere},      {"Cube", Ball::Type::Cube},
    {"Cylinder", Ball::Type::Cylinder},  {"Pyramid", Ball::Type::Pyramid},
    {"Capsule", Ball::Type::Capsule},    {"IcoSpehere", Ball::Type::IcoSpehere},
    {"Cone", Ball::Type::Cone},          {"Truck", Ball::Type::Truck},
    {"Duck", Ball::Type::Duck},          {"Heart", Ball::Type::Heart},
    {"Emoji", Ball::Type::Emoji},        {"Color", Ball::Type::Color},
    {"Apple", Ball::Type::Apple},        {"Pineapple", Ball::Type::Pineapple},
    {"Orange", Ball::Type::Orange},      {"Gift", Ball::Type::Gift},
    {"VipRandom", Ball::Type::VipRandom}};

const engine::FieldList* Ball::Fields() const {
    static const auto fields = engine::FieldSet<Ball>()
                                   .Enum("ballType", &Ball::type, typeNames)
                                   .Value("emoji", &Ball::emoji)
                                   .Value("sleep", &Ball::sleep)
                                   .Value("scale", &Ball::scale)
                                   .Value("explode", &Ball::explode)
                                   .Value("attack", &Ball::attack)
                                   .Value("magnetizable", &Ball::magnetizable)
                                   .Value("wakeUpDist", &Ball::wakeUpDist);
    return &fields;
}
