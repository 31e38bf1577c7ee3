// The renderer's GL copies of meshes and textures: uploaded on first use or after an edit, freed once
// their data is gone or unused for a while.
#include <algorithm>
#include <cstddef>

#include "engine/render/GlRendererImpl.h"

namespace engine {

namespace {
// Keeps a GL copy of each mesh and texture handed to it, in maps keyed by the object's address. An
// entry also holds a weak reference to its source, the version it was uploaded from and the frame
// it was last asked for. The two Upload overloads reuse an entry while those match and refill it
// otherwise; Evict frees entries by the same fields. StreamTo stands apart and refills a growing
// buffer from its start. At 60 frames a second, 600 frames are ten seconds.
constexpr uint64_t kEvictAfterFrames = 600;
}

// Returns null for a missing or empty mesh, so callers must check. The result points into `meshes`
// and ends up in draw keys, so Evict must not run between building the draws and issuing them.
const glr::GpuMesh* GlRenderer::Impl::Upload(const MeshPtr& mesh) {
    if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
    GpuMesh& g = meshes[mesh.get()];
    // Stamped before the early return, or a mesh drawn every frame from its cached copy would be
    // evicted as unused.
    g.lastUsed = frame;
    // A different mesh at a recycled address, or edited data: upload again.
    bool same = g.source.lock() == mesh;
    if (same && g.version == mesh->version && g.vao) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.source = mesh;
    g.version = mesh->version;
    // The vertex array records the attribute setup and the index buffer binding below, so it has
    // to be bound first.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->vertices.size() * sizeof(Vertex)), mesh->vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    // Per-instance attributes come from the shared instance buffer; pointers are set per draw.
    for (GLuint a = 3; a <= 7; ++a) {
        // A divisor of 1 moves these on once per instance instead of once per vertex: 3 to 6 are
        // the matrix columns, 7 the colour.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Unbound so that a later index buffer binding can't replace the one recorded here.
    glBindVertexArray(0);
    g.indexCount = GLsizei(mesh->indices.size());
    return &g;
}

// Falls back to `white` when there is no usable picture, so `white` itself must pass the size
// check. A 64 by 64 picture needs 16384 bytes. The texture is bound here only when it is uploaded,
// so callers bind the returned name themselves.
GLuint GlRenderer::Impl::Upload(const TexturePtr& tex) {
    if (tex) tex->EnsurePixels();
    if (!tex || tex->width <= 0 || tex->height <= 0 ||
        tex->rgba.size() < size_t(tex->width) * size_t(tex->height) * 4)
        return Upload(white);
    GpuTexture& g = textures[tex.get()];
    g.lastUsed = frame;
    bool same = g.source.lock() == tex;
    // Wrapping and filtering are stored in the GL texture, so a change of either has to go through
    // the upload again.
    if (same && g.version == tex->version && g.repeat == tex->repeat && g.smooth == tex->smooth && g.id)
        return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.source = tex;
    g.version = tex->version;
    g.repeat = tex->repeat;
    g.smooth = tex->smooth;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->rgba.data());
    GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (tex->smooth) {
        // Needs level 0 in place. The minifying filter below reads the smaller levels, and without
        // them the texture would be incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return g.id;
}

void GlRenderer::Impl::Evict() {
    // Data gone, or unused for a while (old text pictures): free the GL copy.
    for (auto it = meshes.begin(); it != meshes.end();) {
        // An entry last used in frame 100 stays through frame 700 and goes in frame 701, if its
        // source lives that long.
        if (it->second.source.expired() || frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired() || frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// `capacity` must be the size last allocated for this same `vbo`. With 1000 bytes allocated, 1200
// grow it to 2000 and 5000 to 5000. The buffer stays bound on return.
void GlRenderer::Impl::StreamTo(GLuint vbo, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

}  // namespace engine
