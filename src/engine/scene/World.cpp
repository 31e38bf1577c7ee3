/*
 * Owns the object tree and drives it frame by frame: fixed steps, component updates, scheduler,
 * systems, drawing, removals and finally any scene switch. Components enter through Register,
 * which puts them in the loop lists their phases ask for and wakes them, or queues them while a
 * batch is open. Destroy only marks and queues; ProcessRemovals later runs the callbacks through
 * RemoveNow and RemoveComponentNow. Removed objects are retired first and freed by FreeRetired
 * once the outermost removal ends, so raw pointers held during nested callbacks stay readable.
 * Loop lists get null holes instead of shrinking during a pass, and are compacted after the
 * removals.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
World* gCurrent = nullptr;
// Goes into the upper 32 bits of the starting version: the first world counts from 4294967296, the
// second from 8589934592.
uint64_t gWorlds = 0;
}  // namespace

// Each world counts from a base of its own, so no two worlds ever show the same hierarchy version.
World::World() : hierarchyVersion_(++gWorlds << 32) {
    gCurrent = this;
}

// The raised depth keeps every removed object's memory until all roots are done, since an
// OnDestroy may still look at another tree. Systems are cleared last because they are told of each
// removal. OnDisable is skipped during teardown, OnDestroy is not.
World::~World() {
    tearingDown_ = true;
    ++removalDepth_;
    for (Object* r : std::vector<Object*>(roots_)) RemoveNow(r);
    --removalDepth_;
    FreeRetired();
    systems_.clear();
    // Another world may have become current since; that one is left in place.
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
    ++hierarchyVersion_;
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
        // Inherited at creation, so a component added under an inactive parent does not wake yet.
        obj->activeInHierarchy_ = parent->ActiveInHierarchy();
    } else {
        roots_.push_back(obj);
    }
    return obj;
}

void World::Destroy(Object* obj) {
    if (!obj || obj->destroyed_) return;
    ++hierarchyVersion_;
    // Mark the subtree: it stops receiving calls but stays findable until the frame ends.
    markStack_.assign(1, obj);
    while (!markStack_.empty()) {
        Object* o = markStack_.back();
        markStack_.pop_back();
        o->destroyed_ = true;
        markStack_.insert(markStack_.end(), o->children_.begin(), o->children_.end());
    }
    // Only the top of the subtree is queued, as RemoveNow takes the descendants along. A later
    // Destroy on one of them returns early because it is already marked.
    pendingObjects_.emplace_back(obj);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyCalled_) return;
    c->destroyCalled_ = true;
    pendingComponents_.emplace_back(c);
}

// Runs the callbacks before returning. The memory is freed then too, unless the call comes from
// inside another removal, which frees it when it ends.
void World::DestroyImmediate(Object* obj) {
    if (!obj) return;
    RemoveNow(obj);
}

Object* World::Find(const std::string& path) const {
    // For "A/B/C" the head is "A" and the matching root searches for "B/C". Without a slash the
    // head is the whole path. The first root with that name decides the result.
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Object* r : roots_)
        if (r->name == head) return slash == std::string::npos ? r : r->Find(path.substr(slash + 1));
    return nullptr;
}

Object* World::FindWithTag(const std::string& tag) const {
    // Roots and children are pushed in reverse, so the stack pops them in sibling order, parents
    // before children. The first match is thus the topmost in the tree.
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
    if (systemsIterating_ > 0)
        systemsUnsorted_ = true;  // a pass over the list is running: sort when it ends
    else
        SortSystems();
}

void World::SortSystems() {
    systemsUnsorted_ = false;
    // The stable sort keeps systems of equal Order in the sequence they were added.
    std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(),
                     [](System* a, System* b) { return a->Order() < b->Order(); });
}

// Lists the component, tells the systems, then wakes it; systems therefore know of it before its
// Awake runs.
void World::Register(Component* c) {
    if (c->object_->retired_) return;  // added to an object already removed: it never runs
    c->phases_ = c->LoopPhases();
    // Only what the loop calls is in its lists; the others are never visited. Every listed component
    // waits for its Start (which also opens its updates); each update list holds the types that have it.
    const bool listed[kLoopLists] = {
        (c->phases_ & Component::kLoopCalls) != 0, (c->phases_ & Component::kUpdatePhase) != 0,
        (c->phases_ & Component::kLateUpdatePhase) != 0, (c->phases_ & Component::kFixedUpdatePhase) != 0};
    for (size_t l = 0; l < kLoopLists; ++l)
        if (listed[l]) {
            // Remembering the slot lets Unlist clear the entry without a search.
            c->loopIndex_[l] = uint32_t(loop_[l].size());
            loop_[l].push_back(c);
        }
    if (c->phases_ & Component::kVisibilityCalls) {
        c->hearsCounted_ = true;
        ++c->object_->visibilityHearers_;
    }
    EachSystem([&](System& s) { s.ComponentAdded(*c); });
    c->executionOrder_ = c->ExecutionOrder();
    // The orders stay sorted and unique, as EachInOrder's search needs. With {-10, 0, 5}, adding 0
    // changes nothing and adding 3 inserts it before 5.
    auto at = std::lower_bound(executionOrders_.begin(), executionOrders_.end(), c->executionOrder_);
    if (at == executionOrders_.end() || *at != c->executionOrder_)
        executionOrders_.insert(at, c->executionOrder_);
    if (batchDepth_ > 0) {
        // The flag makes ActivityChanged pass over this component, so activating its object during
        // the batch does not wake it early.
        c->awakeQueued_ = true;
        batchAwake_.emplace_back(c);
    } else if (c->object_->ActiveInHierarchy()) {
        RunAwake(c);
    }
}

// Batches nest, and only the outermost close wakes anything. CloneTree inside Instantiate goes
// from depth 2 to 1 without effect, then Instantiate's own call reaches 0.
void World::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Taken out first because an Awake may open a batch of its own, which then fills a fresh list.
    auto pending = std::exchange(batchAwake_, {});
    // All flags are cleared before any Awake runs. An Awake may activate another object from this
    // batch, and ActivityChanged must then be free to wake it; RunAwake ignores the second
    // attempt.
    for (auto& ref : pending)
        if (Component* c = ref.Get()) c->awakeQueued_ = false;
    for (auto& ref : pending)
        if (Component* c = ref.Get())
            if (c->object_->ActiveInHierarchy() && !c->object_->destroyed_) RunAwake(c);
}

void World::Unregister(Component* c) {
    for (size_t l = 0; l < kLoopLists; ++l) Unlist(c, l);
    if (c->hearsCounted_) {
        c->hearsCounted_ = false;
        --c->object_->visibilityHearers_;
    }
}

// Leaves a null instead of erasing, since a pass may be walking this list by index. The checks on
// bounds and identity make the call do nothing to the list when the component is not in it.
void World::Unlist(Component* c, size_t list) {
    const uint32_t i = c->loopIndex_[list];
    if (i < loop_[list].size() && loop_[list][i] == c) {
        loop_[list][i] = nullptr;
        ++loopHoles_[list];
    }
    c->loopIndex_[list] = Component::kUnlisted;
}

void World::RunAwake(Component* c) {
    if (c->awoken_) return;
    // Set before the call, so an Awake that leads back here cannot run twice.
    c->awoken_ = true;
    Guard(c, "Awake", [&] { c->Awake(); });
    // Checked after Awake, which may itself have disabled the component or deactivated or
    // destroyed its object.
    if (c->enabled_ && c->object_->ActiveInHierarchy() && !c->object_->destroyed_)
        Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void World::RunStart(Component* c) {
    // A component that is inactive or disabled stays in the start list and is tried again on each
    // later pass.
    if (c->started_ || !c->IsActiveAndEnabled()) return;
    c->started_ = true;
    Unlist(c, kToStart);  // a type with only a Start is in no other list: the loop has nothing more for it
    Guard(c, "Start", [&] { c->Start(); });
}

void World::ActivityChanged(Object* obj, bool nowActive) {
    // Indexed, with the size read each time, because a callback may add components to this object
    // and move the array.
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (nowActive) {
            if (c->awakeQueued_) continue;  // woken when the batch closes
            if (!c->awoken_)
                RunAwake(c);
            else if (c->enabled_)
                Guard(c, "OnEnable", [&] { c->OnEnable(); });
        } else {
            // OnDisable goes only to components that woke and are enabled, but routines are
            // stopped for all of them.
            if (c->awoken_ && c->enabled_) Guard(c, "OnDisable", [&] { c->OnDisable(); });
            scheduler_.StopRoutines(*c);
        }
    }
    EachSystem([&](System& s) { s.ObjectActivityChanged(*obj); });
}

// Produces a line such as `'Door' Mover.Update threw: bad index`, with `?` as the name when the
// component has no object.
void World::ReportFailure(const Component& c, const char* where, const char* what) {
    std::string line = "'";
    line += c.object_ ? c.object_->name : std::string("?");
    line.append("' ").append(c.TypeName()).append(".").append(where).append(" threw: ").append(what);
    LogError(line);
}

// Visits the first `n` entries once per execution order, lowest first. With orders {-5, 0, 10}
// there are three passes. If a callback in the 0 pass adds order 3, it comes next; an added -7 is
// already behind and waits for the next call.
template <class F>
void World::EachInOrder(const std::vector<Component*>& list, size_t n, F&& f) {
    // One pass per order in use (almost always one); picked by value, as a callback may add an order.
    bool first = true;
    int done = 0;
    for (;;) {
        auto next = first ? executionOrders_.begin()
                          : std::upper_bound(executionOrders_.begin(), executionOrders_.end(), done);
        if (next == executionOrders_.end()) return;
        const int order = *next;
        const bool only = executionOrders_.size() == 1;
        // Fixing `n` up front keeps entries appended by callbacks out of this call, and indexing
        // survives the vector growing.
        for (size_t i = 0; i < n; ++i) {
            Component* c = list[i];
            if (c && (only || c->executionOrder_ == order)) f(c);
        }
        first = false;
        done = order;
    }
}

void World::RunFixedStep() {
    time_.inFixedStep = true;
    float frameDelta = time_.deltaTime;
    // Component code reading deltaTime inside a step gets the fixed length; the frame's value is
    // put back at the end.
    time_.deltaTime = time_.fixedDeltaTime;
    EachSystem([](System& s) { s.BeginFixedStep(); });
    // What joins the lists during these passes waits for the next ones.
    const size_t toStart = loop_[kToStart].size(), toFixed = loop_[kToFixedUpdate].size();
    EachInOrder(loop_[kToStart], toStart, [&](Component* c) { RunStart(c); });
    EachInOrder(loop_[kToFixedUpdate], toFixed, [&](Component* c) {
        if (c->started_ && c->IsActiveAndEnabled()) Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); });
    });
    EachSystem([&](System& s) { s.FixedStep(time_.fixedDeltaTime); });
    // Advanced after the step, so FixedUpdate and FixedStep see the time at which the step begins.
    time_.fixedTime += time_.fixedDeltaTime;
    ++time_.stepCount;
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void World::Frame(float frameSeconds, bool draw) {
    ++time_.frameCount;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    // The frame is capped before scaling. With a maximum of 0.1 and a timeScale of 2, a 0.5 second
    // frame advances by 0.2. A negative scale counts as zero.
    float scaled = std::min(frameSeconds, time_.maximumDeltaTime) * std::max(time_.timeScale, 0.f);
    time_.deltaTime = scaled;
    time_.time += scaled;

    // Sampled ahead of the fixed steps, so FixedUpdate and Update work from the same frame's
    // input.
    input_.Sample(time_.frameCount);

    // Physics steps: as many fixed steps as the scaled time allows.
    accumulator_ += scaled;
    const double step = time_.fixedDeltaTime;
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the next
    // frame. The small tolerance accepts a remainder that rounding left just short of a step. A
    // step of zero or less would loop forever, hence the test.
    if (step > 0)
        while (accumulator_ + 1e-7 >= step) {
            accumulator_ -= step;
            RunFixedStep();
        }

    // Counted after the fixed steps, so what those added can start and update this frame.
    // Components added from here on wait for the next one.
    const size_t toStart = loop_[kToStart].size(), toUpdate = loop_[kToUpdate].size(),
                 toLate = loop_[kToLateUpdate].size();
    EachInOrder(loop_[kToStart], toStart, [&](Component* c) { RunStart(c); });
    EachInOrder(loop_[kToUpdate], toUpdate, [&](Component* c) {
        if (c->started_ && c->IsActiveAndEnabled()) Guard(c, "Update", [&] { c->Update(); });
    });
    EachInOrder(loop_[kToLateUpdate], toLate, [&](Component* c) {
        if (c->started_ && c->IsActiveAndEnabled()) Guard(c, "LateUpdate", [&] { c->LateUpdate(); });
    });

    scheduler_.RunFrame(time_);
    EachSystem([&](System& s) { s.Frame(scaled); });
    EachSystem([](System& s) { s.Visibility(); });
    if (draw) EachSystem([](System& s) { s.Draw(); });
    scheduler_.RunEndOfFrame(time_);
    ProcessRemovals();

    for (auto& load : loads_) {
        if (load->isDone) continue;
        // Progress rises by 0.3 a frame and stops at 0.9. Starting from 0, that takes three
        // frames, and the fourth can request the switch. It holds at 0.9 for as long as activation
        // is not allowed.
        if (load->progress < 0.9f)
            load->progress = std::min(0.9f, load->progress + 0.3f);
        else if (load->allowSceneActivation)
            pendingScene_ = load->scene;
    }
    if (!pendingScene_.empty()) {
        // Cleared before anything runs, so a LoadScene call from an OnDestroy or from the new
        // scene's factory is kept for the next frame.
        std::string name = std::exchange(pendingScene_, {});
        auto it = scenes_.find(name);
        ++removalDepth_;
        for (Object* r : std::vector<Object*>(roots_)) {
            // Only roots are compared, so a kept object that sits under another one goes with its
            // root. Handles of objects already gone match nothing.
            bool keep =
                std::any_of(kept_.begin(), kept_.end(), [&](const Ref<Object>& k) { return k.Get() == r; });
            if (!keep) RemoveNow(r);
        }
        --removalDepth_;
        // Old roots are unlinked and freed before the factory runs, so it starts with only the
        // kept ones in the tree.
        FreeRetired();
        sceneName_ = name;
        // Completes each load of this scene that was waiting at 0.9, also when a plain LoadScene
        // caused the switch.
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

// Each round takes the queues out whole, so requests made by callbacks fall into the next round.
// After 64 rounds the rest waits for the next frame, which stops callbacks that keep destroying
// new objects from hanging the loop.
void World::ProcessRemovals() {
    ++removalDepth_;
    // OnDestroy may destroy more; keep going until nothing is pending.
    for (int guard = 0; guard < 64 && (!pendingObjects_.empty() || !pendingComponents_.empty()); ++guard) {
        // A component that went with its object reads as empty here.
        auto comps = std::exchange(pendingComponents_, {});
        for (auto& ref : comps)
            if (Component* c = ref.Get()) RemoveComponentNow(c);
        auto objs = std::exchange(pendingObjects_, {});
        for (auto& ref : objs)
            if (Object* o = ref.Get()) RemoveNow(o);
    }
    --removalDepth_;
    FreeRetired();
    // Compact the loop's lists.
    for (size_t l = 0; l < kLoopLists; ++l) {
        if (loopHoles_[l] == 0) continue;
        auto& list = loop_[l];
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        // Slots shift when holes go: in [A, null, C] the last index changes from 2 to 1. A stale
        // index would make Unlist miss its entry and leave a dangling pointer in the list.
        for (size_t i = 0; i < list.size(); ++i) list[i]->loopIndex_[l] = uint32_t(i);
        loopHoles_[l] = 0;
    }
}

// Callbacks, systems and scheduler all see the component intact; the erase at the end destroys it,
// so `c` must not be used afterwards.
void World::RemoveComponentNow(Component* c) {
    Object* obj = c->object_;
    ++hierarchyVersion_;
    if (c->awoken_ && c->enabled_ && obj->ActiveInHierarchy()) Guard(c, "OnDisable", [&] { c->OnDisable(); });
    if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    EachSystem([&](System& s) { s.ComponentRemoved(*c); });
    scheduler_.CancelAll(*c);
    scheduler_.StopRoutines(*c);
    Unregister(c);
    auto& list = obj->components_;
    // Searched for only now, because the callbacks may have added components and shifted
    // positions.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::RemoveNow(Object* obj) {
    if (obj->retired_) return;
    ++removalDepth_;
    // An OnDestroy in a child may remove this very object. The handle then reads empty and the
    // rest is skipped, while the raised depth keeps `obj` itself readable.
    Ref<Object> self(obj);
    // Children first. Removed objects keep their memory until the outermost removal ends, so the
    // pointers in these copies stay readable; a handle tells which are still live.
    if (!obj->children_.empty())
        for (Object* child : std::vector<Object*>(obj->children_))
            if (Ref<Object>(child)) RemoveNow(child);
    if (self) {
        obj->destroyed_ = true;
        // Components that an OnDestroy adds are reached too, since the size is read on each turn.
        // Ones that never woke get no callbacks, but systems still hear of their removal.
        for (size_t i = 0; i < obj->components_.size(); ++i) {
            Component* c = obj->components_[i].get();
            if (c->awoken_ && c->enabled_ && obj->ActiveInHierarchy() && !tearingDown_)
                Guard(c, "OnDisable", [&] { c->OnDisable(); });
            if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
            EachSystem([&](System& s) { s.ComponentRemoved(*c); });
            scheduler_.CancelAll(*c);
            scheduler_.StopRoutines(*c);
            Unregister(c);
        }
        EachSystem([&](System& s) { s.ObjectRemoved(*obj); });
        // OnDestroy may have added children; remove those too.
        if (!obj->children_.empty())
            for (Object* child : std::vector<Object*>(obj->children_))
                if (Ref<Object>(child)) RemoveNow(child);
        Retire(obj);
    }
    --removalDepth_;
    FreeRetired();
}

void World::Retire(Object* obj) {
    obj->retired_ = true;
    ++hierarchyVersion_;
    // Released before the components are destroyed, so a handle to this object already reads empty
    // in their destructors.
    obj->ReleaseHandle();
    obj->components_.clear();  // the components go now, and their handles with them
    --objectCount_;
    retired_.push_back(obj);
}

void World::FreeRetired() {
    if (removalDepth_ > 0 || retired_.empty()) return;
    // An object put under one already removed (from an OnDestroy) goes with it.
    ++removalDepth_;
    // RemoveNow appends to `retired_` while this runs, so both loops use indexes and re-read the
    // sizes. The raised depth stops those calls from freeing anything midway.
    for (size_t i = 0; i < retired_.size(); ++i)
        for (size_t k = 0; k < retired_[i]->children_.size(); ++k)
            if (!retired_[i]->children_[k]->retired_) RemoveNow(retired_[i]->children_[k]);
    --removalDepth_;
    // Unlink: one pass over each child list that lost members.
    bool fromRoots = false;
    std::vector<Object*> parents;
    for (Object* o : retired_) {
        Object* p = o->parent_;
        if (!p)
            fromRoots = true;
        else if (!p->retired_ && !p->unlinkQueued_) {
            // Queues each parent once: removing 100 siblings costs a single pass over their
            // parent's list. Parents that are retired themselves are skipped, as they are deleted
            // below.
            p->unlinkQueued_ = true;
            parents.push_back(p);
        }
    }
    auto gone = [](const Object* o) { return o->retired_; };
    if (fromRoots) roots_.erase(std::remove_if(roots_.begin(), roots_.end(), gone), roots_.end());
    for (Object* p : parents) {
        p->unlinkQueued_ = false;
        p->children_.erase(std::remove_if(p->children_.begin(), p->children_.end(), gone),
                           p->children_.end());
    }
    // Emptied before the deletes, so the member list holds no pointer to freed memory.
    auto doomed = std::exchange(retired_, {});
    for (Object* o : doomed) delete o;
}

void World::RegisterScene(const std::string& name, SceneFactory factory) {
    scenes_[name] = std::move(factory);
}

// Only records the name; the switch happens at the end of Frame, after removals. A later call
// before then replaces it.
void World::LoadScene(const std::string& name) {
    pendingScene_ = name;
}

// The caller shares the returned object with the world, so it can watch progress and allow
// activation later.
std::shared_ptr<World::SceneLoad> World::LoadSceneAsync(const std::string& name, bool allowActivation) {
    auto load = std::make_shared<SceneLoad>();
    load->scene = name;
    load->allowSceneActivation = allowActivation;
    loads_.push_back(load);
    return load;
}

// Holds a handle, not ownership: a kept root can still be destroyed in the usual way.
void World::KeepOnLoad(Object* root) {
    kept_.emplace_back(root);
}

}  // namespace engine
