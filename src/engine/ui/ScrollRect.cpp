/*
 * Scrolls a content rect inside a view by moving its anchored position. Drag events place the
 * content relative to where the drag began; Tick then carries on with inertia or springs back, and
 * reports movement from any source through onValueChanged. Bounds measures both rects in the
 * view's space, and Offset derives from them the correction that closes a gap at an edge. Writes
 * go through SetContentPosition, which holds a disabled axis still.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result grows ever more slowly and stays below viewSize: 100 past the edge of a view of
    // 500 yields about 50.
    return (1 - 1 / ((std::abs(over) * 0.55f / viewSize) + 1)) * viewSize * (over < 0 ? -1.f : 1.f);
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // A polynomial approximation of exp(-x), the decay of a critically damped spring.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // On passing the target the value lands on it and the velocity becomes zero, so the spring
    // does not swing back.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0 ? (output - originalTo) / dt : 0;
    }
    return output;
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetObject().GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(RectF& view, RectF& cb) const {
    RectTransform* v = View();
    RectTransform* c = content.Get();
    if (!v || !c) return false;
    view = v->Rect();
    Vec3 corners[4];
    c->WorldCorners(corners);
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec3& w : corners) {
        Vec3 l = v->GetObject().InverseTransformPoint(w);
        lo = glm::min(lo, Vec2(l.x, l.y));
        hi = glm::max(hi, Vec2(l.x, l.y));
    }
    // Content smaller than the view counts as view-sized, placed by its pivot.
    Vec2 size = hi - lo, center = (lo + hi) * 0.5f;
    for (int a = 0; a < 2; ++a) {
        float excess = view.Size()[a] - size[a];
        if (excess > 0) {
            // Keeps the pivot's edge in place while growing: content 100 high with pivot.y 1 in a
            // view of 400 has its centre lowered by 150, so its top stays put.
            center[a] -= excess * (c->pivot[a] - 0.5f);
            size[a] = view.Size()[a];
        }
    }
    cb = {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
    return true;
}

Vec2 ScrollRect::Offset(Vec2 delta) const {
    Vec2 offset(0);
    if (movement == Movement::Unrestricted) return offset;
    RectF view, cb;
    if (!Bounds(view, cb)) return offset;
    Vec2 mn = cb.Min() + delta, mx = cb.Max() + delta;
    bool axis[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axis[a]) continue;
        // If the content's lower edge would end up 30 inside the view, the offset is -30. Bounds
        // has made the content at least view-sized, so one correction per axis is enough.
        if (mn[a] > view.Min()[a])
            offset[a] = view.Min()[a] - mn[a];
        else if (mx[a] < view.Max()[a])
            offset[a] = view.Max()[a] - mx[a];
    }
    return offset;
}

bool ScrollRect::LocalPoint(Vec2 screen, Vec2& out) const {
    RectTransform* c = content.Get();
    if (!c) return false;
    // Measured in the parent's space, which stays still while the content moves; in the content's
    // own space each drag step would disturb the next reading.
    Object* space = c->GetObject().Parent();
    if (!space) space = &View()->GetObject();
    float h = float(GetWorld().Sys<UiSystem>().ScreenHeight());
    Vec3 l = space->InverseTransformPoint({screen.x, h - screen.y, 0});
    // A space scaled to zero has no usable inverse, and its result must not reach the position.
    if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
    out = {l.x, l.y};
    return true;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 cur = c->AnchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) c->SetAnchoredPosition(p);
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    if (!c || !IsActiveAndEnabled() || !LocalPoint(e.position, pointerStart_)) return;
    contentStart_ = c->AnchoredPosition();
    velocity = Vec2(0);
    dragging_ = true;
    onBeginDrag.Invoke();
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    Vec2 local;
    if (!dragging_ || !c || !LocalPoint(e.position, local)) return;
    Vec2 pos = contentStart_ + (local - pointerStart_);
    Vec2 cur = c->AnchoredPosition();
    // Offset expects a move from the current position, as pos has not been applied yet.
    Vec2 offset = Offset(pos - cur);
    pos += offset;
    if (movement == Movement::Elastic) {
        RectF view, cb;
        Bounds(view, cb);
        // The content was just put back at the edge; this lets part of the pull through again.
        // Dragged 100 past in a view of 500, it shows about 50 past.
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) pos[a] -= RubberDelta(offset[a], view.Size()[a]);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
    if (!dragging_) return;
    dragging_ = false;
    onEndDrag.Invoke();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = Vec2(0);
}

void ScrollRect::Tick(float dt) {
    RectTransform* c = content.Get();
    // A zero dt would also divide by zero in the drag velocity below.
    if (!c || dt <= 0) return;
    Vec2 pos = c->AnchoredPosition();
    // The first tick records the position, so the starting place is not reported as a change.
    if (!hasPrev_) {
        prevPosition_ = pos;
        hasPrev_ = true;
    }
    Vec2 offset = Offset(Vec2(0));
    if (!dragging_ && (offset != Vec2(0) || velocity != Vec2(0))) {
        bool axis[2] = {horizontal, vertical};
        for (int a = 0; a < 2; ++a) {
            if (!axis[a]) {
                velocity[a] = 0;
                continue;
            }
            if (movement == Movement::Elastic && offset[a] != 0) {
                float speed = velocity[a];
                pos[a] = SmoothDamp(pos[a], pos[a] + offset[a], speed, elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
                velocity[a] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: 0.1
                // leaves a tenth of the speed after one second.
                velocity[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[a]) < 1) velocity[a] = 0;
                pos[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0;
            }
        }
        // Takes back whatever this step moved past an edge, before it is written.
        if (movement == Movement::Clamped) pos += Offset(pos - c->AnchoredPosition());
        SetContentPosition(pos);
    }
    Vec2 now = c->AnchoredPosition();
    if (dragging_ && inertia) {
        Vec2 fresh = (now - prevPosition_) / dt;
        // Blends towards the latest speed, 20% at a dt of 0.02, so one uneven frame does not
        // decide the glide after release.
        velocity = glm::mix(velocity, fresh, std::min(1.f, dt * 10));
    }
    if (now != prevPosition_) {
        prevPosition_ = now;
        onValueChanged.Invoke(NormalizedPosition());
    }
}

Vec2 ScrollRect::NormalizedPosition() {
    RectF view, cb;
    if (!Bounds(view, cb)) return Vec2(0);
    Vec2 out(0);
    for (int a = 0; a < 2; ++a) {
        float hidden = cb.Size()[a] - view.Size()[a];
        // With nothing hidden the division below would be by about zero, so the result is just 0
        // or 1.
        if (hidden <= 0.001f)
            out[a] = view.Min()[a] > cb.Min()[a] + 0.001f ? 1.f : 0.f;
        else
            out[a] = (view.Min()[a] - cb.Min()[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    RectTransform* c = content.Get();
    RectF view, cb;
    if (!c || !Bounds(view, cb)) return;
    Vec2 pos = c->AnchoredPosition();
    for (int a = 0; a < 2; ++a) {
        float hidden = cb.Size()[a] - view.Size()[a];
        // The inverse of NormalizedPosition: with content 1000 and view 400, 600 is hidden, and p
        // = 1 puts the content's lower edge 600 below the view's, aligning the tops.
        float wantMin = view.Min()[a] - p[a] * hidden;
        pos[a] += wantMin - cb.Min()[a];
    }
    SetContentPosition(pos);
}

}  // namespace engine
