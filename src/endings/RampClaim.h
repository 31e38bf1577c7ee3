#pragma once
// One prize marker of the ramp's runway: a trigger volume with a diamond value, its label and a tile
// coloured by the value's band. The sweeper passing through makes it the ending's last claim.
#include <array>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class MeshRenderer;
class TextLabel3D;
}  // namespace engine

class RampEnding;

class RampClaim : public engine::ComponentOf<RampClaim> {
  public:
    engine::Ref<RampEnding> rampEnding;  // the owner, set when the marker is made
    engine::Ref<engine::TextLabel3D> label;
    int value = 0;  // diamonds
    // Tile looks by value band: below 200, 200-299, 300-399, 400 and above.
    std::array<engine::MaterialPtr, 4> materials;
    engine::Ref<engine::MeshRenderer> meshRenderer;

    RampClaim();
    const char* TypeName() const override { return "RampClaim"; }
    const engine::FieldList* Fields() const override;
    void OnTriggerEnter(const engine::Contact& c) override;

    // Sets the value, its text and the tile's material.
    void Build(int diamonds);
    // The band (0..3) of a value.
    static int Band(int diamonds);
};
