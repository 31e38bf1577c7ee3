#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderScene.h"
#include "engine/scene/World.h"

namespace engine {

void Renderer::Awake() {
    GetWorld().Sys<RenderScene>().Add(this);
}

MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Renderer(o), mesh(o.mesh), sharedMaterial(o.sharedMaterial) {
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
    return mesh->bounds.Transformed(GetObject().LocalToWorld());
}

}  // namespace engine
