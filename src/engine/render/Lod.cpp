/*
 * Chooses how detailed a mesh is drawn: its bounds give a radius, the camera turns that into a
 * diameter in pixels, the diameter gives a triangle budget, and the budget picks a level.
 */
#include "engine/render/Lod.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Object.h"

namespace engine {

int LodTriangleBudget(float pixels, float trianglesPerPixel) {
    if (!(pixels > 0) || !(trianglesPerPixel > 0)) return 0;
    // The cap keeps the product inside int before rounding.
    return int(std::lround(std::min(pixels * trianglesPerPixel, 1e9f)));
}

const MeshPtr& SelectLod(const MeshPtr& mesh, int budget) {
    if (!mesh || !mesh->LodsCurrent()) return mesh;
    const MeshPtr* best = &mesh;
    for (const MeshPtr& level : mesh->lods) {
        // Levels run from fine to coarse, so the first one too poor ends the search: with 800 and
        // 300 triangles, a budget of 500 gives 800.
        if (!level || level->TriangleCount() < size_t(std::max(budget, 0))) break;
        best = &level;
    }
    return *best;
}

float ProjectedDiameter(const Camera& cam, const Vec3& centre, float radius) {
    const Object& o = cam.GetObject();
    float depth = std::max(glm::dot(centre - o.Position(), o.Forward()), cam.nearClipPlane);
    float halfHeight = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    if (!(depth > 0) || !(halfHeight > 0)) return 0;
    return 2 * radius / (depth * halfHeight) * cam.PixelSize().y * 0.5f;
}

float LodRadius(const Mesh& mesh, const Mat4& localToWorld) {
    if (!mesh.bounds.valid) return 0;
    Vec3 size = mesh.bounds.Size();
    float scale = std::max({glm::length(Vec3(localToWorld[0])), glm::length(Vec3(localToWorld[1])),
                            glm::length(Vec3(localToWorld[2]))});
    return 0.5f * std::max({size.x, size.y, size.z}) * scale * mesh.lodDetail;
}

}  // namespace engine
