#pragma once
// The world: every scene object, the clock, the random generator, input, the scheduler and the
// engine systems, and the frame loop that drives them in a fixed order:
//   input sampled -> physics steps (FixedUpdate, systems' FixedStep: tweens on the step, Bullet,
//   contacts) -> Start/Update -> LateUpdate -> delayed calls and routines -> systems' Frame (tweens,
//   animators, particles) -> visibility -> draw -> end-of-frame routines -> removals.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/System.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace engine {

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the running game uses; the most recently created one unless set.
    static World* Current();
    static void SetCurrent(World* w);

    // --- objects ---
    Object* CreateObject(const std::string& name, Object* parent = nullptr);
    // Removed at the end of the frame, with its children; until then still found by name.
    void Destroy(Object* obj);
    void Destroy(Component* c);
    // Removed now (use sparingly: never from inside a physics callback). Each call is a removal of its
    // own; many objects at once cost least through Destroy, which removes them together.
    void DestroyImmediate(Object* obj);
    const std::vector<Object*>& Roots() const { return roots_; }
    // First root object with this name (or a path "Root/Child").
    Object* Find(const std::string& path) const;
    Object* FindWithTag(const std::string& tag) const;
    std::vector<Object*> FindAllWithTag(const std::string& tag) const;
    template <class T>
    T* FindComponent() const {
        for (Object* r : roots_)
            if (auto* t = r->GetComponentInChildren<T>(true)) return t;
        return nullptr;
    }
    size_t ObjectCount() const { return objectCount_; }
    // Bumped whenever an object is made, removed or marked for removal, moved in the tree, activated
    // or deactivated, or gains or loses a component: a walk of the tree that found the same version
    // would find the same objects in the same order. No two worlds share a version.
    uint64_t HierarchyVersion() const { return hierarchyVersion_; }

    // --- frame loop ---
    // Runs one frame of `frameSeconds` real time (headless passes 1/60).
    void Frame(float frameSeconds, bool draw = false);
    // Requests the loop to end after this frame (the app quits cleanly).
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // Called when the app quits cleanly, before the world is torn down (saving on exit).
    std::vector<std::function<void()>> onQuit;

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Random& GetRandom() { return random_; }
    Input& GetInput() { return input_; }
    Scheduler& GetScheduler() { return scheduler_; }

    // --- systems: created on first use, one per type ---
    template <class T>
    T& Sys() {
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto sys = std::make_unique<T>();
        T& ref = *sys;
        AddSystem(std::type_index(typeid(T)), std::move(sys));
        return ref;
    }
    template <class T>
    T* FindSys() const {
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // --- scenes: named factories that fill the world ---
    using SceneFactory = std::function<void(World&)>;
    void RegisterScene(const std::string& name, SceneFactory factory);
    // At the end of this frame: every object not kept is destroyed, then the scene's factory runs.
    void LoadScene(const std::string& name);
    const std::string& SceneName() const { return sceneName_; }
    // Background load with activation held back: progress rises to 0.9 and holds there until
    // `allowSceneActivation` is set; the switch then happens at the end of that frame and `isDone` is set.
    struct SceneLoad {
        std::string scene;
        float progress = 0;
        bool allowSceneActivation = true;
        bool isDone = false;
    };
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name, bool allowActivation = true);
    // Objects marked so survive scene loads.
    void KeepOnLoad(Object* root);

    // While a batch is open, new components wait for Awake until the batch closes, so a tree built
    // in several calls (templates, copies) is complete, with its references set, before any Awake runs.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    // Logs an exception thrown by a component with its object's name; the loop goes on.
    void ReportFailure(const Component& c, const char* where, const char* what);

  private:
    friend class Object;
    friend class Component;
    void AddSystem(std::type_index type, std::unique_ptr<System> sys);
    void Register(Component* c);
    void Unregister(Component* c);
    void ActivityChanged(Object* obj, bool nowActive);
    void RunAwake(Component* c);
    void RunStart(Component* c);
    void RunFixedStep();
    void ProcessRemovals();
    void RemoveNow(Object* obj);
    void Retire(Object* obj);
    void FreeRetired();
    void RemoveComponentNow(Component* c);
    void SortSystems();
    template <class F>
    void EachSystem(F&& f);
    template <class F>
    void Guard(Component* c, const char* where, F&& f);
    // Calls f for the first n components of `list`, by execution order, then creation order.
    template <class F>
    void EachInOrder(const std::vector<Component*>& list, size_t n, F&& f);

    std::vector<Object*> roots_;
    size_t objectCount_ = 0;
    uint64_t hierarchyVersion_ = 0;
    // The loop's lists, each in creation order (null slots are compacted after removals): the
    // components not started yet, and those whose type has an Update, a LateUpdate or a FixedUpdate.
    enum LoopList : size_t { kToStart, kToUpdate, kToLateUpdate, kToFixedUpdate, kLoopLists };
    std::vector<Component*> loop_[kLoopLists];
    size_t loopHoles_[kLoopLists] = {};  // null slots in each list
    void Unlist(Component* c, size_t list);
    std::vector<int> executionOrders_{0};  // the distinct orders of the registered types, ascending
    std::vector<Ref<Object>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    // Objects removed but not yet freed: unlinked from their parents and deleted together once the
    // outermost removal ends, so removing many siblings costs one pass over each child list.
    std::vector<Object*> retired_;
    int removalDepth_ = 0;
    std::vector<Object*> markStack_;
    std::map<std::type_index, std::unique_ptr<System>> systems_;
    std::vector<System*> orderedSystems_;
    int systemsIterating_ = 0;  // a system added meanwhile is sorted in when the outermost pass ends
    bool systemsUnsorted_ = false;
    Time time_;
    Random random_;
    Input input_;
    Scheduler scheduler_;
    double accumulator_ = 0;
    bool quitRequested_ = false;
    std::map<std::string, SceneFactory> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    std::vector<Ref<Object>> kept_;
    bool tearingDown_ = false;
    int batchDepth_ = 0;
    std::vector<Ref<Component>> batchAwake_;
};

}  // namespace engine

namespace engine {

// Calls f on each system in order. Systems added meanwhile join the list after this pass.
template <class F>
void World::EachSystem(F&& f) {
    struct Pass {
        World& w;
        explicit Pass(World& world) : w(world) { ++w.systemsIterating_; }
        ~Pass() {
            if (--w.systemsIterating_ == 0 && w.systemsUnsorted_) w.SortSystems();
        }
    } pass(*this);
    const size_t n = orderedSystems_.size();
    for (size_t i = 0; i < n; ++i) f(*orderedSystems_[i]);
}

template <class F>
void World::Guard(Component* c, const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportFailure(*c, where, e.what());
    } catch (...) {
        ReportFailure(*c, where, "unknown exception");
    }
}

}  // namespace engine
