/*
 * Edits a mesh's vertex and index arrays and records which version its levels of detail belong to.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::RecalculateBounds() {
    bounds = {};
    for (const Vertex& v : vertices) bounds.Encapsulate(v.position);
}

uint32_t Mesh::Add(const Vec3& p, const Vec3& n, const Vec2& uv) {
    vertices.push_back({p, n, uv});
    return uint32_t(vertices.size() - 1);
}

void Mesh::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
}

void Mesh::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    indices.insert(indices.end(), {a, b, c, a, c, d});
}

void Mesh::Append(const Mesh& other, const Mat4& m) {
    uint32_t base = uint32_t(vertices.size());
    // The inverse transpose keeps normals at right angles to the surface when the scale is uneven.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (const Vertex& v : other.vertices)
        vertices.push_back({Vec3(m * Vec4(v.position, 1)), glm::normalize(nm * v.normal), v.uv});
    // Shifted past the vertices already here.
    for (uint32_t i : other.indices) indices.push_back(base + i);
    RecalculateBounds();
    // Levels set earlier no longer count as current.
    ++version;
}

void Mesh::SetLods(std::vector<std::shared_ptr<Mesh>> levels) {
    lods = std::move(levels);
    lodsVersion = version;
}

}  // namespace engine
