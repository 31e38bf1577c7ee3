// The scene sorted into instanced draws: opaque meshes by what they share, blob shadows, then blended
// meshes, particles and 3D labels far to near. No GL calls but uploads.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/render/Lod.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/World.h"
#include "engine/ui/UiModel.h"

namespace engine {

namespace glr {

void PutMatrix(Instance& inst, const Mat4& m, const Color& c) {
    const float* p = glm::value_ptr(m);
    std::copy(p, p + 16, inst.m);
    inst.color[0] = c.r;
    inst.color[1] = c.g;
    inst.color[2] = c.b;
    inst.color[3] = c.a;
}

float View::Depth(const Vec3& p) const {
    return glm::dot(p - pos, forward);
}

}  // namespace glr

using glr::Blend;
using glr::DrawKey;
using glr::PutMatrix;

// The key of an unlit, blended effect (particles, labels, shadows): no depth writes.
DrawKey GlRenderer::Impl::EffectKey(const MeshPtr& mesh, const TexturePtr& tex, Blend blend) {
    DrawKey key;
    key.mesh = Upload(mesh);
    key.texture = Upload(tex);
    key.unlit = true;
    key.blend = blend;
    key.depthWrite = false;
    return key;
}

// Appends `list` as instanced draws: sorted by key, runs of one key becoming one draw. Blended lists
// (`sortByDepth`) keep their order far to near instead, by sorting order first. Ties keep the order
// they were gathered in (the place in the list breaks them, so the sort needs no buffer of its own).
void GlRenderer::Impl::AddItems(std::vector<Item>& list, bool sortByDepth) {
    if (list.empty()) return;
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].seq = uint32_t(i);
        if (std::isnan(list[i].depth)) list[i].depth = 0;  // keeps the order below a strict one
    }
    if (sortByDepth)
        std::sort(list.begin(), list.end(), [](const Item& a, const Item& b) {
            if (a.order != b.order) return a.order < b.order;
            if (a.depth != b.depth) return a.depth > b.depth;  // far first
            return a.seq < b.seq;
        });
    else
        std::sort(list.begin(), list.end(), [](const Item& a, const Item& b) {
            if (!(a.key == b.key)) return a.key < b.key;
            if (a.depth != b.depth) return a.depth < b.depth;  // near first within a draw
            return a.seq < b.seq;
        });
    for (const Item& it : list) {
        if (!cmds.empty() && cmds.back().key == it.key &&
            cmds.back().first + cmds.back().count == instances.size()) {
            ++cmds.back().count;
        } else {
            cmds.push_back({it.key, instances.size(), 1, it.depth});
        }
        instances.push_back(it.inst);
    }
}

void GlRenderer::Impl::BuildScene(World& world, const Camera& cam) {
    cmds.clear();
    instances.clear();
    opaque.clear();
    blended.clear();
    casters.clear();
    grounds.clear();
    auto* scene = world.FindSys<RenderScene>();
    if (!scene) return;
    const RenderSettings& rs = RenderSettings::Of(world);
    glr::View view;
    view.cam = &cam;
    view.pos = cam.GetObject().Position();
    view.forward = cam.GetObject().Forward();
    view.rotation = glm::mat4_cast(cam.GetObject().Rotation());
    view.lodTrianglesPerPixel = rs.lodTrianglesPerPixel;

    for (Renderer* r : scene->Renderers()) {
        switch (r->GetKind()) {
            case Renderer::Kind::Mesh: {
                auto* mr = static_cast<MeshRenderer*>(r);
                if (!mr->IsActiveAndEnabled() || !mr->mesh) break;
                if (!uiMeshes.empty() && std::binary_search(uiMeshes.begin(), uiMeshes.end(), mr)) break;
                if (mr->receiveShadows && !mr->castShadows) grounds.push_back(mr->WorldBounds());
                if (mr->IsVisible()) GatherMesh(*mr, view);
                break;
            }
            case Renderer::Kind::Particles: {
                auto* ps = static_cast<ParticleSystem*>(r);
                if (ps->IsVisible() && ps->IsActiveAndEnabled() && !ps->Particles().empty())
                    GatherParticles(*ps, view);
                break;
            }
            case Renderer::Kind::Text: {
                auto* label = static_cast<TextLabel3D*>(r);
                if (label->IsVisible() && label->IsActiveAndEnabled()) GatherLabel(*label, view);
                break;
            }
        }
    }
    AddItems(opaque, false);
    // Opaque draws near to far, so the depth test spares the pixels behind them the shading (what a
    // software GL spends most of a frame on).
    // (`first` is unique and rises in the order the draws were made: ties keep that order.)
    std::sort(cmds.begin(), cmds.end(), [](const glr::DrawCmd& a, const glr::DrawCmd& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.first < b.first;
    });
    AddBlobShadows(rs.shadowStrength);
    AddItems(blended, true);
}

void GlRenderer::Impl::CollectUiMeshes(const UiDrawList* list) {
    uiMeshes.clear();
    if (!list) return;
    for (const UiModelDraw& d : list->models) d.model->Meshes(uiMeshes);
    std::sort(uiMeshes.begin(), uiMeshes.end());
}

void GlRenderer::Impl::BuildUiModel(const UiModel& model) {
    cmds.clear();
    instances.clear();
    opaque.clear();
    blended.clear();
    std::vector<const MeshRenderer*> meshes;
    model.Meshes(meshes);
    static const Material kDefault{Color{1, 1, 1, 1}};
    for (const MeshRenderer* mr : meshes) {
        // The finest level of detail and no fog: a figure in the UI is close and small.
        const GpuMesh* gm = Upload(mr->mesh);
        if (!gm) continue;
        const Material& mat = mr->sharedMaterial ? *mr->sharedMaterial : kDefault;
        const Mat4& m = mr->GetObject().LocalToWorld();
        Item it;
        it.key.mesh = gm;
        it.key.texture = mat.mainTexture ? Upload(mat.mainTexture) : 0;
        it.key.unlit = mat.unlit;
        it.key.fog = false;
        it.key.uvST = {mat.textureScale, mat.textureOffset};
        it.key.emission = {mat.emission.r * mat.emission.a, mat.emission.g * mat.emission.a,
                           mat.emission.b * mat.emission.a};
        PutMatrix(it.inst, m, mat.color);
        it.depth = m[3].z;  // pixels into the screen
        if (mat.IsBlended()) {
            it.key.blend = Blend::Alpha;
            it.key.depthWrite = false;
            it.order = mr->sortingOrder;
            blended.push_back(it);
        } else {
            opaque.push_back(it);
        }
    }
    AddItems(opaque, false);
    AddItems(blended, true);
}

void GlRenderer::Impl::GatherMesh(const MeshRenderer& mr, const glr::View& view) {
    const Mat4& m = mr.GetObject().LocalToWorld();
    // The level of detail by the mesh's size on screen.
    const MeshPtr* mesh = &mr.mesh;
    if (mr.mesh->LodsCurrent()) {
        float px =
            ProjectedDiameter(*view.cam, Vec3(m * Vec4(mr.mesh->bounds.Center(), 1)), LodRadius(*mr.mesh, m));
        mesh = &SelectLod(mr.mesh, LodTriangleBudget(px, view.lodTrianglesPerPixel));
    }
    const GpuMesh* gm = Upload(*mesh);
    if (!gm) return;
    static const Material kDefault{Color{1, 1, 1, 1}};
    const Material& mat = mr.sharedMaterial ? *mr.sharedMaterial : kDefault;
    Item it;
    it.key.mesh = gm;
    it.key.texture = mat.mainTexture ? Upload(mat.mainTexture) : 0;
    it.key.unlit = mat.unlit;
    it.key.fog = mat.fog;
    it.key.uvST = {mat.textureScale, mat.textureOffset};
    it.key.emission = {mat.emission.r * mat.emission.a, mat.emission.g * mat.emission.a,
                       mat.emission.b * mat.emission.a};
    PutMatrix(it.inst, m, mat.color);
    it.depth = view.Depth(Vec3(m[3]));
    if (mat.IsBlended()) {
        it.key.blend = Blend::Alpha;
        it.key.depthWrite = false;
        it.order = mr.sortingOrder;
        blended.push_back(it);
    } else {
        opaque.push_back(it);
    }
    if (mr.castShadows) casters.push_back(&mr);
}

void GlRenderer::Impl::GatherParticles(const ParticleSystem& ps, const glr::View& view) {
    TexturePtr tex = ps.texture                               ? ps.texture
                     : ps.look == ParticleSystem::Look::Star  ? twinkle
                     : ps.look == ParticleSystem::Look::Flake ? flake
                                                              : softDisc;
    DrawKey key = EffectKey(quadMesh, tex, ps.additive ? Blend::Additive : Blend::Alpha);
    key.cull = false;
    const Mat4& local = ps.GetObject().LocalToWorld();
    for (const Particle& p : ps.Particles()) {
        Vec3 w = ps.worldSpace ? p.position : Vec3(local * Vec4(p.position, 1));
        float s = ps.SizeOf(p);
        float sx = s;
        Color c = ps.ColorOf(p);
        if (ps.look == ParticleSystem::Look::Flake) {
            // A tumbling piece: squashed as it turns, a little darker edge-on.
            float f = std::cos(p.flip);
            sx = s * std::max(std::abs(f), 0.15f);
            float shade = 0.75f + 0.25f * std::abs(f);
            c = {c.r * shade, c.g * shade, c.b * shade, c.a};
        }
        Mat4 m = glm::translate(Mat4(1), w) * view.rotation *
                 glm::rotate(Mat4(1), glm::radians(p.rotation), Vec3(0, 0, 1)) *
                 glm::scale(Mat4(1), Vec3(sx, s, 1));
        Item it;
        it.key = key;
        PutMatrix(it.inst, m, c);
        it.depth = view.Depth(w);
        it.order = ps.sortingOrder;
        blended.push_back(it);
    }
}

void GlRenderer::Impl::GatherLabel(const TextLabel3D& label, const glr::View& view) {
    TexturePtr pic = label.Picture();
    Vec2 ws = label.WorldSize();
    if (!pic || ws.x <= 0) return;
    DrawKey key = EffectKey(quadMesh, pic, Blend::Alpha);
    key.cull = false;
    Vec3 offset{(0.5f - label.pivot.x) * ws.x, (label.pivot.y - 0.5f) * ws.y, 0};
    const Object& o = label.GetObject();
    Mat4 base = label.billboard ? glm::translate(Mat4(1), o.Position()) * view.rotation *
                                      glm::scale(Mat4(1), o.LossyScale())
                                : o.LocalToWorld();
    Mat4 m = base * glm::translate(Mat4(1), offset) * glm::scale(Mat4(1), Vec3(ws.x, ws.y, 1));
    Item it;
    it.key = key;
    PutMatrix(it.inst, m, {1, 1, 1, label.color.a});
    it.depth = view.Depth(o.Position());
    it.order = label.sortingOrder;
    blended.push_back(it);
}

// Blob shadows: a soft disc on the highest ground box under each caster, fading with height.
void GlRenderer::Impl::AddBlobShadows(float strength) {
    shadows.clear();
    if (strength <= 0 || casters.empty()) return;
    shadowGrid.Build(grounds);
    DrawKey key = EffectKey(groundQuadMesh, shadowDisc, Blend::Alpha);
    key.lifted = true;
    for (const MeshRenderer* c : casters) {
        Bounds b = c->WorldBounds();
        Vec3 centre = b.Center();
        float bottom = b.min.y;
        std::optional<float> ground = shadowGrid.GroundBelow(centre.x, centre.z, bottom + 0.05f);
        if (!ground) continue;
        float radius = std::max(b.Size().x, b.Size().z) * 0.62f;
        float height = bottom - *ground;
        float fade = std::clamp(1.f - height / std::max(radius * 6.f, 0.5f), 0.f, 1.f);
        if (fade <= 0.01f) continue;
        float s = radius * 2 * (1 + 0.3f * (1 - fade));
        Mat4 m = glm::translate(Mat4(1), Vec3(centre.x, *ground + 0.01f, centre.z)) *
                 glm::scale(Mat4(1), Vec3(s, 1, s));
        Item it;
        it.key = key;
        PutMatrix(it.inst, m, {0, 0, 0, strength * fade});
        shadows.push_back(it);
    }
    AddItems(shadows, false);
}

}  // namespace engine
