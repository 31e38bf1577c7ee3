#pragma once
// A fruit on the road, counted by the daily fruit mission: turns slowly until the sweeper drives
// through it.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class AudioSource;
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

class GameManager;

class Fruit : public engine::ComponentOf<Fruit> {
  public:
    enum class Type : int { Apple = 0, Orange = 1, Pine = 2 };

    engine::Ref<engine::Object> light;
    engine::Ref<engine::Object> particle;
    engine::Ref<engine::ParticleSystem> blast;
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<engine::Ref<engine::Object>> fruits;  // one model per kind, hidden but the one shown
    engine::Ref<engine::Object> model;
    Type type = Type::Apple;
    bool isExploded = false;
    GameManager* game = nullptr;

    static constexpr float TurnSpeed = 70;  // degrees per second

    Fruit();
    const char* TypeName() const override { return "Fruit"; }
    const engine::FieldList* Fields() const override;
    // The model list is not a described path field: copies point it here.
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(const engine::Contact& c) override;
    // Sets the kind and shows its model.
    void SetFruit(int t);
    // Collects the fruit; later calls do nothing.
    void Explode();
    void Hide();
};
