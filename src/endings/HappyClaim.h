#pragma once
// One prize marker of the prize drive: a tile in one of three lanes with its diamond value written
// on it. It tells its ending when the sweeper rolls onto it and when it leaves it again, so the
// ending always knows which marker the sweeper is over.
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class MeshRenderer;
class TextLabel3D;
}  // namespace engine

class HappyEnding;

class HappyClaim : public engine::ComponentOf<HappyClaim> {
  public:
    engine::Ref<HappyEnding> happyEnding;  // owner, set when the marker is made
    engine::Ref<engine::TextLabel3D> label;
    int value = 0;  // diamonds
    // Looks by value band (below 200, 200s, 300s, 400 and more): as built, and when it wins.
    std::vector<engine::MaterialPtr> materials, onMaterials;
    engine::Ref<engine::MeshRenderer> meshRenderer;

    HappyClaim();
    const char* TypeName() const override { return "HappyClaim"; }
    const engine::FieldList* Fields() const override;
    void OnTriggerEnter(const engine::Contact& c) override;
    void OnTriggerExit(const engine::Contact& c) override;

    // Sets the value, the text on the tile and the band's material.
    void Build(int value);
    // Shows the marker as the winner.
    void LightOn();
    // The material band of a value: 0 below 200, 1 for 200..299, 2 for 300..399, 3 from 400.
    static int Band(int value);

  private:
    void SetMaterial(const std::vector<engine::MaterialPtr>& set);
};
