/*
 * Keeps the lists of renderers, cameras and lights and works out which renderers the main camera
 * sees. Components join through Add and leave through ComponentRemoved, which also marks the
 * shortened test list as stale. Each visibility pass stores its view (camera present, frustum,
 * layer mask) and a pass number, updates the renderers' answers, and only then calls the handlers.
 * A renderer that the pass left out is tested against that stored view when it is first read, so
 * late readers get the answer of the same pass.
 */
#include "engine/render/RenderScene.h"

#include <algorithm>
#include <exception>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
template <class T>
void Erase(std::vector<T*>& v, const Component* c) {
    // Closes the gap instead of swapping, because MainCamera and MainLight depend on the order of
    // their lists. A component that is not in the list changes nothing.
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
}

// Works from a copied list of references, since a handler may add or remove components while the
// calls are under way. A component destroyed by an earlier handler reads back as null and is
// skipped.
void Notify(World& world, Object& obj, bool visible) {
    // Disabled components hear it too: a component switched off until first seen switches itself on here.
    std::vector<Ref<Component>> targets;
    for (auto& c : obj.Components()) targets.emplace_back(c.get());
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (!c) continue;
        // Each call has its own try block, so one failing handler is reported and the others still
        // get theirs.
        try {
            if (visible)
                c->OnBecameVisible();
            else
                c->OnBecameInvisible();
        } catch (const std::exception& e) {
            world.ReportFailure(*c, visible ? "OnBecameVisible" : "OnBecameInvisible", e.what());
        } catch (...) {
            world.ReportFailure(*c, visible ? "OnBecameVisible" : "OnBecameInvisible", "unknown exception");
        }
    }
}
}  // namespace

void Light::Awake() {
    GetWorld().Sys<RenderScene>().Add(this);
}

bool Renderer::IsVisible() const {
    // In these cases the stored answer is current: the passes already test this renderer, or it
    // has not joined a scene and still reads as not visible.
    if (watched_ || !scene_ || scene_->testEvery_) return visible_;
    if (GetObject().HearsVisibility()) return visible_;
    return scene_->TestOnRead(const_cast<Renderer&>(*this));
}

// Can be called before the renderer joins a scene: the flag is enough then, because Add marks the
// test list stale itself.
void Renderer::WatchVisibility() {
    if (watched_) return;
    watched_ = true;
    if (scene_) scene_->testedStale_ = true;
}

void WatchVisibilityBelow(Object& root) {
    for (Renderer* r : root.GetComponentsInChildren<Renderer>(true)) r->WatchVisibility();
}

void RenderScene::Add(Renderer* r) {
    // An index other than size_t(-1) means the renderer is already listed; a second entry would
    // break the removal by index.
    if (r->sceneIndex_ != size_t(-1)) return;
    r->scene_ = this;
    r->addedAtPass_ = passes_;
    r->sceneIndex_ = renderers_.size();
    renderers_.push_back(r);
    testedStale_ = true;
    if (r->GetKind() == Renderer::Kind::Particles) particles_.push_back(static_cast<ParticleSystem*>(r));
}

void RenderScene::Add(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void RenderScene::Add(Light* l) {
    if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}

void RenderScene::ComponentAdded(Component& c) {
    // A component that hears the visibility calls on an object whose renderers were left out: they
    // start from the last pass's answer, as if they had been tested all along.
    if (testEvery_ || !c.HearsVisibilityCalls()) return;
    // TestOnRead only stores the answer and sends no call. The new component therefore hears about
    // later changes, not about a renderer that is already in view.
    for (const auto& other : c.GetObject().Components())
        if (auto* r = ComponentCast<Renderer>(other.get()); r && r->scene_ == this && !r->watched_)
            TestOnRead(*r);
}

void RenderScene::ComponentRemoved(Component& c) {
    if (auto* r = dynamic_cast<Renderer*>(&c)) {
        size_t i = r->sceneIndex_;
        // Removes in constant time by moving the last renderer into the gap: taking out index 1 of
        // 5 puts the one from index 4 at 1. A renderer that never joined has index size_t(-1) and
        // fails this check.
        if (i < renderers_.size() && renderers_[i] == r) {
            renderers_[i] = renderers_.back();
            renderers_[i]->sceneIndex_ = i;
            renderers_.pop_back();
        }
        // Reset after the swap, because when `r` is itself the last entry the swap has just
        // written its index again.
        r->sceneIndex_ = size_t(-1);
        r->scene_ = nullptr;
        testedStale_ = true;
        if (r->GetKind() == Renderer::Kind::Particles) Erase(particles_, &c);
        return;
    }
    Erase(cameras_, &c);
    Erase(lights_, &c);
}

// The first active camera tagged "MainCamera" wins; without one, the active camera that registered
// first is used, or null if none is active.
Camera* RenderScene::MainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetObject().tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

Light* RenderScene::MainLight() const {
    for (Light* l : lights_)
        if (l->type == Light::Type::Directional && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void RenderScene::Frame(float dt) {
    // Each system simulates only itself (its own random numbers), so their order does not matter.
    for (size_t i = 0; i < particles_.size(); ++i) {
        // The index and the size are read anew each turn, so the loop stays valid if the list
        // grows during Simulate.
        ParticleSystem* ps = particles_[i];
        if (ps->GetObject().ActiveInHierarchy() && !ps->GetObject().IsDestroyed()) ps->Simulate(dt);
    }
}

// Without a camera nothing is visible. The layer is cut to 0..31 to keep the shift within the
// mask, so layer 33 tests bit 1. The bounds come last, as they can cost the most.
bool RenderScene::Test(const Renderer& r) const {
    return hasCamera_ && r.IsActiveAndEnabled() && (mask_ >> (r.GetObject().layer & 31) & 1u) &&
           frustum_.Intersects(r.WorldBounds());
}

bool RenderScene::TestOnRead(Renderer& r) {
    // From now on the passes test it too, so this path runs once per renderer. One that joined at
    // pass 7 stays not visible while the count is 7, and is tested here once it is 8.
    r.watched_ = true;
    testedStale_ = true;
    // One that joined after the last pass has not been tested yet, and reads as not visible.
    if (r.addedAtPass_ != passes_) r.visible_ = Test(r);
    return r.visible_;
}

void RenderScene::Visibility() {
    Camera* cam = MainCamera();
    hasCamera_ = cam != nullptr;
    frustum_ = cam ? cam->ViewFrustum() : Frustum();
    mask_ = cam ? cam->cullingMask : 0;
    ++passes_;
    std::vector<Ref<Renderer>> changed;
    size_t count = 0;
    // Left out where nothing draws and nothing hears or reads it; IsVisible tests it when read.
    if (!testEvery_ && (testedStale_ || testedVersion_ != world->HierarchyVersion())) {
        tested_.clear();
        for (Renderer* r : renderers_)
            if (r->watched_ || r->GetObject().HearsVisibility()) tested_.push_back(r);
        testedStale_ = false;
        testedVersion_ = world->HierarchyVersion();
    }
    // Both choices are lvalues of one type, so the loop runs over the member vector without
    // copying it.
    for (Renderer* r : testEvery_ ? renderers_ : tested_) {
        const bool vis = Test(*r);
        count += vis;
        if (vis != r->visible_) {
            r->visible_ = vis;
            changed.emplace_back(r);
        }
    }
    visibleCount_ = count;
    // Handlers run after all answers are stored, so one that reads another renderer sees this
    // pass's result, and one that adds or removes renderers does not disturb the loop above.
    for (auto& ref : changed)
        if (Renderer* r = ref.Get())
            if (!r->GetObject().IsDestroyed()) Notify(*world, r->GetObject(), r->visible_);
}

}  // namespace engine
