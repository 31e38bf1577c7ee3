/*
 * Gives a component its name for logs, its enabled switch, its methods called by name, and its
 * delayed calls and routines. Named methods sit in one list searched from the front; Invoke checks
 * that list and then hands the call to the world's Scheduler, as StartRoutine does with routines.
 * The world is reached through `object_`, so scheduling needs an attached component.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace engine {

Component::~Component() = default;

const char* Component::TypeName() const {
    // Made once per type; map nodes never move, so the text stays valid.
    static std::unordered_map<std::type_index, std::string> names;
    // typeid of *this is the actual class, so types derived from one base get their own entries.
    auto [it, added] = names.try_emplace(std::type_index(typeid(*this)));
    if (added) {
        const char* mangled = typeid(*this).name();
        int status = 0;
        char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        // A name that can't be demangled is used as it is. `plain` comes from malloc, hence the
        // free below.
        std::string name = status == 0 && plain ? plain : mangled;
        std::free(plain);
        // "engine::Gate", "(anonymous namespace)::Ball", "Test()::Local": the last part, template
        // arguments kept whole.
        size_t cut = name.rfind("::", name.find('<'));
        it->second = cut == std::string::npos ? name : name.substr(cut + 2);
    }
    return it->second.c_str();
}

World& Component::GetWorld() const {
    return object_->GetWorld();
}

const Time& Component::GetTime() const {
    return object_->GetWorld().GetTime();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the hook runs, so OnEnable and OnDisable see the new state, and a nested call
    // with the same value returns above.
    enabled_ = enabled;
    // Before Awake, or on an inactive or destroyed object, only the flag changes and no hook runs.
    if (!object_ || !awoken_ || !object_->ActiveInHierarchy() || object_->IsDestroyed()) return;
    World& w = GetWorld();
    if (enabled)
        w.Guard(this, "OnEnable", [&] { OnEnable(); });
    else
        w.Guard(this, "OnDisable", [&] { OnDisable(); });
}

// Binding a name again replaces its function in place, so a name has one entry.
void Component::BindRaw(const std::string& method, MethodFn fn) {
    for (auto& m : methods_)
        if (m.name == method) {
            m.fn = std::move(fn);
            return;
        }
    methods_.push_back({method, std::move(fn)});
}

bool Component::HasMethod(const std::string& method) const {
    return std::any_of(methods_.begin(), methods_.end(), [&](const Method& m) { return m.name == method; });
}

bool Component::Call(const std::string& method, const MethodArg& arg) {
    for (auto& m : methods_)
        if (m.name == method) {
            MethodFn fn = m.fn;  // the call may rebind
            GetWorld().Guard(this, method.c_str(), [&] { fn(*this, arg); });
            // True means the name was found; a method that refused its argument through WrongArg
            // still counts.
            return true;
        }
    LogWarn(Describe() + " has no method '" + method + "'");
    return false;
}

std::string Component::Describe() const {
    return "'" + (object_ ? object_->name : std::string("(no object)")) + "' (" + TypeName() + ")";
}

void Component::WrongArg(const std::string& method, const MethodArg& arg, const char* wanted) const {
    // Indexed by the variant's alternative, so the order must follow MethodArg.
    static const char* const kinds[] = {"nothing", "a boolean", "a whole number", "a number", "a string"};
    LogWarn(Describe() + ": method '" + method + "' takes " + wanted + ", not " + kinds[arg.index()] +
            "; not called");
}

void Component::Invoke(const std::string& method, double delay) {
    // An unknown name is reported here, at the call, and not when the delay has run out.
    if (!HasMethod(method)) {
        LogWarn(Describe() + ": Invoke of '" + method + "', which is no method of it; nothing scheduled");
        return;
    }
    // Due at game time plus delay: 1.5 asked for at 12.0 falls at 13.5. The -1 stands where
    // InvokeRepeating passes its rate.
    GetWorld().GetScheduler().Invoke(*this, method, GetTime().time + delay, -1);
}

void Component::InvokeRepeating(const std::string& method, double delay, double rate) {
    if (!HasMethod(method)) {
        LogWarn(Describe() + ": InvokeRepeating of '" + method +
                "', which is no method of it; nothing scheduled");
        return;
    }
    GetWorld().GetScheduler().Invoke(*this, method, GetTime().time + delay, rate);
}

void Component::CancelInvoke(const std::string& method) {
    GetWorld().GetScheduler().Cancel(*this, method);
}

void Component::CancelInvoke() {
    GetWorld().GetScheduler().CancelAll(*this);
}

bool Component::IsInvoking(const std::string& method) const {
    return GetWorld().GetScheduler().IsPending(*this, method);
}

bool Component::IsInvoking() const {
    return GetWorld().GetScheduler().HasAny(*this);
}

void Component::StartRoutine(Routine routine) {
    // Refused only while the object is inactive: a disabled component on an active object may
    // start routines.
    if (!IsActiveAndEnabled() && !(object_ && object_->ActiveInHierarchy())) {
        LogWarn("routine not started: '" + object_->name + "' is inactive");
        return;
    }
    GetWorld().GetScheduler().Start(*this, std::move(routine), GetTime());
}

void Component::StopAllRoutines() {
    GetWorld().GetScheduler().StopRoutines(*this);
}

}  // namespace engine
