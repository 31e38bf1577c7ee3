// Issuing the scene's instanced draws: the frame's camera, sun, lights and fog as uniforms, then one
// draw per run of instances that share a key, changing only the state that differs from the last.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/render/Light.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// Turns the sorted draw commands into GL calls. ExecuteScene packs the camera into a pass;
// ExecuteCmds uploads the instances in one go, counts the point lights and walks the commands. For
// each command VariantOf picks a shader variant, Program builds it on first need, UseProgram makes
// it current and ApplyState sets what changed. The light count must be known before VariantOf
// runs, since it decides the variant. This limit must match the light array sizes and the loop
// bound in the mesh fragment shader.
constexpr int kMaxLights = 4;
}

using glr::Blend;
using glr::DrawKey;

// Builds the variant on first request and keeps the outcome either way: a failed one returns null
// from then on instead of compiling and logging again every frame.
GlRenderer::Impl::MeshProgram* GlRenderer::Impl::Program(int variant) {
    MeshProgram& p = meshPrograms[variant];
    if (p.id) return &p;
    if (p.failed) return nullptr;
    std::string fs = glr::MeshFsSource(variant);
    p.id = glr::Link(glr::kMeshVs, fs.c_str());
    if (!p.id) {
        p.failed = true;  // logged by Link; draws needing it are left out
        return nullptr;
    }
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    // A uniform the variant doesn't use gets location -1. The glUniform calls ignore that value,
    // so the code setting uniforms needs no check per variant.
    p.viewProj = u("uViewProj");
    p.uvST = u("uUvST");
    p.tex = u("uTex");
    p.camPos = u("uCamPos");
    p.ambient = u("uAmbient");
    p.sunDir = u("uSunDir");
    p.sunColor = u("uSunColor");
    p.lightCount = u("uLightCount");
    p.lightPos = u("uLightPos");
    p.lightDir = u("uLightDir");
    p.lightColor = u("uLightColor");
    p.fog = u("uFog");
    p.fogColor = u("uFogColor");
    p.emission = u("uEmission");
    return &p;
}

// Point lights count only for lit surfaces, so an unlit key shares one variant whether or not the
// scene has lamps. Fog needs both the scene's setting and the key's.
int GlRenderer::Impl::VariantOf(const DrawKey& k, const RenderSettings& rs) const {
    int v = 0;
    if (k.texture) v |= glr::kTextured;
    if (!k.unlit) v |= glr::kLit;
    if (!k.unlit && pointLights > 0) v |= glr::kPointLights;
    if (rs.fog && k.fog) v |= glr::kFog;
    return v;
}

// Makes `p` current and, on its first use this frame, gives it the frame's camera, lights and fog.
void GlRenderer::Impl::UseProgram(MeshProgram& p, World& world, const glr::Pass& pass) {
    glUseProgram(p.id);
    // Uniform values stay with their program, so a second switch to it within the pass can skip
    // the uploads. That holds only while passes with different values carry different tags.
    if (p.framePrepared == pass.tag) return;
    p.framePrepared = pass.tag;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    glUniform3fv(p.camPos, 1, glm::value_ptr(pass.eye));
    const RenderSettings& rs = RenderSettings::Of(world);
    glUniform3f(p.ambient, rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
    glUniform3f(p.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    // The shader multiplies by the inverse length. With fog from 50 to 150 this is 0.01, and at
    // depth 100 the surface keeps (150 - 100) * 0.01 = 0.5 of its colour. The lower bound avoids a
    // division by zero when start and end coincide.
    glUniform2f(p.fog, rs.fogEndDistance, 1.f / std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-4f));
    glUniform1i(p.tex, 0);
    SetLights(p, world);
}

// The main light as the sun, and up to kMaxLights point and spot lights.
void GlRenderer::Impl::SetLights(MeshProgram& p, World& world) {
    auto* scene = world.FindSys<RenderScene>();
    Light* sun = scene->MainLight();
    // Without a main light the black colour cancels the sun's terms in the shader, while the
    // direction remains a valid unit vector.
    Vec3 sunDir{0, -1, 0}, sunColor{0};
    if (sun) {
        sunDir = glm::normalize(sun->GetObject().Forward());
        sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    }
    glUniform3fv(p.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(sunColor));
    if (p.lightCount < 0) return;  // a variant without point lights
    Vec4 lp[kMaxLights], ld[kMaxLights], lc[kMaxLights];
    int n = 0;
    for (Light* l : scene->Lights()) {
        // Lights past the limit are dropped in list order, not by distance or brightness.
        if (n >= kMaxLights) break;
        if (l->type == Light::Type::Directional || !l->IsActiveAndEnabled()) continue;
        const Object& o = l->GetObject();
        // Cosines of the half angles, so the shader can compare them with a dot product. A 60
        // degree spot gives cos 30 = 0.866 outside and cos 22.5 = 0.924 inside, fading between
        // them. No cosine reaches -2, which marks a light without a cone.
        float outer = l->type == Light::Type::Spot ? std::cos(glm::radians(l->spotAngle * 0.5f)) : -2.f;
        float inner =
            l->type == Light::Type::Spot ? std::cos(glm::radians(l->spotAngle * 0.5f * 0.75f)) : 1.f;
        // The falloff divides by the squared range, so a range of zero must not get through.
        lp[n] = Vec4(o.Position(), std::max(l->range, 1e-3f));
        ld[n] = Vec4(glm::normalize(o.Forward()), outer);
        lc[n] = Vec4(Vec3(l->color.r, l->color.g, l->color.b) * l->intensity, inner);
        ++n;
    }
    glUniform1i(p.lightCount, n);
    if (n) {
        glUniform4fv(p.lightPos, n, glm::value_ptr(lp[0]));
        glUniform4fv(p.lightDir, n, glm::value_ptr(ld[0]));
        glUniform4fv(p.lightColor, n, glm::value_ptr(lc[0]));
    }
}

// The GL state of one draw, set where it differs from the draw before (`prev`; null for the first with
// program `p`).
void GlRenderer::Impl::ApplyState(const DrawKey& k, const DrawKey* prev, const MeshProgram& p) {
    // Additive draws leave the target's alpha as it was; alpha blending accumulates coverage in
    // it. Both scale the source colour by its own alpha, so colours arrive unmultiplied.
    if (!prev || prev->blend != k.blend) {
        if (k.blend == Blend::Opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            if (k.blend == Blend::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    if (!prev || prev->depthWrite != k.depthWrite) glDepthMask(k.depthWrite ? GL_TRUE : GL_FALSE);
    if (!prev || prev->cull != k.cull) k.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    if (!prev || prev->lifted != k.lifted) {
        if (k.lifted) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Negative offsets pull the surface towards the viewer in depth, so a shadow lying
            // just above the ground doesn't flicker against it.
            glPolygonOffset(-1.f, -4.f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    // A key without a texture selects a variant that doesn't sample, so whatever is bound can
    // stay.
    if (k.texture && (!prev || prev->texture != k.texture)) glBindTexture(GL_TEXTURE_2D, k.texture);
    if (!prev || prev->uvST != k.uvST) glUniform4fv(p.uvST, 1, glm::value_ptr(k.uvST));
    if (!prev || prev->emission != k.emission) glUniform3fv(p.emission, 1, glm::value_ptr(k.emission));
    // Must happen before ExecuteCmds sets the instance pointers, which are stored in the bound
    // vertex array.
    if (!prev || prev->mesh != k.mesh) glBindVertexArray(k.mesh->vao);
}

void GlRenderer::Impl::ExecuteScene(World& world, const Camera& cam) {
    glr::Pass pass;
    pass.viewProj = cam.ViewProjection();
    pass.eye = cam.GetObject().Position();
    pass.tag = frame * 2;
    ExecuteCmds(world, pass);
}

void GlRenderer::Impl::ExecuteCmds(World& world, const glr::Pass& pass) {
    if (cmds.empty()) return;
    StreamTo(instanceVbo, instanceCapacity, instances.data(), instances.size() * sizeof(glr::Instance));
    pointLights = 0;
    if (pass.pointLights)
        for (Light* l : world.FindSys<RenderScene>()->Lights())
            if (l->type != Light::Type::Directional && l->IsActiveAndEnabled()) ++pointLights;

    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Front faces are clockwise on screen: meshes are wound for the game's left-handed frame, and the
    // view's z flip does not change how a triangle turns on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    const RenderSettings& rs = RenderSettings::Of(world);
    const DrawKey* prev = nullptr;
    // VariantOf builds its result from zero by setting bits, so -1 matches no variant and the
    // first command selects a program.
    int current = -1;
    MeshProgram* program = nullptr;
    for (const glr::DrawCmd& c : cmds) {
        const DrawKey& k = c.key;
        int variant = VariantOf(k, rs);
        if (variant != current) {
            current = variant;
            program = Program(variant);
            if (program) UseProgram(*program, world, pass);
            prev = nullptr;  // uniforms are the program's own
        }
        // `prev` stays null while draws are skipped, so the next usable program gets its full
        // state.
        if (!program) continue;
        ApplyState(k, prev, *program);
        // glVertexAttribPointer captures the buffer bound at the time of the call. GL ES 3.0 has
        // no first-instance argument for draws, so the pointers are shifted to the run's first
        // instance instead; matrix column 2 starts 32 bytes past `base`.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t base = c.first * sizeof(glr::Instance);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(glr::Instance),
                                  (void*)(base + a * 4 * sizeof(float)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(glr::Instance),
                              (void*)(base + offsetof(glr::Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, k.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(c.count));
        building.drawCalls++;
        building.triangles += int64_t(k.mesh->indexCount / 3) * int64_t(c.count);
        building.instances += int(c.count);
        // Points into `cmds`, which must not change during the loop.
        prev = &k;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // A depth clear obeys the depth mask, so leaving it off after a blended draw would keep the
    // next clear from working.
    glDepthMask(GL_TRUE);
}

}  // namespace engine
