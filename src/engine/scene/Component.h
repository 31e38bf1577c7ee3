#pragma once
// Components: behaviour attached to a scene object, called by the frame loop.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/scene/Contact.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"

namespace engine {

class World;
class FieldList;
struct Time;

// Argument of a method called by name (animation events, UI calls, ad callbacks).
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

class Component : public Handled {
  public:
    Component() = default;
    // Copies field values and bindings; the copy belongs to no object until attached.
    Component(const Component& o) : Handled(o), enabled_(o.enabled_), methods_(o.methods_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // --- lifecycle, called by the frame loop; override what you need ---
    virtual void Awake() {}        // once, when created on an active object (or on its first activation)
    virtual void Start() {}        // once, before the first Update/FixedUpdate
    virtual void Update() {}       // every frame
    virtual void LateUpdate() {}   // every frame, after all Update calls
    virtual void FixedUpdate() {}  // every physics step, before the physics engine steps
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnCollisionEnter(const Contact&) {}
    virtual void OnCollisionExit(const Contact&) {}
    virtual void OnTriggerEnter(const Contact&) {}
    virtual void OnTriggerExit(const Contact&) {}

    // Type name for logs and data files: the class name (without namespaces) unless a type gives its own.
    virtual const char* TypeName() const;
    // The loop calls a type makes use of (LoopPhase bits); the loop passes over a component that has
    // none. All of them unless a type says otherwise (ComponentOf works it out; others return
    // PhasesOf<TheirType>()). kVisibilityCalls: the type hears OnBecameVisible/OnBecameInvisible, so
    // the visibility pass tests the renderers of its object.
    enum LoopPhase : uint8_t {
        kStartPhase = 1,
        kUpdatePhase = 2,
        kLateUpdatePhase = 4,
        kFixedUpdatePhase = 8,
        kVisibilityCalls = 16
    };
    static constexpr uint8_t kLoopCalls = 15;
    static constexpr uint8_t kAllPhases = 31;
    virtual uint8_t LoopPhases() const { return kAllPhases; }
    // Whether this component hears OnBecameVisible/OnBecameInvisible (once attached).
    bool HearsVisibilityCalls() const { return (phases_ & kVisibilityCalls) != 0; }
    // Execution order of this type: Start, FixedUpdate, Update and LateUpdate run lower orders first
    // (0 by default; a spline follower 100, after the scripts that steer it); equal orders run in
    // creation order. Read once, when the component is attached.
    virtual int ExecutionOrder() const { return 0; }

    Object& GetObject() const { return *object_; }
    Object* operator->() const { return object_; }
    World& GetWorld() const;
    const Time& GetTime() const;
    const std::string& Name() const { return object_->name; }

    // Enabled decides the updates: only enabled components get Start, Update, LateUpdate and FixedUpdate.
    // Events reach every component of an active object, enabled or not: contacts, triggers and the
    // visibility calls, so a component switched off until it is first seen still learns what it touched.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const {
        return enabled_ && object_->ActiveInHierarchy() && !object_->IsDestroyed();
    }

    // --- methods by name (delayed calls, animation events, callbacks) ---
    // Bind in the constructor: Bind("CheckResult", &Gate::CheckResult). Bindings hold no `this`,
    // so copies made from templates call their own instance. A method takes nothing or one bool, int,
    // float, enum or string (or a MethodArg, for any). Arguments convert where nothing is lost
    // (bool -> int, int -> float, int -> enum); a call without one passes the type's zero; a call with
    // an argument of another kind is logged and not made.
    template <class T>
    void Bind(const std::string& method, void (T::*fn)()) {
        BindRaw(method, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class T, class A>
    void Bind(const std::string& method, void (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        BindRaw(method, [fn, method](Component& c, const MethodArg& a) {
            if constexpr (std::is_same_v<V, MethodArg>) {
                (static_cast<T&>(c).*fn)(a);
            } else {
                V v{};
                if (ArgAs(a, v))
                    (static_cast<T&>(c).*fn)(v);
                else
                    c.WrongArg(method, a, ArgKind<V>());
            }
        });
    }
    using MethodFn = std::function<void(Component&, const MethodArg&)>;
    void BindRaw(const std::string& method, MethodFn fn);
    bool HasMethod(const std::string& method) const;
    // Calls the named method; false (and a log line) when there is none.
    bool Call(const std::string& method, const MethodArg& arg = {});
    // "'Ball' (Exploder)": this component in log lines.
    std::string Describe() const;

    // --- delayed calls by name (game time), owned by this component ---
    void Invoke(const std::string& method, double delay);
    void InvokeRepeating(const std::string& method, double delay, double rate);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;

    // --- routines, owned by this component; stopped when it is destroyed or its object deactivated ---
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Scene-data copies (templates): a copy of this component with the same field values.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // The fields data files set (Fields.h); copies point the reference fields it names into the copy.
    // Null for a type that describes none.
    virtual const FieldList* Fields() const { return nullptr; }
    // After a tree is copied: point references the description does not name into the copy.
    virtual void RemapRefs(const class CloneMap&) {}

  protected:
    // LoopPhases() for a type T: the loop calls T overrides (one it cannot see, being private, counts as
    // overridden). A type derived from T may override more, so it gets them all.
    template <class T>
    uint8_t PhasesOf() const {
        constexpr uint8_t phases = PhasesOverridden<T>();  // worked out where T is complete
        return typeid(*this) == typeid(T) ? phases : kAllPhases;
    }

  private:
    template <class M>
    static constexpr bool Inherited = std::is_same_v<M, void (Component::*)()>;
    template <class T>
    static constexpr uint8_t PhasesOverridden() {
        uint8_t m = 0;
        if constexpr (!requires { requires Inherited<decltype(&T::Start)>; }) m |= kStartPhase;
        if constexpr (!requires { requires Inherited<decltype(&T::Update)>; }) m |= kUpdatePhase;
        if constexpr (!requires { requires Inherited<decltype(&T::LateUpdate)>; }) m |= kLateUpdatePhase;
        if constexpr (!requires { requires Inherited<decltype(&T::FixedUpdate)>; }) m |= kFixedUpdatePhase;
        if constexpr (
            !requires { requires Inherited<decltype(&T::OnBecameVisible)>; } ||
            !requires { requires Inherited<decltype(&T::OnBecameInvisible)>; })
            m |= kVisibilityCalls;
        return m;
    }
    template <class V>
    static bool ArgAs(const MethodArg& a, V& out) {
        if (std::holds_alternative<std::monostate>(a)) return true;
        if constexpr (std::is_same_v<V, bool>) {
            if (const bool* b = std::get_if<bool>(&a)) {
                out = *b;
                return true;
            }
        } else if constexpr (std::is_same_v<V, int> || std::is_enum_v<V>) {
            if (const int* i = std::get_if<int>(&a)) {
                out = V(*i);
                return true;
            }
            if constexpr (std::is_same_v<V, int>)
                if (const bool* b = std::get_if<bool>(&a)) {
                    out = *b ? 1 : 0;
                    return true;
                }
        } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
            if (const float* f = std::get_if<float>(&a)) {
                out = V(*f);
                return true;
            }
            if (const int* i = std::get_if<int>(&a)) {
                out = V(*i);
                return true;
            }
        } else if constexpr (std::is_same_v<V, std::string>) {
            if (const std::string* s = std::get_if<std::string>(&a)) {
                out = *s;
                return true;
            }
        } else {
            static_assert(sizeof(V) == 0, "methods by name take bool, int, float, an enum or a string");
        }
        return false;
    }
    template <class V>
    static const char* ArgKind() {
        if constexpr (std::is_same_v<V, bool>) return "true or false";
        if constexpr (std::is_enum_v<V>) return "an enum value";
        if constexpr (std::is_same_v<V, int>) return "a whole number";
        if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) return "a number";
        return "a string";
    }
    void WrongArg(const std::string& method, const MethodArg& arg, const char* wanted) const;

    friend class Object;
    friend class World;
    friend class Scheduler;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyCalled_ = false;
    bool awakeQueued_ = false;   // waits for Awake until the open batch closes
    bool hearsCounted_ = false;  // counted in its object's visibility hearers
    uint32_t loopIndex_[4] = {kUnlisted, kUnlisted, kUnlisted,
                              kUnlisted};  // slot in each of the loop's lists
    static constexpr uint32_t kUnlisted = UINT32_MAX;
    int executionOrder_ = 0;
    uint8_t phases_ = kAllPhases;  // LoopPhases(), read once when attached
    uint32_t invokeEpoch_ = 0;     // bumped by CancelInvoke(): older delayed calls are stale
    uint32_t routineEpoch_ = 0;    // bumped when its routines stop: older routines are stale
    struct Method {
        std::string name;
        MethodFn fn;
    };
    std::vector<Method> methods_;
};

// Helper base that gives a component a type name and a copy for templates:
//     class Ball : public ComponentOf<Ball> { ... };
template <class Derived>
class ComponentOf : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    uint8_t LoopPhases() const override { return PhasesOf<Derived>(); }
};

}  // namespace engine
