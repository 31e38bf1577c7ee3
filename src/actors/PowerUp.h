#pragma once
// A power-up pad on the road: shows the icon of its power-up and, when the sweeper drives through,
// bursts and hides (the sweeper applies the power-up itself, seeing the pad by its name "PowerUp").
// A Random pad draws a power-up the player has unlocked (any one from level 50).
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class AudioSource;
class Collider;
class ParticleSystem;
}  // namespace engine

class PowerUp : public engine::ComponentOf<PowerUp> {
  public:
    enum class Type : int {
        Random = -1,
        Blade2X = 0,
        Blade = 1,
        Scale2X = 2,
        Arm = 3,
        Magnet = 4,
        StartScale = 5
    };

    Type type = Type::Random;
    // Icon per type 0..4, shown by the pad's first mesh renderer named "Icon".
    std::vector<engine::MeshPtr> powerup;
    engine::Ref<engine::Object> particle;
    engine::Ref<engine::ParticleSystem> blast;
    engine::Ref<engine::Object> goObject;  // the visible pad, hidden on pickup
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::AudioSource> audioSource;

    PowerUp();
    const char* TypeName() const override { return "PowerUp"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Awake() override;
    void Update() override;
    // Draws a Random pad's power-up and shows its icon.
    void Choose();
    void OnTriggerEnter(const engine::Contact& c) override;
    void Hide();

    // Whether a random pad may show `t` at level `level` with these unlock flags.
    static bool Allowed(Type t, int level, bool blade, bool scale, bool arm, bool magnet);
    // The five icons, also named assets "PowerUp.Blade2X" .. "PowerUp.Magnet".
    static const std::vector<engine::MeshPtr>& Icons();
};
