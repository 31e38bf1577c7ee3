#pragma once
// A light shining along its object's forward (+z). The first enabled directional light is the scene's
// main light; spot and point lights (a headlight) add to it within their range.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Light : public ComponentOf<Light> {
  public:
    enum class Type { Directional, Spot, Point };

    Type type = Type::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1.f;
    float range = 20.f;      // spot and point: light reaches zero at this distance
    float spotAngle = 40.f;  // spot: full cone angle, degrees

    void Awake() override;
    const char* TypeName() const override { return "Light"; }
    const FieldList* Fields() const override;
};

}  // namespace engine
