#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
World* gCurrent = nullptr;
}

World::World() {
    gCurrent = this;
}

World::~World() {
    tearingDown_ = true;
    for (Object* r : std::vector<Object*>(roots_)) RemoveNow(r);
    systems_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

World* World::Current() {
    return gCurrent;
}
void World::SetCurrent(World* w) {
    gCurrent = w;
}

Object* World::CreateObject(const std::string& name, Object* parent) {
    Object* obj = new Object(this, name);
    ++objectCount_;
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
        obj->activeInHierarchy_ = parent->ActiveInHierarchy();
    } else {
        roots_.push_back(obj);
    }
    return obj;
}

void World::Destroy(Object* obj) {
    if (!obj || obj->destroyed_) return;
    // Mark the subtree: it stops receiving calls but stays findable until the frame ends.
    std::vector<Object*> stack{obj};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        for (Object* c : o->children_) stack.push_back(c);
    }
    pendingObjects_.push_back(obj);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyCalled_) return;
    c->destroyCalled_ = true;
    pendingComponents_.push_back(c);
}

void World::DestroyImmediate(Object* obj) {
    if (!obj) return;
    RemoveNow(obj);
}

Object* World::Find(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Object* r : roots_)
        if (r->name == head) return slash == std::string::npos ? r : r->Find(path.substr(slash + 1));
    return nullptr;
}

Object* World::FindWithTag(const std::string& tag) const {
    std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->tag == tag && o->ActiveInHierarchy() && !o->destroyed_) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

std::vector<Object*> World::FindAllWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->tag == tag && o->ActiveInHierarchy() && !o->destroyed_) out.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void World::AddSystem(std::type_index type, std::unique_ptr<System> sys) {
    sys->world = this;
    System* raw = sys.get();
    systems_.emplace(type, std::move(sys));
    orderedSystems_.push_back(raw);
    std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(),
                     [](System* a, System* b) { return a->Order() < b->Order(); });
}

void World::Register(Component* c) {
    c->registryIndex_ = components_.size();
    components_.push_back(c);
    c->executionOrder_ = c->ExecutionOrder();
    auto at = std::lower_bound(executionOrders_.begin(), executionOrders_.end(), c->executionOrder_);
    if (at == executionOrders_.end() || *at != c->executionOrder_)
        executionOrders_.insert(at, c->executionOrder_);
    if (batchDepth_ > 0)
        batchAwake_.emplace_back(c);
    else if (c->object_->ActiveInHierarchy())
        RunAwake(c);
}

void World::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    auto pending = std::exchange(batchAwake_, {});
    for (auto& ref : pending)
        if (Component* c = ref.Get())
            if (c->object_->ActiveInHierarchy() && !c->object_->destroyed_) RunAwake(c);
}

void World::Unregister(Component* c) {
    if (c->registryIndex_ < components_.size() && components_[c->registryIndex_] == c)
        components_[c->registryIndex_] = nullptr;
}

void World::RunAwake(Component* c) {
    if (c->awoken_) return;
    c->awoken_ = true;
    Guard(c, "Awake", [&] { c->Awake(); });
    if (c->enabled_ && c->object_->ActiveInHierarchy() && !c->object_->destroyed_)
        Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void World::RunStart(Component* c) {
    if (c->started_ || !c->IsActiveAndEnabled()) return;
    c->started_ = true;
    Guard(c, "Start", [&] { c->Start(); });
}

void World::ActivityChanged(Object* obj, bool nowActive) {
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (nowActive) {
            if (batchDepth_ > 0 && !c->awoken_ &&
                std::any_of(batchAwake_.begin(), batchAwake_.end(),
                            [&](const Ref<Component>& r) { return r == c; }))
                continue;  // woken when the batch closes
            if (!c->awoken_)
                RunAwake(c);
            else if (c->enabled_)
                Guard(c, "OnEnable", [&] { c->OnEnable(); });
        } else {
            if (c->awoken_ && c->enabled_) Guard(c, "OnDisable", [&] { c->OnDisable(); });
            scheduler_.StopRoutines(*c);
        }
    }
    for (System* s : orderedSystems_) s->ObjectActivityChanged(*obj);
}

void World::ReportFailure(const Component& c, const char* where, const char* what) {
    std::string line = "'";
    line += c.object_ ? c.object_->name : std::string("?");
    line.append("' ").append(c.TypeName()).append(".").append(where).append(" threw: ").append(what);
    LogError(line);
}

template <class F>
void World::EachInOrder(size_t n, F&& f) {
    // One pass per order in use (almost always one); picked by value, as a callback may add an order.
    bool first = true;
    int done = 0;
    for (;;) {
        auto next = first ? executionOrders_.begin()
                          : std::upper_bound(executionOrders_.begin(), executionOrders_.end(), done);
        if (next == executionOrders_.end()) return;
        const int order = *next;
        const bool only = executionOrders_.size() == 1;
        for (size_t i = 0; i < n; ++i) {
            Component* c = components_[i];
            if (c && (only || c->executionOrder_ == order)) f(c);
        }
        first = false;
        done = order;
    }
}

void World::RunFixedStep() {
    time_.inFixedStep = true;
    float frameDelta = time_.deltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    for (size_t i = 0; i < orderedSystems_.size(); ++i) orderedSystems_[i]->BeginFixedStep();
    size_t n = components_.size();
    EachInOrder(n, [&](Component* c) { RunStart(c); });
    EachInOrder(n, [&](Component* c) {
        if (c->started_ && c->IsActiveAndEnabled()) Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); });
    });
    for (System* s : std::vector<System*>(orderedSystems_)) s->FixedStep(time_.fixedDeltaTime);
    time_.fixedTime += time_.fixedDeltaTime;
    ++time_.stepCount;
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void World::Frame(float frameSeconds, bool draw) {
    ++time_.frameCount;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    float scaled = std::min(frameSeconds, time_.maximumDeltaTime) * std::max(time_.timeScale, 0.f);
    time_.deltaTime = scaled;
    time_.time += scaled;

    input_.Sample(time_.frameCount);

    // Physics steps: as many fixed steps as the scaled time allows.
    accumulator_ += scaled;
    const double step = time_.fixedDeltaTime;
    if (step > 0)
        while (accumulator_ + 1e-7 >= step) {
            accumulator_ -= step;
            RunFixedStep();
        }

    size_t n = components_.size();
    EachInOrder(n, [&](Component* c) { RunStart(c); });
    EachInOrder(n, [&](Component* c) {
        if (c->started_ && c->IsActiveAndEnabled()) Guard(c, "Update", [&] { c->Update(); });
    });
    EachInOrder(n, [&](Component* c) {
        if (c->started_ && c->IsActiveAndEnabled()) Guard(c, "LateUpdate", [&] { c->LateUpdate(); });
    });

    scheduler_.RunFrame(time_);
    for (System* s : std::vector<System*>(orderedSystems_)) s->Frame(scaled);
    for (System* s : std::vector<System*>(orderedSystems_)) s->Visibility();
    if (draw)
        for (System* s : std::vector<System*>(orderedSystems_)) s->Draw();
    scheduler_.RunEndOfFrame(time_);
    ProcessRemovals();

    for (auto& load : loads_) {
        if (load->isDone) continue;
        if (load->progress < 0.9f)
            load->progress = std::min(0.9f, load->progress + 0.3f);
        else if (load->allowSceneActivation)
            pendingScene_ = load->scene;
    }
    if (!pendingScene_.empty()) {
        std::string name = std::exchange(pendingScene_, {});
        auto it = scenes_.find(name);
        for (Object* r : std::vector<Object*>(roots_)) {
            bool keep =
                std::any_of(kept_.begin(), kept_.end(), [&](const Ref<Object>& k) { return k.Get() == r; });
            if (!keep) RemoveNow(r);
        }
        sceneName_ = name;
        for (auto& load : loads_)
            if (load->scene == name && load->progress >= 0.9f) {
                load->progress = 1;
                load->isDone = true;
            }
        loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](auto& l) { return l->isDone; }),
                     loads_.end());
        if (it != scenes_.end())
            it->second(*this);
        else
            LogError("no scene named '" + name + "'");
    }
}

void World::ProcessRemovals() {
    // OnDestroy may destroy more; keep going until nothing is pending.
    for (int guard = 0; guard < 64 && (!pendingObjects_.empty() || !pendingComponents_.empty()); ++guard) {
        auto comps = std::exchange(pendingComponents_, {});
        for (Component* c : comps) {
            // The component may have gone with its object already; check through the handle table.
            Ref<Component> ref;
            (void)ref;
            bool alive = false;
            for (size_t i = 0; i < components_.size(); ++i)
                if (components_[i] == c) {
                    alive = true;
                    break;
                }
            if (alive) RemoveComponentNow(c);
        }
        std::vector<Ref<Object>> objs;
        for (Object* o : pendingObjects_) objs.emplace_back(o);
        pendingObjects_.clear();
        for (auto& r : objs)
            if (Object* o = r.Get()) RemoveNow(o);
    }
    // Compact the component list.
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = i;
}

void World::ForgetPending(Component* c) {
    // Removed before the end of the frame: the queued removal must not reach whatever reuses the memory.
    if (c->destroyCalled_)
        pendingComponents_.erase(std::remove(pendingComponents_.begin(), pendingComponents_.end(), c),
                                 pendingComponents_.end());
}

void World::RemoveComponentNow(Component* c) {
    Object* obj = c->object_;
    ForgetPending(c);
    if (c->awoken_ && c->enabled_ && obj->ActiveInHierarchy()) Guard(c, "OnDisable", [&] { c->OnDisable(); });
    if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    for (System* s : orderedSystems_) s->ComponentRemoved(*c);
    scheduler_.CancelAll(*c);
    scheduler_.StopRoutines(*c);
    Unregister(c);
    auto& list = obj->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::RemoveNow(Object* obj) {
    Ref<Object> self(obj);
    for (Object* child : std::vector<Object*>(obj->children_))
        if (Ref<Object>(child)) RemoveNow(child);
    if (!self) return;
    if (obj->destroyed_)
        pendingObjects_.erase(std::remove(pendingObjects_.begin(), pendingObjects_.end(), obj),
                              pendingObjects_.end());
    obj->destroyed_ = true;
    for (auto& up : obj->components_) {
        Component* c = up.get();
        ForgetPending(c);
        if (c->awoken_ && c->enabled_ && obj->ActiveInHierarchy() && !tearingDown_)
            Guard(c, "OnDisable", [&] { c->OnDisable(); });
        if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
        for (System* s : orderedSystems_) s->ComponentRemoved(*c);
        scheduler_.CancelAll(*c);
        scheduler_.StopRoutines(*c);
        Unregister(c);
    }
    for (System* s : orderedSystems_) s->ObjectRemoved(*obj);
    // OnDestroy may have added children or components; remove those too.
    for (Object* child : std::vector<Object*>(obj->children_)) RemoveNow(child);
    auto& list = obj->parent_ ? obj->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), obj), list.end());
    --objectCount_;
    delete obj;
}

void World::RegisterScene(const std::string& name, SceneFactory factory) {
    scenes_[name] = std::move(factory);
}

void World::LoadScene(const std::string& name) {
    pendingScene_ = name;
}

std::shared_ptr<World::SceneLoad> World::LoadSceneAsync(const std::string& name, bool allowActivation) {
    auto load = std::make_shared<SceneLoad>();
    load->scene = name;
    load->allowSceneActivation = allowActivation;
    loads_.push_back(load);
    return load;
}

void World::KeepOnLoad(Object* root) {
    kept_.emplace_back(root);
}

}  // namespace engine
