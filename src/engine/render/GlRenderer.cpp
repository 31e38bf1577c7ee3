/*
 * Sets up the renderer's GL objects and runs each frame from the scene to the window. Draw sizes
 * the offscreen framebuffers, clears them, has the scene and UI drawn, records the timings and
 * lets Present resolve and scale the picture. All state sits in Impl, where `ok` and `released`
 * decide whether Draw, ReadPixels and WaitForGpu touch GL at all. A GL context has to be current
 * from construction until Release has run.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/render/MeshGen.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
double MsSince(std::chrono::steady_clock::time_point t, std::chrono::steady_clock::time_point now) {
    return std::chrono::duration<double, std::milli>(now - t).count();
}
}  // namespace

// Matches substrings without regard to case, so "llvmpipe (LLVM 15.0.6, 256 bits)" gives 0. A name
// that matches nothing, an empty one included, gives 4, which SetSamples still limits to what the
// GL offers.
int GlRenderer::DefaultMsaaSamples(const std::string& glRenderer) {
    std::string s = glRenderer;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Software rasterisers: Mesa's (llvmpipe, softpipe, swrast), Google's SwiftShader, and the generic
    // names Apple's and Microsoft's fallbacks go by.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software", "basic render"})
        if (s.find(soft) != std::string::npos) return 0;
    return 4;
}

void GlRenderer::Impl::SetSamples(int wanted) {
    // With a maximum of 4, a wish for 8 becomes 4 and a wish for 1 becomes 0. The second test
    // catches a GL whose own maximum is 0 or 1, so `samples` is either 0 or at least 2.
    samples = wanted <= 1 ? 0 : std::min(wanted, maxSamples);
    if (samples <= 1) samples = 0;
}

bool GlRenderer::Impl::Init() {
    uiProgram = glr::Link(glr::kUiVs, glr::kUiFs);
    // The most used mesh variant now, so a GL that cannot build the shaders shows at once.
    if (!uiProgram || !Program(glr::kLit | glr::kFog)) return false;
    uiScreen = glGetUniformLocation(uiProgram, "uScreen");
    uiTex = glGetUniformLocation(uiProgram, "uTex");
    uiDepth = glGetUniformLocation(uiProgram, "uDepth");

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    // The attribute pointers below record whichever buffer is bound now, so uiVbo must be bound
    // before them. Their offsets follow UiVertex: position at float 0, texture coordinates at 2,
    // colour at 4.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glr::UiVertex), (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(glr::UiVertex), (void*)(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(glr::UiVertex), (void*)(4 * sizeof(float)));
    glBindVertexArray(0);

    const GLubyte* name = glGetString(GL_RENDERER);
    glRendererName = name ? reinterpret_cast<const char*>(name) : "";
    GLint maxS = 0;
    // The maximum has to be known before SetSamples runs: it starts at 0, and clamping to that
    // would turn multisampling off.
    glGetIntegerv(GL_MAX_SAMPLES, &maxS);
    maxSamples = int(maxS);
    SetSamples(DefaultMsaaSamples(glRendererName));

    quadMesh = meshgen::Quad();
    groundQuadMesh = meshgen::Plane(1, 1, 1);
    white = texgen::Solid({1, 1, 1, 1});
    softDisc = texgen::SoftDisc(64, 0.f);
    shadowDisc = texgen::SoftDisc(64, 0.35f);
    twinkle = texgen::Twinkle(64);
    // The same plain white as `white`, but a separate texture, because `smooth` belongs to the
    // texture and is switched off only for this one.
    flake = texgen::Solid({1, 1, 1, 1});
    flake->smooth = false;
    return true;
}

// Reached from both ReleaseGpu and the destructor; the flag makes the second call do nothing, so
// no GL call follows once the context may be gone.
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
    DeleteFramebuffers();
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    for (MeshProgram& p : meshPrograms)
        if (p.id) glDeleteProgram(p.id);
    if (uiProgram) glDeleteProgram(uiProgram);
    ok = false;
}

void GlRenderer::Impl::DeleteFramebuffers() {
    GLuint fbos[] = {msFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msColor, msDepth, resolveDepth};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &resolveColor);
    // Zeroed names tell EnsureFramebuffer that there is nothing to reuse. GL ignores name 0 in
    // these deletes, so the objects that the current mode never created need no checks.
    msFbo = resolveFbo = msColor = msDepth = resolveColor = resolveDepth = 0;
}

// A count of 0 allocates ordinary single-sample storage, so both modes share this. With
// multisampling, the count must equal that of the colour buffer or the framebuffer is incomplete.
GLuint GlRenderer::Impl::DepthBuffer(int w, int h, int sampleCount) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_DEPTH_COMPONENT24, w, h);
    return rb;
}

bool GlRenderer::Impl::EnsureFramebuffer(int w, int h) {
    // The usual frame stops here; a change of size or sample count rebuilds the whole set, as
    // attachments must match each other in both.
    if (w == fbW && h == fbH && samples == fbSamples && resolveFbo) return true;
    if (resolveFbo) DeleteFramebuffers();
    fbW = w;
    fbH = h;
    fbSamples = samples;
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    bool complete = true;
    if (samples > 0) {
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        msDepth = DepthBuffer(w, h, samples);
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The multisampled framebuffer has been checked by now; rebinding lets the shared check
        // below test the resolve one. That one gets no depth in this mode, since only colour is
        // resolved into it.
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    } else {
        resolveDepth = DepthBuffer(w, h, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    }
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
        LogError("offscreen framebuffer incomplete at " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                 std::to_string(samples) + " samples");
    return complete;
}

void GlRenderer::Impl::ClearScene(int w, int h, const Camera* cam) {
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFramebuffer());
    glViewport(0, 0, w, h);
    // glClear obeys the scissor test and the depth mask, so state left by earlier drawing could
    // otherwise keep part of the old picture or its depth.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Impl::FinishStats(std::chrono::steady_clock::time_point start) {
    building.drawWallMs = MsSince(start, std::chrono::steady_clock::now());
    // The first frame has no predecessor, so its interval stays 0. Later ones are smoothed: an
    // average of 20 ms followed by a 30 ms interval becomes 20 * 0.9 + 30 * 0.1 = 21 ms.
    if (lastFrame.time_since_epoch().count() != 0) {
        building.frameIntervalMs = MsSince(lastFrame, start);
        smoothedFrameMs = smoothedFrameMs > 0 ? smoothedFrameMs * 0.9 + building.frameIntervalMs * 0.1
                                              : building.frameIntervalMs;
    }
    lastFrame = start;
    stats = building;
}

// Resolves the samples (if any), then scales the picture into the window, letterboxed if the shapes
// differ.
void GlRenderer::Impl::Present(int w, int h) {
    // GL ES 3.0 resolves samples only between identical rectangles, so the scaling to the window
    // needs a second blit from the resolved texture.
    if (samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (outW > 0 && outH > 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, outW, outH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The smaller ratio makes the whole picture fit. A 540x960 picture in a 1920x1080 window
        // gets scale 1.125, so 608x1080 after rounding, at x = (1920 - 608) / 2 = 656 and y = 0;
        // the black clear shows as bars on both sides.
        float scale = std::min(float(outW) / float(w), float(outH) / float(h));
        int dw = int(std::lround(float(w) * scale)), dh = int(std::lround(float(h) * scale));
        int dx = (outW - dw) / 2, dy = (outH - dh) / 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, w, h, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
    // A failed Init does not throw; it leaves `ok` false, so the creator has to ask Ok().
    impl_->ok = impl_->Init();
}

GlRenderer::~GlRenderer() {
    impl_->Release();
}

bool GlRenderer::Ok() const {
    return impl_->ok;
}
void GlRenderer::SetUiDrawList(const UiDrawList* list) {
    // Only the pointer is kept, so the list must stay alive while Draw can still use it, or be
    // replaced with null first.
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
void GlRenderer::SetMsaaSamples(int samples) {
    // The framebuffers are not touched here; the next Draw notices the new count and rebuilds
    // them.
    impl_->SetSamples(samples);
}
int GlRenderer::MsaaSamples() const {
    return impl_->samples;
}
const std::string& GlRenderer::GlRendererName() const {
    return impl_->glRendererName;
}
void GlRenderer::WaitForGpu() {
    if (impl_->ok && !impl_->released) glFinish();
}
void GlRenderer::ReleaseGpu() {
    impl_->Release();
}

void GlRenderer::Draw() {
    Impl& d = *impl_;
    if (!d.ok || d.released || !world) return;
    auto start = std::chrono::steady_clock::now();
    ++d.frame;
    // Counts gather in `building`, so LastStats keeps returning the last finished frame until
    // FinishStats copies this one over.
    d.building = {};
    int w = Display::Width(), h = Display::Height();
    if (!d.EnsureFramebuffer(w, h)) return;
    Camera* cam = Camera::Main(*world);
    d.ClearScene(w, h, cam);
    const UiDrawList* ui = d.ui;
    if (!ui)
        if (auto* uiSys = world->FindSys<UiSystem>()) ui = &uiSys->DrawList();
    d.CollectUiMeshes(ui);
    if (cam) {
        auto t0 = std::chrono::steady_clock::now();
        d.BuildScene(*world, *cam);
        d.building.prepareWallMs = MsSince(t0, std::chrono::steady_clock::now());
        d.ExecuteScene(*world, *cam);
    }
    if (ui) d.DrawUi(*ui, w, h, cam, world);
    // Taken before the overlay and Present, so drawWallMs leaves out the cost of both.
    d.FinishStats(start);
    if (d.overlay) d.DrawOverlay(w, h);
    d.Present(w, h);
    // Clearing out the mesh and texture cache runs only on every 120th frame, about every two
    // seconds at 60 frames per second.
    if (d.frame % 120 == 0) d.Evict();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& d = *impl_;
    // Before the first Draw there is no resolve framebuffer, hence no picture to read.
    if (!d.ok || d.released || !d.resolveFbo) return false;
    // The size comes from the framebuffer as last built, not from Display, which may have changed
    // since that frame.
    width = d.fbW;
    height = d.fbH;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    // GL returns the bottom row first, so rows are copied in reverse: with a height of 3, output
    // row 0 comes from raw row 2.
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + size_t(height - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
