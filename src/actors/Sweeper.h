#pragma once
// The sweeper: waits at the road's start, starts on the first sideways drag, drives forward and
// stops at each gate. This build drives a straight road and delivers a stage's balls when the player
// steered during the stage; steering physics, the catcher, power-ups and the tunnel camera come with
// the sweeper's own work.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Door;

class Sweeper : public engine::ComponentOf<Sweeper> {
  public:
    bool isFixPowerUp = false;
    bool isStartPowerUp = false;
    engine::Ref<engine::Object> trnCatcher;
    // Power-up in effect (type number) and the trail effect shown; -1 none.
    int powerUp = -1;
    int fixPowerUp = -1;
    int effect = -1;
    bool driving = false;
    // Headlight beam, shown only on the dark road.
    engine::Ref<engine::Object> headlight;

    Sweeper();
    const char* TypeName() const override { return "Sweeper"; }
    void FixedUpdate() override;

    // Starts (or resumes) driving; the first start of a level begins play.
    void Play();
    // Stops where it stands and waits for the next drag.
    void Stop();
    void SetScale();
    void GoCenterX();
    void LevelComplete();
    void SetPowerUp(int type);
    void SetFixPowerUp(int type);
    void SetEffect(int e);
    // Ends the road power-up in force; for scene events.
    void resetPowerUp();
    // The tunnel's camera lift has ended.
    void TunnelDone();

  private:
    Door* NextDoor() const;
    bool lastHeld_ = false;
    float lastX_ = 0;
    bool steered_ = false;
    bool atEnd_ = false;
    bool atGate_ = false;  // stopped at a gate until it decides
};
