#pragma once
// The GL ES 3.0 renderer: draws the world's RenderScene through its main camera into an offscreen
// picture of the render size, then the frame's UI, and scales the picture to the window. Created
// only once a GL context is current; everything it draws is plain data it reads each frame, and GL
// objects live in a private cache keyed by those data objects (meshes, textures) and their versions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/System.h"

namespace engine {

struct UiDrawList;

class GlRenderer : public System {
  public:
    GlRenderer();
    ~GlRenderer() override;

    int Order() const override { return 1000; }
    void Draw() override;

    // Whether the context supports what the renderer needs (shaders compiled, framebuffers complete).
    bool Ok() const;
    // The UI drawn over the scene each frame (not owned). Null (the default): the world's UiSystem's list.
    void SetUiDrawList(const UiDrawList* list);
    // Size of the window's framebuffer the picture is scaled to; 0 x 0 skips presenting.
    void SetOutputSize(int width, int height);
    // Multisample anti-aliasing of the scene in samples per pixel; 0 or 1 draws without it, more than
    // the GL offers gets its maximum. Until set: DefaultMsaaSamples of this GL.
    void SetMsaaSamples(int samples);
    int MsaaSamples() const;
    // The GL's renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa Intel(R) UHD Graphics", ...).
    const std::string& GlRendererName() const;
    // 4 on a GL that runs on a graphics processor; 0 on a software rasteriser (Mesa's llvmpipe and
    // softpipe, SwiftShader, ...), where the extra samples cost most of the frame.
    static int DefaultMsaaSamples(const std::string& glRenderer);

    // The frame-stats overlay (fps, frame time, draw calls, triangles).
    void SetStatsOverlay(bool on);
    bool StatsOverlay() const;

    struct Stats {
        int drawCalls = 0;
        int64_t triangles = 0;
        int instances = 0;  // objects drawn, counting each instance
        // Wall time inside Draw on the calling thread, GL calls included; a software GL may finish the
        // frame on its own threads later (at the swap or a read-back).
        double drawWallMs = 0;
        double prepareWallMs = 0;    // of which sorting the scene into instanced draws (no GL)
        double frameIntervalMs = 0;  // wall time between the starts of the last two frames drawn
    };
    const Stats& LastStats() const;

    // The last frame at render size, rows top to bottom, RGBA8.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Blocks until the GL has carried out every command given so far (glFinish): benchmarks time whole
    // frames with it, a software GL's threads included.
    void WaitForGpu();
    // Deletes every GL object now (before the context goes); afterwards Draw does nothing.
    void ReleaseGpu();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
