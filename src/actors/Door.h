#pragma once
// A stage gate: a pit across the road with a counter over it. Counts each ball and walker that
// falls in once (by name), decides the stage a fixed time after the sweeper arrives or shortly
// after the goal is met, raises its tray on success (the tray animation's end moves the game on)
// and reports a failed stage to the game manager otherwise. Its goal is adapted to the player's
// recent record one second after it is created.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Animator;
class AudioSource;
class BoxCollider;
class MeshRenderer;
class TextLabel3D;
}  // namespace engine

class GameManager;

class Door : public engine::ComponentOf<Door> {
  public:
    engine::Ref<engine::TextLabel3D> lblGoal;
    engine::Ref<engine::TextLabel3D> lblWarning;
    engine::Ref<engine::Object> lyrWarning;
    engine::Ref<engine::Object> prtCompleted;
    engine::Ref<engine::Object> lyrTray;
    std::vector<engine::Ref<engine::MeshRenderer>> rndShoulders;
    engine::Ref<engine::Object> trnBarrier1, trnBarrier2;
    // The pit's back wall: it stops the kicked load and sinks under the road when the gate opens.
    engine::Ref<engine::Object> trnBack;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::BoxCollider> cllDoor;
    int stage = 1;
    bool noGoal = false;
    bool isChallenge = false;
    engine::Ref<engine::AudioSource> asSuccess;
    int goal = 10;
    int collected = 0;
    bool isRunning = false;
    bool isEnded = false;
    bool isGoalReached = false;
    GameManager* game = nullptr;
    std::vector<std::string> collidedNames;

    Door();
    const char* TypeName() const override { return "Door"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Contact& c) override;
    void OnTriggerEnter(const engine::Contact& c) override;

    // Whether a touch of the gate at `point` (world) is in its pit: below the road, or over the pit
    // in front of its back wall (a ball kicked against the wall's face or the pit's side). A touch of
    // the back wall from the road beyond, or of the gate from the road, is not.
    bool InPit(const engine::Vec3& point) const;
    // Shows the gate as passed after a continue placed the sweeper beyond it.
    void Close();
    // The tray animation's end: haptic, particles, the next stage.
    void OnDoorOpened();
    // Automatic difficulty: the goal follows the player's winning or losing streak.
    void AI();
    // Decides the stage once: success or game over.
    void CheckResult();
    void PlaySuccess();
    void Completed();
    void ChangeColor();
    // The counter: count, then " / " and the goal unless the gate has no goal.
    std::string LabelText() const;

  private:
    void Count(const engine::Contact& c);
    void RefreshLabel();
};
