/*
 * A material counts as owned by comparison, not by a flag: SetMaterial puts the same pointer in
 * sharedMaterial and the weak own_, so assigning sharedMaterial directly makes them differ and the
 * material count as shared again. material() copies a shared material before returning it.
 * WorldBounds reuses its last box until the mesh, transform version or local box changes.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderScene.h"
#include "engine/scene/World.h"

namespace engine {

void Renderer::Awake() {
    GetWorld().Sys<RenderScene>().Add(this);
}

MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Renderer(o), mesh(o.mesh), sharedMaterial(o.sharedMaterial) {
    // boundsCache_ starts empty: the copy sits on another object.
    // A copy of a renderer that owns its material owns a copy of that material.
    if (o.HasOwnMaterial()) SetMaterial(std::make_shared<Material>(*o.sharedMaterial));
}

MaterialPtr MeshRenderer::material() {
    if (!sharedMaterial) {
        SetMaterial(std::make_shared<Material>());
    } else if (!HasOwnMaterial()) {
        SetMaterial(std::make_shared<Material>(*sharedMaterial));
    }
    return sharedMaterial;
}

void MeshRenderer::SetMaterial(MaterialPtr m) {
    sharedMaterial = std::move(m);
    own_ = sharedMaterial;
}

bool MeshRenderer::HasOwnMaterial() const {
    return sharedMaterial && own_.lock() == sharedMaterial;
}

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) return {};
    BoundsCache& c = boundsCache_;
    const Bounds& local = mesh->bounds;
    const uint64_t version = GetObject().TransformVersion();
    // The local box is compared by value because a mesh edited in place keeps its pointer and
    // leaves the transform version alone.
    if (c.mesh != mesh.get() || c.version != version || c.local.valid != local.valid ||
        c.local.min != local.min || c.local.max != local.max) {
        c.world = local.Transformed(GetObject().LocalToWorld());
        c.mesh = mesh.get();
        c.version = version;
        c.local = local;
    }
    return c.world;
}

}  // namespace engine
