#pragma once
// A drone that flies over the road and rains balls in front of the sweeper. Fields only; the flight
// and the drops come with the actors.
#include "actors/Ball.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Renderer;
}

class Drone : public engine::ComponentOf<Drone> {
  public:
    enum class FlyMode : int { Random = -1, Sinus = 0, Line = 1, Z = 2, Haci = 3, Sinus2 = 4 };
    enum class BallSize : int { Normal = 1, Big = 2, Random = 3 };

    FlyMode flyMode = FlyMode::Random;
    Ball::Type ballType = Ball::Type::Random;
    BallSize ballSize = BallSize::Normal;
    bool explode = false;
    float throwTimer = 0;
    engine::Ref<engine::Object> rndPropeller;  // objects whose renderers take the level's colours
    engine::Ref<engine::Object> rndBody;
    float droneY = 3.5f;  // height the balls are released from
    bool isRunning = false;

    // The flight patterns by the names data files use (the blender's too).
    static const std::initializer_list<std::pair<const char*, FlyMode>> flyModeNames;

    const char* TypeName() const override { return "Drone"; }
    const engine::FieldList* Fields() const override;
};
