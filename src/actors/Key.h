#pragma once
// A chest key on the road: spins in place; driving through it collects it (three open the chest
// room) and records the level it was taken on.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class MeshRenderer;
}  // namespace engine

class Key : public engine::ComponentOf<Key> {
  public:
    engine::Ref<engine::Object> light;
    engine::Ref<engine::Object> particle;
    engine::Ref<engine::ParticleSystem> blast;
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Ref<engine::AudioSource> audioSource;
    bool _isExploded = false;

    static constexpr float TurnSpeed = 200;  // degrees per second, on every other physics step

    Key();
    const char* TypeName() const override { return "Key"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(const engine::Contact& c) override;
    // Collects the key; later calls do nothing.
    void Explode();
    void Hide();
};
