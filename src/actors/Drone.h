#pragma once
// A drone that hovers over the road until the driving sweeper comes near, then flies one of five
// patterns (its animator's clips) and, between the clip's StartBall and StopBall events, rains balls
// in front of the sweeper: about the stage goal plus 45 in 3.2 s (a tenth as many bursting balls).
// Its balls are made up front and named "Ball_0".."Ball_104"; a second drone of the same piece
// numbers its own on from "Ball_105", so the gate, which counts each name once, counts both.
#include <initializer_list>
#include <utility>
#include <vector>

#include "actors/Ball.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine

class Drone : public engine::ComponentOf<Drone> {
  public:
    enum class FlyMode : int { Random = -1, Sinus = 0, Line = 1, Z = 2, Haci = 3, Sinus2 = 4 };
    enum class BallSize : int { Normal = 1, Big = 2, Random = 3 };

    FlyMode flyMode = FlyMode::Random;
    Ball::Type ballType = Ball::Type::Random;
    BallSize ballSize = BallSize::Normal;
    bool explode = false;
    float throwTimer = 0;                      // seconds between drops, set when dropping starts
    engine::TemplatePtr preBall;               // the dropped ball; the game manager's ball when unset
    engine::Ref<engine::Object> rndPropeller;  // objects whose renderers take the level's colours
    engine::Ref<engine::Object> rndBody;
    engine::Ref<engine::Animator> animator;
    // The part the flight clips move and the drone spins; the drone's own object when unset.
    engine::Ref<engine::Object> trnDrone;
    float droneY = 3.5f;  // height the balls are released from
    std::vector<engine::Ref<engine::Object>> ballPool;
    int poolIndex = 0;
    bool isRunning = false;
    engine::Ref<engine::MeshRenderer> rdrBall;

    static constexpr int PoolSize = 105;
    static constexpr int MaxDrops = 100;
    static constexpr float DropTime = 3.2f;  // seconds the stream lasts
    static constexpr float SpinSpeed = 700;  // degrees per second

    // The flight patterns by the names data files use (the blender's too).
    static const std::initializer_list<std::pair<const char*, FlyMode>> flyModeNames;

    Drone();
    const char* TypeName() const override { return "Drone"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Update() override;

    void StartDrone();
    void StartBall();
    void StopBall();
    void EndDrone();
    void ThrowBall();
    // How many balls a stream drops for this goal and level (before the cap of 100).
    static float DropCount(int goal, int level, bool explode);

  private:
    void SetUp();
    engine::Object& Flyer() const;
    bool setUp_ = false;
};
