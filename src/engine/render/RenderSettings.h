#pragma once
// Scene-wide look: ambient light, distance fog, blob shadows and mesh detail. One per world:
// RenderSettings::Of(world).
#include "engine/core/Math.h"
#include "engine/scene/System.h"
#include "engine/scene/World.h"

namespace engine {

class RenderSettings : public System {
  public:
    Color ambientLight = Color::Bytes(150, 160, 180);
    bool fog = false;
    Color fogColor = Color::Bytes(140, 200, 255);
    float fogStartDistance = 30.f;  // linear fog by depth along the view, in world units
    float fogEndDistance = 120.f;
    float shadowStrength = 0.35f;  // darkness of a blob shadow at its centre, 0..1
    // Detail of meshes with levels (Lod.h): triangles per pixel of diameter on screen, 80 for a ball of
    // 30 pixels. 0 draws the coarsest levels; a large value always the full meshes.
    float lodTrianglesPerPixel = 8.f / 3.f;

    static RenderSettings& Of(World& world) { return world.Sys<RenderSettings>(); }
};

}  // namespace engine
