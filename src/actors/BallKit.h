#pragma once
// The looks and surfaces every ball shares: one mesh per shape, the special materials (emoji, truck,
// duck, colour ball, gift), the emoji faces, the 34 VIP balls and the three physic materials (on the
// road, inside the scoop, inside the scoop in a Wide level). Registered once as named assets
// ("Ball.Sphere", "Ball.Emoji", "VipBall.7", "BallOutside", ...) so stage data and the game share them.
#include <vector>

#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

class BallKit {
  public:
    static constexpr int ShapeCount = 16;  // Sphere (0) .. Gift (15)
    static constexpr int VipCount = 34;
    // Side of the gift box mesh: at the gift's scale of 0.2 it stands a little taller than a plain
    // ball, so a load of gifts still fits the scoop.
    static constexpr float GiftSide = 1.8f;

    // Adds the named assets; later calls do nothing.
    static void Register();
    // Mesh per shape number 0..15.
    static const std::vector<engine::MeshPtr>& Meshes();
    // Entry 0 emoji, 1 truck, 2 duck, 3 colour ball, 4 unused, 5 gift.
    static const std::vector<engine::MaterialPtr>& Materials();
    static const std::vector<engine::TexturePtr>& EmojiFaces();
    static const std::vector<engine::MeshPtr>& VipMeshes();
    static const std::vector<engine::MaterialPtr>& VipMaterials();
    static const engine::PhysicMaterial& Outside();
    static const engine::PhysicMaterial& Inside();
    static const engine::PhysicMaterial& InsideWide();
};
