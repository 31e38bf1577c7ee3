#pragma once
// The player's vehicle: a U-shaped scoop that drives forward on its own along the road and is
// steered sideways by a finger drag. Carries the camera, follows the road spline in curly levels,
// reacts to the road's markers (gates, finish stretch, tunnel, prize stretch, ramp), plays its
// power-ups on the body animator, pulls balls with the magnet and kicks its load into a gate's pit.
// The implementation is split: Sweeper.cpp (set-up, steering and driving), SweeperContacts.cpp
// (markers, power-ups, kick, magnet), SweeperHold.cpp (the load carried along a sharp slide),
// SweeperLooks.cpp (skins, heroes, effects) and SweeperFields.cpp (the data-file description of a
// model).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Animator;
class Input;
class BoxCollider;
class Collider;
class Material;
class MeshRenderer;
class Rigidbody;
class SplineFollower;
class TextLabel3D;
class Texture;
}  // namespace engine

class GameManager;

class Sweeper : public engine::ComponentOf<Sweeper> {
  public:
    int id = 0;           // model number (index into the game manager's preSweepers)
    float thrust = 4.2f;  // steering sensitivity, from the remote value sweeperThrust
    float speed = 5.5f;   // forward speed, units per second
    float curlySpeed = 5.5f;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Rigidbody> rb;
    std::vector<engine::Ref<engine::MeshRenderer>> rndSweeper;
    std::vector<std::shared_ptr<engine::Texture>> txtSkins;  // skins 0..7, then skin 22
    std::shared_ptr<engine::Material> mtrSkin;               // textured skins
    std::shared_ptr<engine::Material> mtrNormal;             // colour skins
    engine::Ref<engine::Object> trnCatcher;
    bool isMagnetize = false;
    float magneticForce = 10;
    float magneticRadius = 1;
    engine::Ref<engine::Object> headlight;
    std::vector<engine::Ref<engine::Object>> goBests;  // decorations of skins 18..26
    engine::Ref<engine::TextLabel3D> lblSizeUp;
    engine::Ref<engine::Object> lyrAnimal;
    std::vector<engine::Ref<engine::Object>> preEffects;  // trail effects, at most one shown
    std::vector<engine::Ref<engine::Collider>> colliders;
    engine::Ref<engine::Object> goCollider;
    engine::Ref<engine::Object> rampEffect;
    bool isPlayable = true;
    engine::Ref<engine::BoxCollider> bcBlocker;
    engine::Ref<engine::SplineFollower> splineFollower;
    bool play = false;
    bool isFixPowerUp = false;
    bool isStartPowerUp = false;
    bool isPowerUp = false;
    engine::Ref<engine::Object> animal;
    engine::Ref<engine::Animator> animAnimal;
    engine::Ref<engine::Object> camera;
    engine::Vec2 lastMousePos{0};
    engine::Vec2 deltaPos{0};
    float initSpeed = 5.5f;
    int animCamera = 0;  // tunnel camera: -1 dive, 0 none, +1 rise
    GameManager* game = nullptr;
    bool isInPrize = false;
    float rotationY = 0;  // yaw in wide levels, degrees
    float splineOffsetX = 0;
    float initX = 0;
    bool isGoneCenterInWide = false;
    int effect = 0;  // trail effect shown (SetEffect's id; 0 none)

    Sweeper();
    const char* TypeName() const override { return "Sweeper"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(const engine::Contact& c) override;

    // --- driving (Sweeper.cpp) ---
    // Starts or resumes driving; the first start of a run begins play.
    void Play();
    // Stops driving; nothing else.
    void Stop();
    // Resets for the next level: waiting at the road's start.
    void LevelComplete();
    // Wide levels after a gate: slides to x = 0, then drives.
    void GoCenterX();
    // Rides the level's spline in curly levels, else drives straight.
    void SetSpline();
    void DisableSpline();
    // Samples the pointer: deltaPos is its movement since the previous physics step.
    void HandleMouse();
    // The pointer's movement since `lastMousePos` (zero on the first held step and while released),
    // which it updates.
    static engine::Vec2 PointerStep(const engine::Input& in, engine::Vec2& lastMousePos);
    // Coasts to a halt in steps of 0.1 every 0.023 s.
    void reduceSpeed();
    // The lateral limit for the current level and size: the level's (1.8, 1.6 enlarged, 7 in a Wide
    // level before its first gate), and never so far that the scoop's sides run into the kerbs.
    float LateralLimit() const;
    // Half the scoop's width across the road at its current size, world units, from its colliders.
    float HalfWidth() const;

    // --- contacts and power-ups (SweeperContacts.cpp) ---
    void Magnetize();
    void KickBalls();
    void SetPowerUp(int type);
    void SetScale();
    void SetFixPowerUp(int type);
    void SetEffect(int id);
    void resetPowerUp();

    // --- the load (SweeperHold.cpp) ---
    // The scoop's inside in the model's own units: between the side walls' inner faces, from the
    // blade to the wall tips, up to the walls' tops; measured from its colliders once.
    struct Interior {
        engine::Vec3 centre{0};
        engine::Vec3 half{0};
    };
    const Interior& Inside() const;
    // Whether a world point lies in the scoop's inside, or up to `ahead` (the model's units) in front
    // of its walls' ends, between them.
    bool HoldsPoint(const engine::Vec3& world, float ahead = 0) const;

    // --- looks (SweeperLooks.cpp) ---
    void SetSkin(int id);
    void CreateAnimal();

  private:
    void ApplyMarker(const std::string& n, engine::Object* other);
    void ArriveAtDoor();
    void ResetBodyTriggers();
    void MoveCamera(float s);
    void TunnelCamera();
    // Brings the balls inside, and those pushed along just ahead of the walls' ends, up to the scoop's
    // sideways speed (`across` units a second along `axis`, the road's cross direction, this physics
    // step) where they lag it by more than the walls can pass on by pushing.
    void HoldLoad(float across, const engine::Vec3& axis);
    // On a Wide road, where the scoop turns as it slides (`velocity`, units a second, this physics
    // step): a ball inside runs no faster toward the mouth than the scoop's mouth moves along itself,
    // so a turn back that for a moment backs the scoop along its own axis does not pour out its load.
    void HoldMouth(const engine::Vec3& velocity);
    // The balls and walkers in the scoop's inside now, and up to `ahead` (the model's units) in front
    // of it (a list reused between steps).
    const std::vector<engine::Rigidbody*>& Held(float ahead = 0);
    // Reused between frames so the magnet and the kick allocate nothing.
    std::vector<engine::Collider*> overlap_;
    engine::Ref<engine::Object> lastMarker_;
    mutable float halfWidth_ = -1;  // half the model's width in its own units, once measured
    mutable Interior inside_;
    mutable bool insideMeasured_ = false;
    float holdAcross_ = 0;  // the scoop's sideways speed at the last physics step, units a second
    int holdWatch_ = 0;     // physics steps the load is still looked at after a change of that speed
    float holdYaw_ = 0;     // the scoop's yaw at the last physics step, degrees
    std::vector<engine::Rigidbody*> held_;
    uint64_t lastMarkerStep_ = 0;
};
