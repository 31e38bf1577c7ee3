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
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {float(w) / scale_, float(h) / scale_};
    Object& o = GetObject();
    Vec3 pos(float(w) / 2, float(h) / 2, 0);
    Vec3 scale(scale_, scale_, 1);
    if (o.LocalPosition() != pos) o.SetLocalPosition(pos);
    if (o.LocalScale() != scale) o.SetLocalScale(scale);
    if (o.LocalRotation() != Quat(1, 0, 0, 0)) o.SetLocalRotation(Quat(1, 0, 0, 0));
}

}  // namespace engine
