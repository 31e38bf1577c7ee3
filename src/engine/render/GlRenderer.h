#pragma once
// The GL ES 3.0 renderer: draws the world's RenderScene through its main camera into an offscreen
// picture of the render size, then the frame's UI, and scales the picture to the window. Created
// only once a GL context is current; everything it draws is plain data it reads each frame, and GL
// objects live in a private cache keyed by those data objects (meshes, textures) and their versions.
#include <cstdint>
#include <memory>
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
    // The frame-stats overlay (fps, frame time, draw calls, triangles).
    void SetStatsOverlay(bool on);
    bool StatsOverlay() const;

    struct Stats {
        int drawCalls = 0;
        int64_t triangles = 0;
        int instances = 0;      // objects drawn, counting each instance
        double drawWallMs = 0;  // wall-clock time spent in Draw, GL calls (and waits on the GL) included
        double prepareMs = 0;   // of which sorting the scene into instanced draws (no GL)
        double frameMs = 0;     // time between the last two frames drawn
    };
    const Stats& LastStats() const;

    // The last frame at render size, rows top to bottom, RGBA8.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Deletes every GL object now (before the context goes); afterwards Draw does nothing.
    void ReleaseGpu();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
