#pragma once
// UI callbacks and pointer events.
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

namespace engine {

// A list of callbacks fired by a UI control (a click, a new value, a drag start).
// Two kinds: listeners (functions added at run time; a copy of the control does not carry them) and
// calls (a method by name on a component, kept by template copies and pointed into the copy).
// A call with no argument of its own receives the event's value when it is a bool, int, float or string.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;
    struct Call {
        Ref<Component> target;
        std::string method;
        MethodArg arg;
    };

    UiEvent() = default;
    UiEvent(const UiEvent& o) : calls_(o.calls_) {}
    UiEvent& operator=(const UiEvent& o) {
        calls_ = o.calls_;
        listeners_.clear();
        return *this;
    }

    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void AddCall(Component* target, std::string method, MethodArg arg = {}) {
        calls_.push_back({Ref<Component>(target), std::move(method), std::move(arg)});
    }
    void ClearCalls() { calls_.clear(); }
    size_t Count() const { return listeners_.size() + calls_.size(); }
    void RemapRefs(const CloneMap& map) {
        for (auto& c : calls_) c.target = map.Map(c.target);
    }

    // Fires every call and listener; one that throws is logged and the rest still run.
    void Invoke(Args... args) const {
        auto calls = calls_;
        for (const auto& c : calls) {
            Component* t = c.target.Get();
            if (!t) continue;
            MethodArg a = c.arg;
            if (std::holds_alternative<std::monostate>(a)) a = ToArg(args...);
            Guard(c.method.c_str(), [&] { t->Call(c.method, a); });
        }
        auto listeners = listeners_;
        for (const auto& fn : listeners)
            if (fn) Guard("listener", [&] { fn(args...); });
    }

  private:
    static MethodArg ToArg() { return {}; }
    template <class T, class... Rest>
    static MethodArg ToArg(const T& v, const Rest&...) {
        if constexpr (std::is_same_v<T, bool>)
            return v;
        else if constexpr (std::is_integral_v<T>)
            return int(v);
        else if constexpr (std::is_floating_point_v<T>)
            return float(v);
        else if constexpr (std::is_convertible_v<T, std::string>)
            return std::string(v);
        else
            return {};
    }
    template <class F>
    static void Guard(const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            LogError(std::string("ui: callback ") + what + " failed: " + e.what());
        } catch (...) {
            LogError(std::string("ui: callback ") + what + " failed");
        }
    }

    std::vector<Call> calls_;
    std::vector<Listener> listeners_;
};

// One pointer event as the UI sees it. Positions are screen pixels, origin top-left, y down.
struct PointerEvent {
    Vec2 position{0};
    Vec2 pressPosition{0};
    Vec2 delta{0};        // movement since the previous frame
    Ref<Object> pressed;  // the object the press went to
};

// Implemented by components that take pointer input. Presses and clicks go to the nearest handler
// at or above the hit object that wants presses; drags go to the nearest one that wants drags.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual bool WantsPress() const { return false; }
    virtual bool WantsDrag() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // Released over the same handler that took the press, with no drag that went elsewhere.
    virtual void OnPointerClick(const PointerEvent&) {}
    // The pointer entered or left this handler's area while a press of it is held.
    virtual void OnPressInside(bool /*inside*/) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

}  // namespace engine
