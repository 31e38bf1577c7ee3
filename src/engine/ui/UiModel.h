#pragma once
// Shows the 3D meshes below its object inside the UI: a live figure on a screen. The renderer leaves
// those meshes out of the scene and draws them where this object's place falls in the UI's drawing
// order (over the quads drawn before it, under those drawn after), in the pixels the canvas lays the
// object out in, lit by the scene's sun, with the depth buffer cleared first. Under a canvas an
// object's world space is screen pixels with y up and z into the screen, so a figure's scale is in
// pixels; with `fit` each figure put below is scaled and centred once to fill the object's rect.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class MeshRenderer;

class UiModel : public ComponentOf<UiModel> {
  public:
    bool fit = true;
    float fill = 0.9f;  // share of the rect's smaller side the fitted figure spans

    const char* TypeName() const override { return "UiModel"; }
    const FieldList* Fields() const override;
    void LateUpdate() override;

    // The active, enabled mesh renderers below the object (its own included).
    void Meshes(std::vector<const MeshRenderer*>& out) const;
    // Fits the figures below now (done on the frame a new one appears).
    void Fit();

  private:
    std::vector<Ref<Object>> fitted_;  // the children fitted last
};

}  // namespace engine
