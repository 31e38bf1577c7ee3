#pragma once
// Scene-wide look: ambient light, distance fog and blob shadows. One per world: RenderSettings::Of(world).
#include "engine/core/Math.h"
#include "engine/scene/System.h"
#include "engine/scene/World.h"

namespace engine {

class RenderSettings : public System {
  public:
    Color ambientLight = Color::Bytes(150, 160, 180);
    bool fog = false;
    Color fogColor = Color::Bytes(140, 200, 255);
    float fogStartDistance = 30.f;  // linear fog, distance from the camera in world units
    float fogEndDistance = 120.f;
    float shadowStrength = 0.35f;  // darkness of a blob shadow at its centre, 0..1

    static RenderSettings& Of(World& world) { return world.Sys<RenderSettings>(); }
};

}  // namespace engine
