#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/World.h"
#include "engine/text/Text.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr int kMaxLights = 4;
constexpr uint64_t kEvictAfterFrames = 600;

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec4 uUvST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // Inverse-transpose of a rotation times a scale: divide by the squared scale.
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    vNormal = r * (aNormal / max(s2, vec3(1e-8)));
    vUv = aUv * uUvST.xy + uUvST.zw;
    vColor = iColor;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform vec3 uAmbient;
uniform vec3 uSunDir;     // direction the light travels
uniform vec3 uSunColor;   // zero when the main light is off
uniform int uLightCount;
uniform vec4 uLightPos[4];    // xyz, range
uniform vec4 uLightDir[4];    // xyz, cos of the outer half angle (-2: all round)
uniform vec4 uLightColor[4];  // rgb, cos of the inner half angle
uniform vec3 uFog;            // start, end, on
uniform vec3 uFogColor;
uniform float uUnlit;
uniform vec3 uEmission;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vUv) * vColor;
    vec3 c = base.rgb;
    if (uUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        // Soft wrapped diffuse and a sky-to-ground ambient keep shapes round without harsh darks.
        float ndl = dot(n, -uSunDir);
        float wrap = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);
        vec3 amb = uAmbient * mix(0.8, 1.12, 0.5 + 0.5 * n.y);
        vec3 light = amb + uSunColor * wrap * 0.65;
        vec3 v = normalize(uCamPos - vWorld);
        vec3 specular = vec3(0.0);
        if (dot(uSunColor, uSunColor) > 0.0) {
            vec3 h = normalize(v - uSunDir);
            specular = uSunColor * pow(max(dot(n, h), 0.0), 40.0) * 0.22;
        }
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) break;
            vec3 d = uLightPos[i].xyz - vWorld;
            float dist = length(d);
            vec3 l = d / max(dist, 1e-4);
            float fall = clamp(1.0 - (dist * dist) / (uLightPos[i].w * uLightPos[i].w), 0.0, 1.0);
            fall *= fall;
            float cone = 1.0;
            if (uLightDir[i].w > -1.5) {
                float cd = dot(-l, uLightDir[i].xyz);
                cone = smoothstep(uLightDir[i].w, uLightColor[i].w, cd);
            }
            light += uLightColor[i].rgb * fall * cone * max(dot(n, l) * 0.75 + 0.25, 0.0);
        }
        // A faint rim brightens the silhouettes of round things.
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;
        c = base.rgb * light + specular + vec3(rim) * (uAmbient + uSunColor * 0.5);
    }
    c += uEmission;
    if (uFog.z > 0.5) {
        float d = length(vWorld - uCamPos);
        float f = clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        c = mix(uFogColor, c, f);
    }
    fragColor = vec4(c, base.a);
}
)";

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform float uDepth;  // normalised device depth; camera-space canvases are depth tested at it
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, uDepth, 1.0);
}
)";

const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError(std::string("shader compile failed: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        LogError(std::string("shader link failed: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct Instance {
    float m[16];
    float color[4];
};
static_assert(sizeof(Instance) == 80);

struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

enum class Blend { Opaque, Alpha, Additive };

struct GpuMesh {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t lastUsed = 0;
};

struct GpuTexture {
    std::weak_ptr<Texture> source;
    uint64_t version = 0;
    GLuint id = 0;
    bool repeat = true, smooth = true;
    uint64_t lastUsed = 0;
};

// What one instanced draw shares.
struct DrawKey {
    const GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    bool unlit = false;
    bool fog = true;
    Vec4 uvST{1, 1, 0, 0};
    Vec3 emission{0};
    Blend blend = Blend::Opaque;
    bool depthWrite = true;
    bool cull = true;
    bool lifted = false;  // polygon offset towards the camera (decals on the ground)

    auto Tie() const {
        return std::tie(mesh, texture, unlit, fog, uvST.x, uvST.y, uvST.z, uvST.w, emission.x, emission.y,
                        emission.z, blend, depthWrite, cull, lifted);
    }
    bool operator<(const DrawKey& o) const { return Tie() < o.Tie(); }
    bool operator==(const DrawKey& o) const { return Tie() == o.Tie(); }
};

struct DrawCmd {
    DrawKey key;
    size_t first = 0;
    size_t count = 0;
};

struct Item {
    DrawKey key;
    Instance inst;
    float depth = 0;  // distance along the view, for sorting blended things
    int order = 0;
};

void PutMatrix(Instance& inst, const Mat4& m, const Color& c) {
    const float* p = glm::value_ptr(m);
    std::copy(p, p + 16, inst.m);
    inst.color[0] = c.r;
    inst.color[1] = c.g;
    inst.color[2] = c.b;
    inst.color[3] = c.a;
}

}  // namespace

struct GlRenderer::Impl {
    bool ok = false;
    bool released = false;
    GLuint meshProgram = 0, uiProgram = 0;
    struct {
        GLint viewProj, uvST, tex, camPos, ambient, sunDir, sunColor, lightCount, lightPos, lightDir,
            lightColor, fog, fogColor, unlit, emission;
    } mu{};
    GLint uiScreen = -1, uiTex = -1, uiDepth = -1;

    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0;
    size_t uiCapacity = 0;

    // Offscreen picture: multisampled scene, resolved into a plain texture framebuffer.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    int fbW = 0, fbH = 0, samples = 0;
    int outW = 0, outH = 0;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    uint64_t frame = 0;

    MeshPtr quadMesh, groundQuadMesh;
    TexturePtr white, softDisc, shadowDisc, twinkle, flake;

    const UiDrawList* ui = nullptr;
    bool overlay = false;
    Stats stats, building;
    std::chrono::steady_clock::time_point lastFrame{};
    double smoothedFrameMs = 0;

    std::vector<Item> items;
    std::vector<Instance> instances;
    std::vector<DrawCmd> cmds;
    std::vector<UiVertex> uiVerts;

    bool Init();
    void Release();
    bool EnsureFramebuffer(int w, int h);
    const GpuMesh* Upload(const MeshPtr& mesh);
    GLuint Upload(const TexturePtr& tex);
    void Evict();

    void BuildScene(World& world, const Camera& cam);
    void AddItems(std::vector<Item>& list, bool sortByDepth);
    void ExecuteScene(World& world, const Camera& cam);
    void DrawUi(const UiDrawList& list, int w, int h, const Camera* cam);
    void DrawOverlay(int w, int h);
};

bool GlRenderer::Impl::Init() {
    meshProgram = Link(kMeshVs, kMeshFs);
    uiProgram = Link(kUiVs, kUiFs);
    if (!meshProgram || !uiProgram) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(meshProgram, n); };
    mu = {u("uViewProj"),   u("uUvST"),     u("uTex"),        u("uCamPos"),   u("uAmbient"),
          u("uSunDir"),     u("uSunColor"), u("uLightCount"), u("uLightPos"), u("uLightDir"),
          u("uLightColor"), u("uFog"),      u("uFogColor"),   u("uUnlit"),    u("uEmission")};
    uiScreen = glGetUniformLocation(uiProgram, "uScreen");
    uiTex = glGetUniformLocation(uiProgram, "uTex");
    uiDepth = glGetUniformLocation(uiProgram, "uDepth");

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)(4 * sizeof(float)));
    glBindVertexArray(0);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(4, int(maxSamples));

    quadMesh = meshgen::Quad();
    groundQuadMesh = meshgen::Plane(1, 1, 1);
    white = texgen::Solid({1, 1, 1, 1});
    softDisc = texgen::SoftDisc(64, 0.f);
    shadowDisc = texgen::SoftDisc(64, 0.35f);
    twinkle = texgen::Twinkle(64);
    flake = texgen::Solid({1, 1, 1, 1});
    flake->smooth = false;
    return true;
}

void GlRenderer::Impl::Release() {
    if (released) return;
    released = true;
    for (auto& [k, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    textures.clear();
    GLuint fbos[] = {msFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteRenderbuffers(1, &msDepth);
    glDeleteTextures(1, &resolveColor);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    if (meshProgram) glDeleteProgram(meshProgram);
    if (uiProgram) glDeleteProgram(uiProgram);
    ok = false;
}

bool GlRenderer::Impl::EnsureFramebuffer(int w, int h) {
    if (w == fbW && h == fbH && resolveFbo) return true;
    if (resolveFbo) {
        GLuint fbos[] = {msFbo, resolveFbo};
        glDeleteFramebuffers(2, fbos);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        glDeleteTextures(1, &resolveColor);
        msFbo = resolveFbo = msColor = msDepth = resolveColor = 0;
    }
    fbW = w;
    fbH = h;
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);

    glGenRenderbuffers(1, &msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
        LogError("offscreen framebuffer incomplete at " + std::to_string(w) + "x" + std::to_string(h));
    return complete;
}

const GpuMesh* GlRenderer::Impl::Upload(const MeshPtr& mesh) {
    if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
    GpuMesh& g = meshes[mesh.get()];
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
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = GLsizei(mesh->indices.size());
    return &g;
}

GLuint GlRenderer::Impl::Upload(const TexturePtr& tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0 ||
        tex->rgba.size() < size_t(tex->width) * size_t(tex->height) * 4)
        return Upload(white);
    GpuTexture& g = textures[tex.get()];
    g.lastUsed = frame;
    bool same = g.source.lock() == tex;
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

void GlRenderer::Impl::AddItems(std::vector<Item>& list, bool sortByDepth) {
    if (list.empty()) return;
    if (sortByDepth)
        std::stable_sort(list.begin(), list.end(), [](const Item& a, const Item& b) {
            if (a.order != b.order) return a.order < b.order;
            return a.depth > b.depth;  // far first
        });
    else
        std::stable_sort(list.begin(), list.end(),
                         [](const Item& a, const Item& b) { return a.key < b.key; });
    for (const Item& it : list) {
        if (!cmds.empty() && cmds.back().key == it.key &&
            cmds.back().first + cmds.back().count == instances.size()) {
            ++cmds.back().count;
        } else {
            cmds.push_back({it.key, instances.size(), 1});
        }
        instances.push_back(it.inst);
    }
}

void GlRenderer::Impl::BuildScene(World& world, const Camera& cam) {
    cmds.clear();
    instances.clear();
    auto* scene = world.FindSys<RenderScene>();
    if (!scene) return;
    const Vec3 camPos = cam.GetObject().Position();
    const Vec3 camFwd = cam.GetObject().Forward();
    const Quat camRot = cam.GetObject().Rotation();
    const Mat4 camRotM = glm::mat4_cast(camRot);
    auto depthOf = [&](const Vec3& p) { return glm::dot(p - camPos, camFwd); };

    std::vector<Item> opaque, blended;
    std::vector<const MeshRenderer*> casters;
    std::vector<Bounds> grounds;
    for (Renderer* r : scene->Renderers()) {
        bool vis = r->IsVisible();
        if (r->GetKind() == Renderer::Kind::Mesh) {
            auto* mr = static_cast<MeshRenderer*>(r);
            if (!mr->IsActiveAndEnabled() || !mr->mesh) continue;
            if (mr->receiveShadows && !mr->castShadows) grounds.push_back(mr->WorldBounds());
            if (!vis) continue;
            const GpuMesh* gm = Upload(mr->mesh);
            if (!gm) continue;
            static const Material kDefault{Color{1, 1, 1, 1}};
            const Material& mat = mr->sharedMaterial ? *mr->sharedMaterial : kDefault;
            Item it;
            it.key.mesh = gm;
            it.key.texture = Upload(mat.mainTexture);
            it.key.unlit = mat.unlit;
            it.key.fog = mat.fog;
            it.key.uvST = {mat.textureScale, mat.textureOffset};
            it.key.emission = {mat.emission.r * mat.emission.a, mat.emission.g * mat.emission.a,
                               mat.emission.b * mat.emission.a};
            const Mat4& m = mr->GetObject().LocalToWorld();
            PutMatrix(it.inst, m, mat.color);
            if (mat.IsBlended()) {
                it.key.blend = Blend::Alpha;
                it.key.depthWrite = false;
                it.depth = depthOf(Vec3(m[3]));
                it.order = mr->sortingOrder;
                blended.push_back(it);
            } else {
                opaque.push_back(it);
            }
            if (mr->castShadows) casters.push_back(mr);
        } else if (r->GetKind() == Renderer::Kind::Particles) {
            auto* ps = static_cast<ParticleSystem*>(r);
            if (!vis || !ps->IsActiveAndEnabled() || ps->Particles().empty()) continue;
            TexturePtr tex = ps->texture                               ? ps->texture
                             : ps->look == ParticleSystem::Look::Star  ? twinkle
                             : ps->look == ParticleSystem::Look::Flake ? flake
                                                                       : softDisc;
            DrawKey key;
            key.mesh = Upload(quadMesh);
            key.texture = Upload(tex);
            key.unlit = true;
            key.blend = ps->additive ? Blend::Additive : Blend::Alpha;
            key.depthWrite = false;
            key.cull = false;
            const Mat4& local = ps->GetObject().LocalToWorld();
            for (const Particle& p : ps->Particles()) {
                Vec3 w = ps->worldSpace ? p.position : Vec3(local * Vec4(p.position, 1));
                float s = ps->SizeOf(p);
                float sx = s;
                Color c = ps->ColorOf(p);
                if (ps->look == ParticleSystem::Look::Flake) {
                    // A tumbling piece: squashed as it turns, a little darker edge-on.
                    float f = std::cos(p.flip);
                    sx = s * std::max(std::abs(f), 0.15f);
                    float shade = 0.75f + 0.25f * std::abs(f);
                    c = {c.r * shade, c.g * shade, c.b * shade, c.a};
                }
                Mat4 m = glm::translate(Mat4(1), w) * camRotM *
                         glm::rotate(Mat4(1), glm::radians(p.rotation), Vec3(0, 0, 1)) *
                         glm::scale(Mat4(1), Vec3(sx, s, 1));
                Item it;
                it.key = key;
                PutMatrix(it.inst, m, c);
                it.depth = depthOf(w);
                it.order = ps->sortingOrder;
                blended.push_back(it);
            }
        } else if (r->GetKind() == Renderer::Kind::Text) {
            auto* label = static_cast<TextLabel3D*>(r);
            if (!vis || !label->IsActiveAndEnabled()) continue;
            TexturePtr pic = label->Picture();
            Vec2 ws = label->WorldSize();
            if (!pic || ws.x <= 0) continue;
            DrawKey key;
            key.mesh = Upload(quadMesh);
            key.texture = Upload(pic);
            key.unlit = true;
            key.blend = Blend::Alpha;
            key.depthWrite = false;
            key.cull = false;
            Vec3 offset{(0.5f - label->pivot.x) * ws.x, (label->pivot.y - 0.5f) * ws.y, 0};
            const Object& o = label->GetObject();
            Mat4 base = label->billboard ? glm::translate(Mat4(1), o.Position()) * camRotM *
                                               glm::scale(Mat4(1), o.LossyScale())
                                         : o.LocalToWorld();
            Mat4 m = base * glm::translate(Mat4(1), offset) * glm::scale(Mat4(1), Vec3(ws.x, ws.y, 1));
            Item it;
            it.key = key;
            PutMatrix(it.inst, m, {1, 1, 1, label->color.a});
            it.depth = depthOf(o.Position());
            it.order = label->sortingOrder;
            blended.push_back(it);
        }
    }

    AddItems(opaque, false);

    // Blob shadows: a soft disc on the highest ground box under each caster, fading with height.
    std::vector<Item> shadows;
    float strength = RenderSettings::Of(world).shadowStrength;
    if (strength > 0 && !casters.empty()) {
        DrawKey key;
        key.mesh = Upload(groundQuadMesh);
        key.texture = Upload(shadowDisc);
        key.unlit = true;
        key.blend = Blend::Alpha;
        key.depthWrite = false;
        key.lifted = true;
        for (const MeshRenderer* c : casters) {
            Bounds b = c->WorldBounds();
            Vec3 centre = b.Center();
            float bottom = b.min.y;
            float best = -1e30f;
            for (const Bounds& g : grounds)
                if (centre.x >= g.min.x && centre.x <= g.max.x && centre.z >= g.min.z &&
                    centre.z <= g.max.z && g.max.y <= bottom + 0.05f && g.max.y > best)
                    best = g.max.y;
            if (best < -1e29f) continue;
            float radius = std::max(b.Size().x, b.Size().z) * 0.62f;
            float height = bottom - best;
            float fade = std::clamp(1.f - height / std::max(radius * 6.f, 0.5f), 0.f, 1.f);
            if (fade <= 0.01f) continue;
            float s = radius * 2 * (1 + 0.3f * (1 - fade));
            Mat4 m = glm::translate(Mat4(1), Vec3(centre.x, best + 0.01f, centre.z)) *
                     glm::scale(Mat4(1), Vec3(s, 1, s));
            Item it;
            it.key = key;
            PutMatrix(it.inst, m, {0, 0, 0, strength * fade});
            shadows.push_back(it);
        }
    }
    AddItems(shadows, false);
    AddItems(blended, true);
}

void GlRenderer::Impl::ExecuteScene(World& world, const Camera& cam) {
    if (cmds.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());

    glUseProgram(meshProgram);
    Mat4 vp = cam.ViewProjection();
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
    Vec3 camPos = cam.GetObject().Position();
    glUniform3fv(mu.camPos, 1, glm::value_ptr(camPos));
    const RenderSettings& rs = RenderSettings::Of(world);
    glUniform3f(mu.ambient, rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
    glUniform3f(mu.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform1i(mu.tex, 0);
    auto* scene = world.FindSys<RenderScene>();
    Light* sun = scene->MainLight();
    Vec3 sunDir{0, -1, 0}, sunColor{0};
    if (sun) {
        sunDir = glm::normalize(sun->GetObject().Forward());
        sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    }
    glUniform3fv(mu.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(mu.sunColor, 1, glm::value_ptr(sunColor));
    Vec4 lp[kMaxLights], ld[kMaxLights], lc[kMaxLights];
    int n = 0;
    for (Light* l : scene->Lights()) {
        if (n >= kMaxLights) break;
        if (l->type == Light::Type::Directional || !l->IsActiveAndEnabled()) continue;
        const Object& o = l->GetObject();
        float outer = l->type == Light::Type::Spot ? std::cos(glm::radians(l->spotAngle * 0.5f)) : -2.f;
        float inner =
            l->type == Light::Type::Spot ? std::cos(glm::radians(l->spotAngle * 0.5f * 0.75f)) : 1.f;
        lp[n] = Vec4(o.Position(), std::max(l->range, 1e-3f));
        ld[n] = Vec4(glm::normalize(o.Forward()), outer);
        lc[n] = Vec4(Vec3(l->color.r, l->color.g, l->color.b) * l->intensity, inner);
        ++n;
    }
    glUniform1i(mu.lightCount, n);
    if (n) {
        glUniform4fv(mu.lightPos, n, glm::value_ptr(lp[0]));
        glUniform4fv(mu.lightDir, n, glm::value_ptr(ld[0]));
        glUniform4fv(mu.lightColor, n, glm::value_ptr(lc[0]));
    }

    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Front faces are clockwise on screen: meshes are wound for the game's left-handed frame, and the
    // view's z flip does not change how a triangle turns on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    const DrawKey* prev = nullptr;
    for (const DrawCmd& c : cmds) {
        const DrawKey& k = c.key;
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
                glPolygonOffset(-1.f, -4.f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        if (!prev || prev->texture != k.texture) glBindTexture(GL_TEXTURE_2D, k.texture);
        if (!prev || prev->unlit != k.unlit) glUniform1f(mu.unlit, k.unlit ? 1.f : 0.f);
        if (!prev || prev->fog != k.fog)
            glUniform3f(mu.fog, rs.fogStartDistance, rs.fogEndDistance, (rs.fog && k.fog) ? 1.f : 0.f);
        if (!prev || prev->uvST != k.uvST) glUniform4fv(mu.uvST, 1, glm::value_ptr(k.uvST));
        if (!prev || prev->emission != k.emission) glUniform3fv(mu.emission, 1, glm::value_ptr(k.emission));
        if (!prev || prev->mesh != k.mesh) glBindVertexArray(k.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t base = c.first * sizeof(Instance);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  (void*)(base + a * 4 * sizeof(float)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              (void*)(base + offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, k.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(c.count));
        building.drawCalls++;
        building.triangles += int64_t(k.mesh->indexCount / 3) * int64_t(c.count);
        building.instances += int(c.count);
        prev = &k;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::DrawUi(const UiDrawList& list, int w, int h, const Camera* cam) {
    if (list.quads.empty()) return;
    // Quads are in the pixels they were laid out for; the viewport maps them onto the picture.
    float sw = list.screenWidth > 0 ? float(list.screenWidth) : float(w);
    float sh = list.screenHeight > 0 ? float(list.screenHeight) : float(h);
    float toX = float(w) / sw, toY = float(h) / sh;
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(uiScreen, sw, sh);
    glUniform1i(uiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);

    uiVerts.clear();
    uiVerts.reserve(list.quads.size() * 6);
    struct Run {
        GLuint tex;
        bool clipped;
        UiRect clip;
        float plane;
        size_t first, count;
    };
    std::vector<Run> runs;
    for (const UiQuad& q : list.quads) {
        GLuint tex = Upload(q.texture);
        const Run* last = runs.empty() ? nullptr : &runs.back();
        bool same = last && last->tex == tex && last->clipped == q.clipped &&
                    last->plane == q.planeDistance &&
                    (!q.clipped || (last->clip.x == q.clip.x && last->clip.y == q.clip.y &&
                                    last->clip.w == q.clip.w && last->clip.h == q.clip.h));
        if (!same) runs.push_back({tex, q.clipped, q.clip, q.planeDistance, uiVerts.size(), 0});
        static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (int i : kOrder)
            uiVerts.push_back({q.corners[i].x, q.corners[i].y, q.uv[i].x, q.uv[i].y, q.color.r, q.color.g,
                               q.color.b, q.color.a});
        runs.back().count += 6;
    }
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    size_t bytes = uiVerts.size() * sizeof(UiVertex);
    if (bytes > uiCapacity) {
        uiCapacity = std::max(bytes, uiCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), uiVerts.data());
    for (const Run& r : runs) {
        if (r.clipped) {
            glEnable(GL_SCISSOR_TEST);
            int x0 = int(std::floor(r.clip.x * toX)), y0 = int(std::floor(r.clip.y * toY));
            int x1 = int(std::ceil((r.clip.x + r.clip.w) * toX)),
                y1 = int(std::ceil((r.clip.y + r.clip.h) * toY));
            glScissor(x0, h - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        float depth = 0;
        if (r.plane > 0 && cam) {
            // The depth a point at this view distance has, so nearer scene geometry covers the canvas.
            float n = cam->nearClipPlane, f = cam->farClipPlane, d = std::clamp(r.plane, n, f);
            depth = (f + n) / (f - n) - 2 * f * n / ((f - n) * d);
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glUniform1f(uiDepth, depth);
        glBindTexture(GL_TEXTURE_2D, r.tex);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
        building.drawCalls++;
        building.triangles += int64_t(r.count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::Impl::DrawOverlay(int w, int h) {
    char line1[96], line2[96];
    double ms = smoothedFrameMs > 0 ? smoothedFrameMs : stats.frameMs;
    std::snprintf(line1, sizeof line1, "%.0f fps  %.1f ms  (draw %.1f ms)", ms > 0 ? 1000.0 / ms : 0.0, ms,
                  stats.drawWallMs);
    std::snprintf(line2, sizeof line2, "%d draws  %lld tris  %d objects", stats.drawCalls,
                  static_cast<long long>(stats.triangles), stats.instances);
    TextStyle style;
    style.font = kFontLatin;
    style.size = 22;
    style.outline = 2;
    style.align = TextAlign::Left;
    UiDrawList list;
    float y = 8;
    // A dark panel behind the text keeps it readable over any scene.
    UiQuad panel;
    panel.corners[0] = {4, 4};
    panel.corners[1] = {float(w) * 0.8f, 4};
    panel.corners[2] = {float(w) * 0.8f, 66};
    panel.corners[3] = {4, 66};
    panel.color = {0, 0, 0, 0.45f};
    list.quads.push_back(panel);
    for (const char* text : {line1, line2}) {
        TexturePtr t = RasterizeText(text, style);
        if (!t) continue;
        UiQuad q;
        float tw = float(t->width), th = float(t->height);
        q.corners[0] = {10, y};
        q.corners[1] = {10 + tw, y};
        q.corners[2] = {10 + tw, y + th};
        q.corners[3] = {10, y + th};
        q.uv[0] = {0, 0};
        q.uv[1] = {1, 0};
        q.uv[2] = {1, 1};
        q.uv[3] = {0, 1};
        q.texture = t;
        list.quads.push_back(q);
        y += th + 2;
    }
    DrawUi(list, w, h, nullptr);
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
    impl_->ok = impl_->Init();
}

GlRenderer::~GlRenderer() {
    impl_->Release();
}

bool GlRenderer::Ok() const {
    return impl_->ok;
}
void GlRenderer::SetUiDrawList(const UiDrawList* list) {
    impl_->ui = list;
}
void GlRenderer::SetOutputSize(int width, int height) {
    impl_->outW = width;
    impl_->outH = height;
}
void GlRenderer::SetStatsOverlay(bool on) {
    impl_->overlay = on;
}
bool GlRenderer::StatsOverlay() const {
    return impl_->overlay;
}
const GlRenderer::Stats& GlRenderer::LastStats() const {
    return impl_->stats;
}
void GlRenderer::ReleaseGpu() {
    impl_->Release();
}

void GlRenderer::Draw() {
    Impl& d = *impl_;
    if (!d.ok || d.released || !world) return;
    auto start = std::chrono::steady_clock::now();
    ++d.frame;
    d.building = {};
    int w = Display::Width(), h = Display::Height();
    if (!d.EnsureFramebuffer(w, h)) return;

    glBindFramebuffer(GL_FRAMEBUFFER, d.msFbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Camera* cam = Camera::Main(*world);
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (cam) {
        auto t0 = std::chrono::steady_clock::now();
        d.BuildScene(*world, *cam);
        d.building.prepareMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        d.ExecuteScene(*world, *cam);
    }
    const UiDrawList* ui = d.ui;
    if (!ui)
        if (auto* uiSys = world->FindSys<UiSystem>()) ui = &uiSys->DrawList();
    if (ui) d.DrawUi(*ui, w, h, cam);

    auto end = std::chrono::steady_clock::now();
    d.building.drawWallMs = std::chrono::duration<double, std::milli>(end - start).count();
    if (d.lastFrame.time_since_epoch().count() != 0) {
        d.building.frameMs = std::chrono::duration<double, std::milli>(start - d.lastFrame).count();
        d.smoothedFrameMs =
            d.smoothedFrameMs > 0 ? d.smoothedFrameMs * 0.9 + d.building.frameMs * 0.1 : d.building.frameMs;
    }
    d.lastFrame = start;
    d.stats = d.building;
    if (d.overlay) d.DrawOverlay(w, h);

    // Resolve the samples, then scale the picture into the window, letterboxed if the shapes differ.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (d.outW > 0 && d.outH > 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, d.outW, d.outH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        float scale = std::min(float(d.outW) / float(w), float(d.outH) / float(h));
        int dw = int(std::lround(float(w) * scale)), dh = int(std::lround(float(h) * scale));
        int dx = (d.outW - dw) / 2, dy = (d.outH - dh) / 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
        glBlitFramebuffer(0, 0, w, h, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (d.frame % 120 == 0) d.Evict();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& d = *impl_;
    if (!d.ok || d.released || !d.resolveFbo) return false;
    width = d.fbW;
    height = d.fbH;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + size_t(height - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
