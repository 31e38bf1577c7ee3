#pragma once
// The GL renderer's private state, shared by its source files (GlRenderer.cpp: set-up, framebuffers
// and the frame; GlResources.cpp: uploads; GlSceneBuild.cpp: the scene sorted into instanced draws;
// GlSceneDraw.cpp: issuing them; GlUi.cpp: the UI and the stats overlay). Include only from those.
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/GlRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShadowGrid.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;
class TextLabel3D;
class UiModel;
class World;
struct Material;

namespace glr {

// The shaders' sources and their linking (GlShaders.cpp).
extern const char* const kMeshVs;
// The mesh fragment shader of a variant: an OR of these bits.
enum MeshVariant { kTextured = 1, kLit = 2, kPointLights = 4, kFog = 8, kMeshVariants = 16 };
std::string MeshFsSource(int variant);
extern const char* const kUiVs;
extern const char* const kUiFs;
// A linked program, or 0 with the compiler's or linker's log written to the error log.
GLuint Link(const char* vs, const char* fs);

// Per-instance data in the shared instance buffer: the model matrix and the colour.
struct Instance {
    float m[16];
    float color[4];
};
static_assert(sizeof(Instance) == 80);

struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

// Consecutive UI quads drawn with one call: same texture, clip and canvas plane.
struct UiRun {
    GLuint tex = 0;
    bool clipped = false;
    UiRect clip;
    float plane = 0;
    size_t first = 0, count = 0;  // vertices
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
    GLuint texture = 0;  // 0: a plain colour
    bool unlit = false;
    bool fog = true;
    Vec4 uvST{1, 1, 0, 0};
    Vec3 emission{0};
    Blend blend = Blend::Opaque;
    bool depthWrite = true;
    bool cull = true;
    bool lifted = false;  // polygon offset towards the camera (decals on the ground)

    // Batches are ordered by the GL names, which follow the upload order, not by addresses, so the
    // same scene draws in the same order every run (surfaces at equal depth resolve alike).
    auto Tie() const {
        const GLuint vao = mesh ? mesh->vao : 0;
        return std::make_tuple(vao, texture, unlit, fog, uvST.x, uvST.y, uvST.z, uvST.w, emission.x,
                               emission.y, emission.z, blend, depthWrite, cull, lifted, mesh);
    }
    bool operator<(const DrawKey& o) const { return Tie() < o.Tie(); }
    bool operator==(const DrawKey& o) const { return Tie() == o.Tie(); }
};

struct DrawCmd {
    DrawKey key;
    size_t first = 0;
    size_t count = 0;
    float depth = 0;  // of its first instance
};

struct Item {
    DrawKey key;
    Instance inst;
    float depth = 0;  // distance along the view, for sorting blended things
    int order = 0;
    uint32_t seq = 0;  // place in its list when sorted, which breaks ties
};

void PutMatrix(Instance& inst, const Mat4& m, const Color& c);

// What a pass of mesh draws is seen through: its view-projection, the eye for the highlights, and a
// tag that changes whenever these do (a program takes the uniforms once per tag).
struct Pass {
    Mat4 viewProj{1};
    Vec3 eye{0};
    uint64_t tag = 0;
    bool pointLights = true;
};

// The camera's place, for depth sorting and sizes on screen.
struct View {
    const Camera* cam = nullptr;
    Vec3 pos{0}, forward{0, 0, 1};
    Mat4 rotation{1};
    float lodTrianglesPerPixel = 0;
    float Depth(const Vec3& p) const;
};

}  // namespace glr

struct GlRenderer::Impl {
    using GpuMesh = glr::GpuMesh;
    using GpuTexture = glr::GpuTexture;
    using Item = glr::Item;

    bool ok = false;
    bool released = false;
    // Mesh programs by variant (glr::MeshVariant bits), linked on first use.
    struct MeshProgram {
        GLuint id = 0;
        bool failed = false;
        uint64_t framePrepared = 0;  // the frame whose uniforms it has
        GLint viewProj, uvST, tex, camPos, ambient, sunDir, sunColor, lightCount, lightPos, lightDir,
            lightColor, fog, fogColor, emission;
    };
    MeshProgram meshPrograms[glr::kMeshVariants];
    GLuint uiProgram = 0;
    int pointLights = 0;  // point and spot lights this frame
    GLint uiScreen = -1, uiTex = -1, uiDepth = -1;
    std::string glRendererName;

    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0;
    size_t uiCapacity = 0;

    // Offscreen picture: the scene is drawn into the multisampled buffer and resolved into a plain
    // texture framebuffer, or straight into the latter (with its own depth) when multisampling is off.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    int fbW = 0, fbH = 0, fbSamples = -1;
    int maxSamples = 0;
    int samples = 0;  // in force: 0 draws without multisampling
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

    // Per-frame lists, kept to reuse their storage.
    std::vector<Item> items, opaque, blended, shadows;
    std::vector<glr::Instance> instances;
    std::vector<glr::DrawCmd> cmds;
    std::vector<glr::UiVertex> uiVerts;
    std::vector<glr::UiRun> uiRuns;
    std::vector<const MeshRenderer*> casters;
    // Meshes the UI shows as figures (UiModel): left out of the scene, sorted by address.
    std::vector<const MeshRenderer*> uiMeshes;
    std::vector<Bounds> grounds;
    ShadowGrid shadowGrid;

    // GlRenderer.cpp
    bool Init();
    void Release();
    void SetSamples(int wanted);
    void DeleteFramebuffers();
    GLuint DepthBuffer(int w, int h, int sampleCount);
    bool EnsureFramebuffer(int w, int h);
    GLuint SceneFramebuffer() const { return samples > 0 ? msFbo : resolveFbo; }
    void ClearScene(int w, int h, const Camera* cam);
    void FinishStats(std::chrono::steady_clock::time_point start);
    void Present(int w, int h);

    // GlResources.cpp
    const GpuMesh* Upload(const MeshPtr& mesh);
    GLuint Upload(const TexturePtr& tex);
    void Evict();
    // Writes `bytes` of `data` at the start of `vbo` (bound afterwards), growing it when too small.
    void StreamTo(GLuint vbo, size_t& capacity, const void* data, size_t bytes);

    // GlSceneBuild.cpp
    void BuildScene(World& world, const Camera& cam);
    glr::DrawKey EffectKey(const MeshPtr& mesh, const TexturePtr& tex, glr::Blend blend);
    void GatherMesh(const MeshRenderer& mr, const glr::View& view);
    // The UI's figures' meshes into uiMeshes (before the scene is built, which leaves them out).
    void CollectUiMeshes(const UiDrawList* list);
    // One UI figure's meshes as draws (replacing the scene's), in the UI's pixels.
    void BuildUiModel(const UiModel& model);
    void GatherParticles(const ParticleSystem& ps, const glr::View& view);
    void GatherLabel(const TextLabel3D& label, const glr::View& view);
    void AddBlobShadows(float strength);
    void AddItems(std::vector<Item>& list, bool sortByDepth);

    // GlSceneDraw.cpp
    MeshProgram* Program(int variant);
    int VariantOf(const glr::DrawKey& k, const RenderSettings& rs) const;
    void ExecuteScene(World& world, const Camera& cam);
    void ExecuteCmds(World& world, const glr::Pass& pass);
    void UseProgram(MeshProgram& p, World& world, const glr::Pass& pass);
    void SetLights(MeshProgram& p, World& world);
    void ApplyState(const glr::DrawKey& k, const glr::DrawKey* prev, const MeshProgram& p);

    // GlUi.cpp
    // `world` (null for the stats overlay) lights the UI's figures.
    void DrawUi(const UiDrawList& list, int w, int h, const Camera* cam, World* world);
    void BuildUiRuns(const UiDrawList& list);
    void DrawUiRuns(const UiDrawList& list, Vec2 layout, int w, int h, const Camera* cam, World* world);
    void BeginUiState(float sw, float sh);
    // Draws a UI figure over what is drawn so far (the UI's state is set again afterwards).
    void DrawUiModel(const UiModel& model, World& world, float sw, float sh);
    void DrawOverlay(int w, int h);
};

}  // namespace engine
