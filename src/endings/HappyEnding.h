#pragma once
// The prize drive that ends a normal level by default. At "HappyStart" the sweeper leaves the
// player's hands and cruises on at 18 units per second for as long as its energy (the balls it
// scooped) lasts, then slows to a stop; 39 prize markers lie along the run, each in one of three
// lanes, and the player may steer over a valuable one. The marker under the sweeper when it stops is
// paid; the sweeper then moves on to the start of the next level and the level is complete.
#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class TextLabel3D;
}  // namespace engine

class GameManager;
class HappyClaim;
class Level;
class Sweeper;

class HappyEnding : public engine::ComponentOf<HappyEnding> {
  public:
    // --- set in the level template ---
    engine::Ref<Level> level;
    engine::Ref<engine::Object> lyrEffect;  // landing effect, moved to the sweeper at the claim
    engine::Ref<engine::TextLabel3D> label;
    engine::Ref<engine::ParticleSystem> labelConfetti;
    std::vector<engine::Ref<engine::Object>> barriers;  // two, opened as the sweeper leaves the run
    engine::Ref<engine::Object> items;                  // holds the markers
    engine::Ref<engine::Object> lyrClaimItems;          // parent of the generated markers
    engine::Ref<engine::Object> preClaimItem;           // the marker prototype (kept inactive)
    engine::Ref<engine::MeshRenderer> mrOcean;          // the sea under the run

    // --- state ---
    engine::Ref<HappyClaim> lastClaim;  // the marker the sweeper is over, or none
    GameManager* game = nullptr;
    engine::Ref<engine::Object> camera;
    engine::Ref<Sweeper> sweeper;  // set by Play
    bool isEnded = false;
    float zPos = 0;  // the camera's end position along z: the level's extended length
    static constexpr std::array<int, 39> claimDiamonds{
        0,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 130, 140, 150, 160, 170, 180, 190,
        200, 220, 230, 240, 260, 280, 290, 300, 320, 340, 360, 380, 390, 400, 420, 440, 460, 480, 500};
    engine::Vec2 lastMousePos{0}, deltaPos{0};
    float speed = 18;  // forward speed, units per second

    static constexpr float kCruiseSpeed = 18;  // units per second
    static constexpr float kEnergyDrain = 40;  // energy per second while cruising
    static constexpr float kBraking = 15;      // units per second, per second, once the energy is out
    static constexpr float kLaneGap = 2.1f;    // lanes and rows, in the ending's own units
    static constexpr float kRowY = -1.11f;
    static constexpr float kExtraLength = 48.8f;  // the run lies beyond the level's normal end

    HappyEnding();
    const char* TypeName() const override { return "HappyEnding"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // The sweeper reached "HappyStart": it is taken out of the player's hands and the run begins.
    void Play(Sweeper* s);
    // The run stopped: pays the marker under the sweeper, if any, and sends it on.
    void AnimateClaim();
    void AnimateLabel();
    void AnimateSweeper();
    // The pointer's movement since the previous physics step, into deltaPos.
    void HandleMouse();

    // Where along z (world) the sweeper's centre will stop if it is now at `z` with the game's
    // energy left: the cruise the energy buys, then the braking distance.
    float StopZ(float z) const;

    // Energy still to burn per second: the drain is raised when the energy would carry the sweeper
    // past the last marker, so the run always ends on the markers.
    float drainRate = kEnergyDrain;
    // The furthest z (world) the sweeper's centre may reach during the run.
    float runEndZ = 0;
    // The value the last AnimateClaim paid (-1 before the claim, 0 when it stopped between markers).
    int paid = -1;
    // Set when LevelComplete has been called: the ending completes its level once.
    bool completed = false;

    // The move off the run has ended: the level is complete.
    void FinishMove();

  private:
    void Steer(engine::Vec3& p, float dt);
    void ShrinkMarkers(float winnerDelay, float othersDelay);
    float LaneLimit() const;
};
