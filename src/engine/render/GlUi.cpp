// The UI over the scene (quads in the pixels they were laid out for, batched by texture, clip and
// canvas plane) and the frame-stats overlay.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/text/Text.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
// Pixels in front of and behind the UI's plane a figure may reach before the depth range clips it.
constexpr float kUiModelDepth = 4000;
}  // namespace

void GlRenderer::Impl::DrawUi(const UiDrawList& list, int w, int h, const Camera* cam, World* world) {
    if (list.quads.empty() && list.models.empty()) return;
    // Quads are in the pixels they were laid out for; the viewport maps them onto the picture.
    float sw = list.screenWidth > 0 ? float(list.screenWidth) : float(w);
    float sh = list.screenHeight > 0 ? float(list.screenHeight) : float(h);
    BuildUiRuns(list);
    BeginUiState(sw, sh);
    StreamTo(uiVbo, uiCapacity, uiVerts.data(), uiVerts.size() * sizeof(glr::UiVertex));
    DrawUiRuns(list, Vec2(sw, sh), w, h, cam, world);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::Impl::BeginUiState(float sw, float sh) {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(uiScreen, sw, sh);
    glUniform1i(uiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
}

// Two triangles per quad into uiVerts, and the runs that can share a draw call (a run also ends where
// a UI figure is drawn).
void GlRenderer::Impl::BuildUiRuns(const UiDrawList& list) {
    uiVerts.clear();
    uiVerts.reserve(list.quads.size() * 6);
    uiRuns.clear();
    size_t nextModel = 0;
    for (size_t qi = 0; qi < list.quads.size(); ++qi) {
        const UiQuad& q = list.quads[qi];
        bool split = false;
        while (nextModel < list.models.size() && list.models[nextModel].quad <= qi) {
            split = true;
            ++nextModel;
        }
        GLuint tex = Upload(q.texture);
        const glr::UiRun* last = uiRuns.empty() ? nullptr : &uiRuns.back();
        bool same = !split && last && last->tex == tex && last->clipped == q.clipped &&
                    last->plane == q.planeDistance &&
                    (!q.clipped || (last->clip.x == q.clip.x && last->clip.y == q.clip.y &&
                                    last->clip.w == q.clip.w && last->clip.h == q.clip.h));
        if (!same) uiRuns.push_back({tex, q.clipped, q.clip, q.planeDistance, uiVerts.size(), 0});
        static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (int i : kOrder)
            uiVerts.push_back({q.corners[i].x, q.corners[i].y, q.uv[i].x, q.uv[i].y, q.color.r, q.color.g,
                               q.color.b, q.color.a});
        uiRuns.back().count += 6;
    }
}

// `layout`: the pixel size the quads were laid out for; `w`, `h`: the picture's.
void GlRenderer::Impl::DrawUiRuns(const UiDrawList& list, Vec2 layout, int w, int h, const Camera* cam,
                                  World* world) {
    const float sw = layout.x, sh = layout.y;
    const float toX = float(w) / sw, toY = float(h) / sh;  // picture pixels per layout pixel
    size_t nextModel = 0;
    // The figures placed before the quad at vertex `first` (all that are left at the end).
    auto figuresBefore = [&](size_t firstVertex) {
        bool drew = false;
        while (nextModel < list.models.size() && list.models[nextModel].quad * 6 <= firstVertex) {
            if (world) DrawUiModel(*list.models[nextModel].model, *world, sw, sh);
            drew = true;
            ++nextModel;
        }
        if (drew) BeginUiState(sw, sh);
    };
    for (const glr::UiRun& r : uiRuns) {
        figuresBefore(r.first);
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
    figuresBefore(size_t(-1));
}

void GlRenderer::Impl::DrawUiModel(const UiModel& model, World& world, float sw, float sh) {
    BuildUiModel(model);
    if (cmds.empty()) return;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pixels with y up onto the picture; z, pixels into the screen, into depth (nearer is less).
    glr::Pass pass;
    pass.viewProj =
        glm::ortho(0.f, sw, 0.f, sh, -kUiModelDepth, kUiModelDepth) * glm::scale(Mat4(1), Vec3(1, 1, -1));
    pass.eye = Vec3(sw / 2, sh / 2, -kUiModelDepth * 10);
    pass.tag = frame * 2 + 1;
    pass.pointLights = false;
    ExecuteCmds(world, pass);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::Impl::DrawOverlay(int w, int h) {
    char line1[96], line2[96];
    double ms = smoothedFrameMs > 0 ? smoothedFrameMs : stats.frameIntervalMs;
    std::snprintf(line1, sizeof line1, "%.0f fps  %.1f ms  (draw %.1f ms)", ms > 0 ? 1000.0 / ms : 0.0, ms,
                  stats.drawWallMs);
    std::snprintf(line2, sizeof line2, "%d draws  %lld tris  %d objects  msaa %d", stats.drawCalls,
                  static_cast<long long>(stats.triangles), stats.instances, samples);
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
    DrawUi(list, w, h, nullptr, nullptr);
}

}  // namespace engine
