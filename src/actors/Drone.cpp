#include "actors/Drone.h"

#include "engine/scene/Fields.h"

const std::initializer_list<std::pair<const char*, Drone::FlyMode>> Drone::flyModeNames = {
    {"Random", Drone::FlyMode::Random}, {"Sinus", Drone::FlyMode::Sinus}, {"Line", Drone::FlyMode::Line},
    {"Z", Drone::FlyMode::Z},           {"Haci", Drone::FlyMode::Haci},   {"Sinus2", Drone::FlyMode::Sinus2}};

const engine::FieldList* Drone::Fields() const {
    static const auto fields = engine::FieldSet<Drone>()
                                   .Enum("flyMode", &Drone::flyMode, flyModeNames)
                                   .Enum("ballType", &Drone::ballType, Ball::typeNames)
                                   .Enum("ballSize", &Drone::ballSize,
                                         {{"Normal", Drone::BallSize::Normal},
                                          {"Big", Drone::BallSize::Big},
                                          {"Random", Drone::BallSize::Random}})
                                   .Value("explode", &Drone::explode)
                                   .Value("droneY", &Drone::droneY)
                                   .Path("rndPropeller", &Drone::rndPropeller)
                                   .Path("rndBody", &Drone::rndBody);
    return &fields;
}
