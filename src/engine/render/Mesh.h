#pragma once
// A triangle mesh as plain data. The renderer uploads it when `version` changes.
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points out of the front face (clockwise
// seen from the front in the game's left-handed frame).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};  // v = 0 at the top of a texture
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    Bounds bounds;                  // local space; RecalculateBounds after editing vertices
    uint64_t version = 1;           // bump after editing
    // Coarser versions of the same shape, each with fewer triangles than the one before: the renderer
    // draws the coarsest that meets the triangle budget of the mesh's size on screen (Lod.h). Set them
    // with SetLods; once an edit bumps `version` they are ignored until set again.
    std::vector<std::shared_ptr<Mesh>> lods;
    uint64_t lodsVersion = 0;  // the `version` the levels were made for
    // Share of the mesh's largest extent that its curved detail spans, by which the size on screen is
    // judged: 1 for a ball or a cylinder, a rounded box's corner diameter over its largest side.
    float lodDetail = 1;

    size_t TriangleCount() const { return indices.size() / 3; }
    void RecalculateBounds();
    // Adds a vertex and returns its index.
    uint32_t Add(const Vec3& p, const Vec3& n, const Vec2& uv);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // Two triangles a-b-c, a-c-d.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Appends another mesh transformed by `m` (normals by its rotation part).
    void Append(const Mesh& other, const Mat4& m = Mat4(1));
    // Takes `levels` (most detailed first) as the levels of detail of the mesh as it is now.
    void SetLods(std::vector<std::shared_ptr<Mesh>> levels);
    // Whether `lods` were made for the current `version`.
    bool LodsCurrent() const { return !lods.empty() && lodsVersion == version; }
};
using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
