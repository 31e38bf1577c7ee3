/*
 * Fits a root canvas to the screen size in pixels. Awake registers the canvas with the UiSystem
 * and calls Refresh at once, which takes the scale from ScaleFor, then sets the rect and the
 * object's transform. A nested canvas only gets scale 1 and an undriven rect.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::Awake() {
    UiSystem& ui = GetWorld().Sys<UiSystem>();
    ui.AddCanvas(this);
    Refresh(ui.ScreenWidth(), ui.ScreenHeight());
}

void Canvas::OnDestroy() {
    if (auto* ui = GetWorld().FindSys<UiSystem>()) ui->RemoveCanvas(this);
}

bool Canvas::IsRoot() const {
    for (Object* p = GetObject().Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::ScaleFor(int w, int h) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.f;
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    // Blending logarithms weighs doubling and halving equally: a 1440x1280 screen against 720x1280
    // gives 1 and 0, so a match of 0.5 yields a scale of about 1.41.
    float logW = std::log2(float(w) / referenceResolution.x);
    float logH = std::log2(float(h) / referenceResolution.y);
    float m = Clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::Size() const {
    auto* rt = GetObject().GetComponent<RectTransform>();
    return rt ? rt->Size() : Vec2(0);
}

void Canvas::Refresh(int w, int h) {
    RectTransform& rt = EnsureRect(GetObject());
    if (!IsRoot()) {
        rt.driven = false;
        scale_ = 1;
        return;
    }
    scale_ = ScaleFor(w, h);
    rt.driven = true;
    // Centre anchors and pivot agree with the position set below, the middle of the screen.
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {float(w) / scale_, float(h) / scale_};
    // World space below the canvas is screen pixels, whatever the canvas object hangs under.
    Object& o = GetObject();
    Vec3 pos(float(w) / 2, float(h) / 2, 0);
    Vec3 scale(scale_, scale_, 1);
    if (Object* parent = o.Parent()) {
        Vec3 ps = parent->LossyScale();
        // Cancels the parent's scale: under a parent scaled by 2, a canvas scale of 3 is stored as
        // 1.5. An axis scaled to nearly 0 is left undivided.
        for (int i = 0; i < 3; ++i) scale[i] = std::abs(ps[i]) > 1e-6f ? scale[i] / ps[i] : scale[i];
        if (o.Rotation() != Quat(1, 0, 0, 0)) o.SetRotation(Quat(1, 0, 0, 0));
    } else if (o.LocalRotation() != Quat(1, 0, 0, 0)) {
        o.SetLocalRotation(Quat(1, 0, 0, 0));
    }
    if (o.LocalScale() != scale) o.SetLocalScale(scale);
    if (glm::length(o.Position() - pos) > 1e-4f) o.SetPosition(pos);
}

}  // namespace engine
