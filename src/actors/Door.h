#pragma once
// A stage gate: counts the balls delivered into its pit against its goal and decides the stage.
// This build takes the delivered count from the sweeper's arrival; the pit, its animation and the
// difficulty rule come with the gate's own work.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Door : public engine::ComponentOf<Door> {
  public:
    int collected = 0;
    int goal = 10;
    int stage = 1;
    bool passed = false;
    bool failed = false;
    bool closed = false;
    bool arrived = false;
    // Set in the level template: a gate without a goal always succeeds; a challenge gate keeps
    // the challenge's goal.
    bool noGoal = false;
    bool isChallenge = false;
    // Parts of the gate the level template names (counter, caption, tray, side pieces, barriers,
    // completion particles); the gate's own behaviour drives them.
    engine::Ref<engine::Object> lblGoal, lblWarning, lyrWarning, prtCompleted, lyrTray;
    std::vector<engine::Ref<engine::Object>> rndShoulders;
    engine::Ref<engine::Object> trnBarrier1, trnBarrier2, anim, cllDoor, asSuccess;

    Door();
    const char* TypeName() const override { return "Door"; }
    const engine::FieldList* Fields() const override;
    // The sweeper stopped at the gate with `count` balls: decide 1.2 s after the goal is met, or fail
    // 3 s (4 s in a challenge) after arriving when it is not.
    void Arrive(int count);
    // Closes the gate behind a sweeper put past it (a continue).
    void Close();
    // The opening animation has ended: the next stage starts.
    void OpenEnd();
    void CheckResult();
};
