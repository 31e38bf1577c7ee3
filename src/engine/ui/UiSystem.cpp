/*
 * Runs the UI once per frame: it sizes the canvases, writes the layout, turns one pointer into
 * press, drag and click calls, ticks scroll views, refreshes the look of controls and marks the
 * draw list stale. The quads are built lazily, on the first DrawList call after that. Layout has
 * to come first, because drawing reads the transforms it writes. The press state carries over from
 * frame to frame until the release, and controls are kept as Refs because a handler may destroy
 * them in between. Screen pixels count y downwards and UI world units upwards, so the screen
 * height converts one into the other.
 */
#include "engine/ui/UiSystem.h"

#include "engine/platform/Display.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiModel.h"

namespace engine {

namespace {

// The press state stores plain components, so each call casts again to reach the handler
// interface. Callers dereference the result unchecked, which relies on the component having come
// from FindHandler.
PointerHandler* AsHandler(Component* c) {
    return c ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

// The nearest component at or above `hit` that takes presses (or drags).
Component* FindHandler(Object* hit, bool drag) {
    // Press and drag are looked up separately and may end on different components: a button inside
    // a scroll view can take the press while the view above it takes the drag. On one object the
    // earlier component wins, and a null hit gives null.
    for (Object* o = hit; o; o = o->Parent())
        for (const auto& c : o->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            PointerHandler* h = AsHandler(c.get());
            if (h && (drag ? h->WantsDrag() : h->WantsPress())) return c.get();
        }
    return nullptr;
}

// A throwing handler is reported against its component and the frame goes on. Without this, an
// exception in OnPointerUp would leave Pointer before it clears the press.
template <class F>
void Guarded(World& w, Component* c, const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        w.ReportFailure(*c, where, e.what());
    } catch (...) {
        w.ReportFailure(*c, where, "unknown exception");
    }
}

// Searches in reverse drawing order: the last child first, and the object's own graphics only
// after its children. The first hit is therefore the one drawn on top.
Object* HitIn(Object* o, Vec3 w) {
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) return nullptr;
    // A group that does not block raycasts takes its whole subtree out of the search, not just its
    // own graphics.
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return nullptr;
    bool masked = false;
    // A point outside the mask rules out the children only. The object's own graphics are still
    // tested, which matches Visit, where the mask clips nothing but children.
    if (o->GetComponent<RectMask>()) {
        auto* rt = o->GetComponent<RectTransform>();
        masked = rt && !rt->ContainsWorld(w);
    }
    if (!masked) {
        const auto& kids = o->Children();
        for (size_t i = kids.size(); i-- > 0;)
            if (Object* hit = HitIn(kids[i], w)) return hit;
    }
    for (const auto& c : o->Components()) {
        auto* g = ComponentCast<Graphic>(c.get());
        if (g && g->raycastTarget && g->IsActiveAndEnabled() && g->Hit(w)) return o;
    }
    return nullptr;
}

// Shrinks a to the overlap and tells whether any area is left. {0,0,100,50} with {80,20,60,60}
// becomes {80,20,20,30} and returns true. Rects that are apart get a size clamped to 0 and return
// false.
bool Intersect(UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    a = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    return a.w > 0 && a.h > 0;
}

// Draws one canvas. Visit keeps the inherited state (alpha, clip, correction) current while it
// walks the tree, and each Graphic's Emit calls back into Add, which stamps that state on the
// quad.
class Batch : public UiBatch {
  public:
    Batch(UiDrawList& list, float screenH, float pixelScale, float planeDistance)
        : list_(list), screenH_(screenH), pixelScale_(pixelScale), plane_(planeDistance) {}

    Mat4 correction{1};  // pressed-control scaling applied over the objects' transforms
    Mat4 model{1};
    float alpha = 1;
    bool clipped = false;
    UiRect clip;

    void Add(const Vec2 local[4], const Vec2 uv[4], const Color& color, const TexturePtr& texture,
             bool snap) override {
        if (color.a <= 0) return;
        UiQuad q;
        // The correction is a world-space matrix, so it has to stand to the left of the object's
        // own transform.
        Mat4 m = correction * model;
        for (int i = 0; i < 4; ++i) {
            Vec4 wp = m * Vec4(local[i].x, local[i].y, 0, 1);
            q.corners[i] = {wp.x, screenH_ - wp.y};
            q.uv[i] = uv[i];
        }
        // Snaps only upright quads, those whose corners 0 and 1 share y and 0 and 3 share x. The
        // whole quad moves by the rounding of corner 0, so its size is kept: a corner at (10.3,
        // 20.6) shifts all four by (-0.3, 0.4).
        if (snap && std::abs(q.corners[0].y - q.corners[1].y) < 1e-3f &&
            std::abs(q.corners[0].x - q.corners[3].x) < 1e-3f) {
            Vec2 d = glm::round(q.corners[0]) - q.corners[0];
            for (auto& c : q.corners) c += d;
        }
        q.color = color;
        q.texture = texture;
        q.clipped = clipped;
        q.clip = clip;
        q.planeDistance = plane_;
        list_.quads.push_back(std::move(q));
    }
    float PixelScale() const override { return pixelScale_; }
    float Alpha() const override { return alpha; }

    // An object emits before its children, so they are drawn over it. All inherited state is saved
    // on entry and restored on exit, otherwise one sibling's fade, clip or press would leak into
    // the next.
    void Visit(Object* o) {
        // Destroyed objects stay until the frame ends, but are no longer drawn.
        if (!o->ActiveInHierarchy() || o->IsDestroyed()) return;
        float savedAlpha = alpha;
        bool savedClipped = clipped;
        UiRect savedClip = clip;
        Mat4 savedCorrection = correction;
        if (auto* g = o->GetComponent<CanvasGroup>()) alpha *= Clamp(g->alpha, 0.f, 1.f);
        auto* rt = o->GetComponent<RectTransform>();
        if (rt) {
            // A pressed control shrinks about its centre, children included.
            for (const auto& c : o->Components()) {
                auto* s = ComponentCast<Selectable>(c.get());
                if (!s || !s->IsPressed() || s->pressedScale == 1.f) continue;
                if (s->transition != Selectable::Transition::Scale &&
                    s->transition != Selectable::Transition::TintAndScale)
                    continue;
                Vec2 ctr = rt->Rect().Center();
                const Mat4& m = o->LocalToWorld();
                Mat4 local = glm::translate(Mat4(1), Vec3(ctr, 0)) *
                             glm::scale(Mat4(1), Vec3(s->pressedScale, s->pressedScale, 1)) *
                             glm::translate(Mat4(1), Vec3(-ctr, 0));
                // Turns the local scaling about the centre into world space and puts it inside the
                // correction inherited from above, so nested pressed controls combine. With the
                // centre at x 50 and a scale of 0.9, a local x of 0 lands at 5. Only the first
                // matching Selectable counts.
                correction = correction * m * local * glm::inverse(m);
                break;
            }
        }
        model = o->LocalToWorld();
        for (const auto& c : o->Components()) {
            auto* g = ComponentCast<Graphic>(c.get());
            if (g && g->Enabled()) g->Emit(*this);
        }
        // Stores how many quads come before the figure, which fixes its place in the drawing
        // order: after this object's own graphics and before its children's.
        if (auto* figure = o->GetComponent<UiModel>(); figure && figure->Enabled() && alpha > 0)
            list_.models.push_back({list_.quads.size(), figure});
        bool visible = true;
        if (rt && o->GetComponent<RectMask>()) {
            Vec3 wc[4];
            rt->WorldCorners(wc);
            // The clip is the upright box around the mask's corners, so a rotated mask clips to
            // its bounds. The extremes start reversed so that the first corner sets both.
            Vec2 lo(1e30f), hi(-1e30f);
            for (auto& p : wc) {
                Vec4 s = correction * Vec4(p, 1);
                Vec2 sp(s.x, screenH_ - s.y);
                lo = glm::min(lo, sp);
                hi = glm::max(hi, sp);
            }
            UiRect r{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            // A nested mask can only narrow the clip it inherits. If nothing is left, the children
            // are skipped altogether.
            if (clipped)
                visible = Intersect(clip, r);
            else
                clip = r;
            clipped = true;
            visible = visible && clip.w > 0 && clip.h > 0;
        }
        if (visible && alpha > 0)
            for (Object* child : o->Children()) Visit(child);
        alpha = savedAlpha;
        clipped = savedClipped;
        clip = savedClip;
        correction = savedCorrection;
    }

  private:
    UiDrawList& list_;
    float screenH_;
    float pixelScale_;
    float plane_;
};

}  // namespace

// The walk of the tree below `o` top-down, in the order the layout places it: `parent` is the node
// whose first RectTransform's rect each RectTransform of o is placed in.
template <class Walk>
void CollectWalk(Object* o, int32_t parent, Walk& walk) {
    // Inactive objects still contribute their rects and are laid out, but their scroll views and
    // selectables are left out.
    const bool active = o->ActiveInHierarchy();
    typename Walk::Node node{parent, uint32_t(walk.rects.size()), 0};
    for (const auto& c : o->Components()) {
        if (auto* rt = ComponentCast<RectTransform>(c.get())) {
            walk.rects.push_back(rt);
            ++node.rectCount;
        }
        if (!active) continue;
        if (auto* s = ComponentCast<ScrollRect>(c.get())) walk.scrolls.emplace_back(s);
        if (auto* s = ComponentCast<Selectable>(c.get())) walk.selectables.emplace_back(s);
    }
    // The node is stored before the recursion, so a parent's index is lower than its children's,
    // and Layout can run through the nodes in one pass. An object without a RectTransform still
    // gets a node, with rectCount 0.
    const auto self = int32_t(walk.nodes.size());
    walk.nodes.push_back(node);
    for (Object* child : o->Children()) CollectWalk(child, self, walk);
}

void UiSystem::SetScreenSize(int width, int height) {
    followDisplay_ = false;
    ApplySize(width, height);
}

// The size is kept at 1 or more, so Refresh is not handed a zero or negative one. On a change the
// canvases are refreshed at once instead of waiting for the next Layout.
void UiSystem::ApplySize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Canvases(layoutOrder_);
    for (Canvas* c : layoutOrder_) c->Refresh(width_, height_);
}

void UiSystem::AddCanvas(Canvas* c) {
    // Registering a canvas twice leaves one entry.
    for (auto& r : canvases_)
        if (r.Get() == c) return;
    canvases_.emplace_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [c](const Ref<Canvas>& r) { return !r || r.Get() == c; }),
                    canvases_.end());
}

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> out;
    Canvases(out);
    return out;
}

void UiSystem::Canvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (const auto& r : canvases_)
        if (Canvas* c = r.Get(); c && !c->GetObject().IsDestroyed() && c->IsRoot()) out.push_back(c);
    // Canvases in other modes come before Overlay ones, whatever their sortingOrder; within each
    // group the lower order comes first. Camera 5 is thus drawn before Overlay 0, and equal
    // canvases keep their order of registration.
    auto before = [](const Canvas* a, const Canvas* b) {
        bool ao = a->renderMode == Canvas::RenderMode::Overlay,
             bo = b->renderMode == Canvas::RenderMode::Overlay;
        if (ao != bo) return !ao;
        return a->sortingOrder < b->sortingOrder;
    };
    // A stable insertion sort: a handful of canvases, and no scratch buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void UiSystem::Layout(std::vector<Ref<ScrollRect>>& scrolls, std::vector<Ref<Selectable>>& selectables) {
    canvases_.erase(
        std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& r) { return !r; }),
        canvases_.end());
    Canvases(layoutOrder_);
    if (walks_.size() < layoutOrder_.size()) walks_.resize(layoutOrder_.size());
    for (size_t i = 0; i < layoutOrder_.size(); ++i) {
        Canvas* c = layoutOrder_[i];
        c->Refresh(width_, height_);
        // A root canvas can still have a parent object. If that has a RectTransform, its rect is
        // what the canvas's own rect is placed in.
        const Object* above = c->GetObject().Parent();
        const RectTransform* outer = above ? above->GetComponent<RectTransform>() : nullptr;
        const RectF outerRect = outer ? outer->Rect() : RectF{};
        LayoutWalk& walk = walks_[i];
        // Walks are stored by position in the drawing order, so a canvas that changes place
        // rebuilds its walk. The walk holds raw RectTransform pointers and the active states seen
        // when it was made, so it is only as good as HierarchyVersion changing with them.
        if (walk.canvas != c || walk.version != world->HierarchyVersion()) {
            walk.canvas = c;
            walk.version = world->HierarchyVersion();
            walk.nodes.clear();
            walk.rects.clear();
            walk.scrolls.clear();
            walk.selectables.clear();
            CollectWalk(&c->GetObject(), -1, walk);
            walk.own.assign(walk.nodes.size(), RectF{});
        }
        // Top-down: a node's parent comes before it, so its rect is already this frame's.
        for (size_t n = 0; n < walk.nodes.size(); ++n) {
            const LayoutWalk::Node& node = walk.nodes[n];
            const RectF& parent = node.parent < 0 ? outerRect : walk.own[size_t(node.parent)];
            RectF mine{};
            // Every RectTransform of the object is applied, but only the first becomes the parent
            // rect for its children.
            for (uint32_t r = 0; r < node.rectCount; ++r) {
                RectTransform* rt = walk.rects[node.firstRect + r];
                rt->ApplyIn(parent);
                if (r == 0) mine = rt->RectIn(parent);
            }
            walk.own[n] = mine;
        }
        for (const Ref<ScrollRect>& s : walk.scrolls)
            if (ScrollRect* sr = s.Get(); sr && sr->Enabled()) scrolls.push_back(s);
        selectables.insert(selectables.end(), walk.selectables.begin(), walk.selectables.end());
    }
}

Object* UiSystem::Raycast(Vec2 screen) const {
    Vec3 w = ScreenToWorld(screen);
    std::vector<Canvas*>& order = rayOrder_;
    Canvases(order);
    // Backwards through the drawing order, so the canvas drawn last gets the pointer first.
    for (size_t i = order.size(); i-- > 0;) {
        Object* root = &order[i]->GetObject();
        if (!order[i]->IsActiveAndEnabled()) continue;
        if (Object* hit = HitIn(root, w)) return hit;
    }
    return nullptr;
}

void UiSystem::Pointer() {
    Input& in = world->GetInput();
    Vec2 pos = in.PointerPosition();
    Object* hit = Raycast(pos);
    hovered_ = hit;
    PointerEvent ev;
    ev.position = pos;
    ev.delta = pos - lastPos_;

    if (in.PointerDown()) {
        pressActive_ = true;
        pressOnUi_ = hit != nullptr;
        dragging_ = false;
        eligibleForClick_ = true;
        pressPos_ = pos;
        // The distance from the last known position was travelled before the press and must not
        // count as movement in it.
        ev.delta = Vec2(0);
        Component* p = FindHandler(hit, false);
        press_ = p;
        drag_ = FindHandler(hit, true);
        lastInside_ = true;
        ev.pressPosition = pressPos_;
        ev.pressed = hit;
        if (p) Guarded(*world, p, "OnPointerDown", [&] { AsHandler(p)->OnPointerDown(ev); });
    }
    ev.pressPosition = pressPos_;
    // The release frame counts too, so a fast swipe whose last movement arrives together with the
    // release still starts its drag.
    if (pressActive_ && (in.PointerHeld() || in.PointerReleased())) {
        Component* d = drag_.Get();
        // Measured from the press position, not from frame to frame. At the default threshold of
        // 10, moving from (100,100) to (106,108) is exactly 10 and starts the drag.
        if (!dragging_ && d && glm::length(pos - pressPos_) >= dragThreshold_) {
            dragging_ = true;
            Guarded(*world, d, "OnBeginDrag", [&] { AsHandler(d)->OnBeginDrag(ev); });
            // A drag that goes to another handler (a scroll view around a button) cancels the press.
            if (Component* p = press_.Get(); p && p != d) {
                Guarded(*world, p, "OnPointerUp", [&] { AsHandler(p)->OnPointerUp(ev); });
                press_.Reset();
                eligibleForClick_ = false;
            }
        }
        // The handler is read again because OnBeginDrag may have removed it. The frame that starts
        // a drag also sends its first OnDrag if the pointer moved.
        if (dragging_ && (d = drag_.Get()) && ev.delta != Vec2(0))
            Guarded(*world, d, "OnDrag", [&] { AsHandler(d)->OnDrag(ev); });
        if (Component* p = press_.Get()) {
            // Compares handlers, not objects, so moving from a button's label to its background
            // still counts as inside. Only changes are passed on.
            bool inside = FindHandler(hit, false) == p;
            if (inside != lastInside_) {
                lastInside_ = inside;
                Guarded(*world, p, "OnPressInside", [&] { AsHandler(p)->OnPressInside(inside); });
            }
        }
    }
    // OnPointerUp comes before OnPointerClick. The click needs the release to be over the same,
    // still enabled handler, and no other component to have taken the drag. OnEndDrag comes last,
    // and only if a drag had begun.
    if (pressActive_ && in.PointerReleased()) {
        if (Component* p = press_.Get()) {
            Guarded(*world, p, "OnPointerUp", [&] { AsHandler(p)->OnPointerUp(ev); });
            if (eligibleForClick_ && FindHandler(hit, false) == p && p->IsActiveAndEnabled())
                Guarded(*world, p, "OnPointerClick", [&] { AsHandler(p)->OnPointerClick(ev); });
        }
        if (Component* d = drag_.Get(); d && dragging_)
            Guarded(*world, d, "OnEndDrag", [&] { AsHandler(d)->OnEndDrag(ev); });
        pressActive_ = false;
        dragging_ = false;
        press_.Reset();
        drag_.Reset();
    }
    lastPos_ = pos;
}

void UiSystem::Frame(float) {
    if (followDisplay_) ApplySize(Display::Width(), Display::Height());
    scrolls_.clear();
    selectables_.clear();
    Layout(scrolls_, selectables_);
    Pointer();
    // Unscaled time keeps scroll views moving while the game's time is slowed or stopped.
    float dt = world->GetTime().unscaledDeltaTime;
    // The pointer handlers have run since the list was made, so each view is checked again before
    // its tick.
    for (size_t i = 0; i < scrolls_.size(); ++i)
        if (ScrollRect* sr = scrolls_[i].Get(); sr && sr->IsActiveAndEnabled())
            Guarded(*world, sr, "ScrollRect", [&] { sr->Tick(dt); });
    // Runs after Pointer, so a press shows in the frame it happens.
    for (size_t i = 0; i < selectables_.size(); ++i)
        if (Selectable* sel = selectables_[i].Get()) sel->UpdateLook();
    dirty_ = true;
}

const UiDrawList& UiSystem::DrawList() const {
    uint64_t frame = world ? world->GetTime().frameCount : 0;
    // Repeated calls in one frame reuse the list. The dirty flag forces a rebuild within the same
    // frame number, for example after ObjectRemoved, when the list may still point at a UiModel
    // that is gone.
    if (frame != builtFrame_ || dirty_) {
        Build();
        builtFrame_ = frame;
        const_cast<UiSystem*>(this)->dirty_ = false;
    }
    return list_;
}

void UiSystem::Build() const {
    list_.Clear();
    list_.screenWidth = width_;
    list_.screenHeight = height_;
    Canvases(buildOrder_);
    for (Canvas* c : buildOrder_) {
        if (!c->IsActiveAndEnabled()) continue;
        // Camera canvases get a distance of at least 0.001; other modes get 0.
        float plane = c->renderMode == Canvas::RenderMode::Camera ? std::max(0.001f, c->planeDistance) : 0.f;
        // A new Batch per canvas starts with full alpha and no clip, while all of them append to
        // the same list.
        Batch batch(list_, float(height_), c->Scale(), plane);
        batch.Visit(&c->GetObject());
    }
}

}  // namespace engine
