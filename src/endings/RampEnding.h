#pragma once
// The ramp ending of a normal level: the sweeper, no longer steered, climbs the ramp along a fixed
// path at a speed set by its power, is thrown off the top by an impulse that grows with the power
// and lands on a runway of 39 prize markers; the marker it last touched 0.7 s after the first one
// is paid, the sweeper slides to the level's end and the level is complete. In the energy variant
// the power is the share of the level's balls scooped; in the tap variant each tap adds to it and
// it decays over time.
//
// A throw that never reaches a marker (it fell short, off the runway, or the sweeper never left the
// ramp) still ends: the climb throws by itself once it has stood at the top of the path for a
// moment, and a flight that has not touched a marker within `flightLimit` seconds, or that falls
// below the runway, claims the marker nearest the sweeper (nothing when none is within reach).
#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/path/DistancePath.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class TextLabel3D;
}  // namespace engine

class GameManager;
class Level;
class RampClaim;
class Sweeper;

class RampEnding : public engine::ComponentOf<RampEnding> {
  public:
    enum class CameraMove : int { NONE = 0, EASE = 1, NORMAL = 2 };
    static constexpr int kClaimCount = 39;
    static constexpr float kClaimSpacing = 2.25f;
    static constexpr std::array<int, kClaimCount> kClaimDiamonds{
        0,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 130, 140, 150, 160, 170, 180, 190,
        200, 220, 230, 240, 260, 280, 290, 300, 320, 340, 360, 380, 390, 400, 420, 440, 460, 480, 500};

    // --- set in the level template ---
    engine::DistancePath pathCreator;  // the climb, in this object's space
    engine::Ref<Level> level;
    engine::Ref<engine::Object> lyrEffect;  // landing effect, moved to the sweeper at the claim
    engine::Ref<engine::TextLabel3D> label;
    engine::Ref<engine::ParticleSystem> labelConfetti;
    std::vector<engine::Ref<engine::Object>> barriers;  // two, turned open as the sweeper slides off
    engine::Ref<engine::Object> items;                  // its children shrink away at the claim
    engine::Ref<engine::Object> lyrClaimItems;          // parent of the markers
    engine::TemplatePtr preClaimItem;                   // the marker (carries a RampClaim)
    engine::Ref<engine::TextLabel3D> lblWarning;        // the praise word of a strong throw
    engine::Ref<engine::Object> lyrWarning;
    engine::Ref<engine::MeshRenderer> mrOcean;  // the ending's sea
    float flightLimit = 8.f;  // seconds a throw may fly before the nearest marker is claimed

    // --- state ---
    float power = 0;  // 0..100
    engine::Ref<RampClaim> lastClaim;
    GameManager* game = nullptr;
    engine::Ref<engine::Object> camera;
    engine::Ref<Sweeper> sweeper;
    float dstTravelled = 0;
    bool isClimbing = false, isLanded = false, isEnded = false;
    float energyCount = 0;  // the game manager's energy at Play (energy variant)
    float speedFactor = 1;  // gain of the easing camera
    CameraMove cameraMove = CameraMove::NONE;
    std::array<int, kClaimCount> claimDiamonds = kClaimDiamonds;
    // The markers made at start, nearest the ramp first.
    std::vector<engine::Ref<RampClaim>> claims;
    bool isThrown = false;
    int claimedValue = 0;  // the prize paid, fixed when it is claimed

    RampEnding();
    const char* TypeName() const override { return "RampEnding"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // The sweeper reached the foot of the ramp: the climb starts. Ignored while climbing or later.
    void Play(Sweeper* s);
    // The sweeper reached the top: it is thrown. Ignored unless climbing.
    void Throw(Sweeper* s);
    // Pays the marker last touched; the sweeper leaves 2.2 s later.
    void AnimateClaim();
    void AnimateLabel();
    void AnimateSweeper();
    // The slide has ended: the sweeper is given back its body and the level is complete.
    void EndSlide();
    // Tap variant: a release adds 14 to the power.
    void HandleMouse();
    // Tap variant, every 0.1 s of the climb: the power falls by 3.
    void ReducePower();

    // Whether this level's ramp takes its power from taps (else from the balls scooped).
    bool IsTapVariant() const;
    // The throw's impulse for the current power.
    engine::Vec3 ThrowImpulse() const;
    // Climb speed along the path, units per second.
    float ClimbSpeed() const { return power * 0.6f + 5.f; }

  private:
    void MakeClaims();
    void MoveCamera(float dt);
    void Climb(float dt);
    void EndStrayFlight(float dt);
    RampClaim* NearestClaim(const engine::Vec3& p, float reach) const;
    // The sweeper drives again: kinematic, its own colliders and animator back.
    static void GiveBackBody(Sweeper& s);
    bool held_ = false;       // pointer held at the previous physics step
    float atTop_ = 0;         // seconds the climb has stood at the path's end
    float flight_ = 0;        // seconds since the throw
    float runwayBottom_ = 0;  // world height of the lowest marker
};
