#pragma once
// A walker: a figure that walks towards the sweeper once play starts and is collected, kicked and
// counted by name like a ball. In the scoop (or on meeting another walker) it stops and dances.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"

namespace engine {
class Animator;
class AudioSource;
class Rigidbody;
}  // namespace engine

class Human : public engine::ComponentOf<Human> {
  public:
    bool sleep = false;  // read from stage data; the walker does not use it
    engine::TemplatePtr goShattered;
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::AudioSource> asBall;
    engine::Ref<engine::Animator> anim;  // triggers "Walk" and "Dance"
    bool _isPlayedSweeperSound = false;
    bool _canWalk = false;
    bool _isSweeperPlay = false;
    engine::Ref<engine::Object> _ballShattered;

    static constexpr float WalkSpeed = 1.5f;  // towards the sweeper, units per second

    Human();
    const char* TypeName() const override { return "Human"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Contact& c) override;

    void Kick();
    void InSweeper();
    void OutSweeper();
    void PlaySound(bool isImpact);
    void ExplodeOnTray();
};
