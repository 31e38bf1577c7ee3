#pragma once
// A mesh drawn with one material.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<MeshRenderer>(); }
    MeshRenderer() : Renderer(Kind::Mesh) {}
    MeshRenderer(MeshPtr m, MaterialPtr mat)
        : Renderer(Kind::Mesh), mesh(std::move(m)), sharedMaterial(std::move(mat)) {}
    MeshRenderer(const MeshRenderer& o);

    MeshPtr mesh;
    // The material as assigned, possibly shared with other renderers: changing it changes them all.
    MaterialPtr sharedMaterial;

    // This renderer's own material: on first call a copy of the shared one replaces it (so changes
    // stay on this renderer); later calls return the same copy until another shared material is assigned.
    MaterialPtr material();
    // Assigns a material this renderer owns (material() returns it without copying).
    void SetMaterial(MaterialPtr m);
    // Whether material() has made (or SetMaterial given) this renderer its own material.
    bool HasOwnMaterial() const;

    Bounds WorldBounds() const override;

    const char* TypeName() const override { return "MeshRenderer"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshRenderer>(*this); }

  private:
    std::weak_ptr<Material> own_;
    // The last world box with what it was made from (the object's transform version, the mesh and its
    // local box), so a renderer that has not moved is not transformed again every frame.
    struct BoundsCache {
        uint64_t version = 0;
        const Mesh* mesh = nullptr;
        Bounds local, world;
    };
    mutable BoundsCache boundsCache_;
};

}  // namespace engine
