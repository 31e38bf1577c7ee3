/*
 * Plays a controller's state machine on an object tree. Animators::Frame advances each active
 * animator: state time moves on, the events passed are fired, the pose is written and then
 * transitions are tested. State changes go through Enter, whose counter tells Advance and
 * FireEvents that an event handler switched the state under them. Handlers may also destroy the
 * animator or swap its controller, so both are checked again after events. A new controller is
 * picked up lazily, by a Reset in the next Advance or Play.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// The writer lives inside a function so that it is constructed on first use, whatever the order in
// which static objects are initialised.
Animator::ColorWriter& DefaultColorWriter() {
    static Animator::ColorWriter writer;
    return writer;
}

Animator::UiWriter& InstalledUiWriter() {
    static Animator::UiWriter writer = nullptr;
    return writer;
}

}  // namespace

// Shared by all animators; Sample turns to it when an animator has no colorWriter of its own.
void Animator::SetDefaultColorWriter(ColorWriter writer) {
    DefaultColorWriter() = std::move(writer);
}

void Animator::SetUiWriter(UiWriter writer) {
    InstalledUiWriter() = writer;
}

// --- parameters ---

Animator::Value* Animator::Param(const std::string& name, AnimParamType type) {
    // The type counts only when the parameter is created here; an existing one keeps its type
    // until Reset applies the controller's declaration.
    for (auto& p : params_)
        if (p.name == name) return &p;
    params_.push_back({name, type, 0});
    // The pointer is good only until the next parameter is added, so callers use it at once.
    return &params_.back();
}

const Animator::Value* Animator::FindParam(const std::string& name) const {
    for (const auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::SetTrigger(const std::string& name) {
    // Stays set until a transition that tests it is taken, or until ResetTrigger or a clearing
    // Reset.
    Param(name, AnimParamType::Trigger)->value = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    Param(name, AnimParamType::Trigger)->value = 0;
}
void Animator::SetInteger(const std::string& name, int value) {
    // All parameter types share one float, which holds whole numbers exactly up to 16,777,216.
    Param(name, AnimParamType::Int)->value = float(value);
}
void Animator::SetBool(const std::string& name, bool value) {
    Param(name, AnimParamType::Bool)->value = value ? 1.f : 0.f;
}
void Animator::SetFloat(const std::string& name, float value) {
    Param(name, AnimParamType::Float)->value = value;
}

int Animator::GetInteger(const std::string& name) const {
    const Value* p = FindParam(name);
    return p ? int(std::lround(p->value)) : 0;
}
bool Animator::GetBool(const std::string& name) const {
    const Value* p = FindParam(name);
    return p && p->value != 0;
}
float Animator::GetFloat(const std::string& name) const {
    const Value* p = FindParam(name);
    return p ? p->value : 0;
}

// --- states ---

void Animator::Reset(bool keepValues) {
    // To the controller's default state and parameter values; `keepValues` keeps those the game set
    // before the controller first ran, otherwise undeclared parameters are cleared.
    initialisedFor_ = controller.get();
    CheckEventNames();
    if (!keepValues)
        for (auto& p : params_) p.value = 0;
    if (controller)
        for (const auto& decl : controller->parameters) {
            // Must be asked before Param, which creates the parameter and would make it look like
            // one the game had set.
            bool known = FindParam(decl.name) != nullptr;
            Value* p = Param(decl.name, decl.type);
            p->type = decl.type;
            // A bool the game set before the first run keeps its value; one it never touched takes
            // the declared default. An undeclared trigger default is ignored: triggers start
            // unset.
            if (!keepValues || !known) p->value = decl.type == AnimParamType::Trigger ? 0 : decl.defaultValue;
        }
    // Without a controller the animator is left with no state, which Advance and Rebind treat as
    // nothing to play.
    state_ = -1;
    if (controller) Enter(controller->DefaultState(), 0);
}

void Animator::CheckEventNames() {
    // Once per controller, when it first runs (the whole tree exists by then): a misspelt event is
    // reported at once rather than when its clip reaches it.
    if (!controller || checkedFor_ == controller.get()) return;
    checkedFor_ = controller.get();
    std::vector<std::string> reported;
    for (const AnimState& state : controller->states) {
        if (!state.clip) continue;
        for (const AnimEvent& ev : state.clip->events) {
            // Each method name is warned about once, even when several clips use it.
            if (std::find(reported.begin(), reported.end(), ev.method) != reported.end()) continue;
            bool received = false;
            for (const auto& c : GetObject().Components()) received = received || c->HasMethod(ev.method);
            if (received) continue;
            reported.push_back(ev.method);
            LogWarn(Describe() + ": animation event '" + ev.method + "' of state '" + state.name +
                    "' names no method of a component on this object");
        }
    }
}

namespace {
// State time is kept within [0, kMaxStateTime] s: any speed, step or clip length stays finite and
// every loop count fits an integer.
constexpr double kMaxStateTime = 1e9;
constexpr double kMaxLoops = 1e15;

float ClampTime(double t) {
    return t > 0 ? float(std::min(t, kMaxStateTime)) : 0.f;  // NaN -> 0
}

// Loops of `length` completed by `t`, within [0, kMaxLoops].
long LoopsAt(float t, float length) {
    // For example, 7.5 s into a 2 s clip gives 3 completed loops.
    double loops = std::floor(double(t) / double(length));
    return loops > 0 ? long(std::min(loops, kMaxLoops)) : 0;
}
}  // namespace

void Animator::Enter(int state, float time) {
    state_ = state;
    time_ = ClampTime(time);
    // Makes the next Advance include events lying exactly at the start time, which its half-open
    // interval would otherwise skip.
    fresh_ = true;
    // Counts re-entries too: an event that restarts the current state leaves state_ unchanged, and
    // only this counter shows it.
    ++enterCount_;
    Rebind();
}

bool Animator::Play(const std::string& state, float normalizedTime) {
    if (!controller) return false;
    // Has to come before Enter: otherwise the next Advance would see an unknown controller, reset,
    // and replace the requested state with the default one. Parameters already set by the game are
    // kept.
    if (initialisedFor_ != controller.get()) Reset(true);
    int index = controller->FindState(state);
    if (index < 0) {
        LogWarn("'" + Name() + "' animator has no state '" + state + "'");
        return false;
    }
    const auto& clip = controller->states[size_t(index)].clip;
    // The start is a fraction of the clip: 0.5 of a 2 s clip begins at 1 s. The pose is not
    // written here but at the next Advance.
    Enter(index, clip ? normalizedTime * clip->Length() : 0);
    return true;
}

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    if (!controller || state_ < 0 || size_t(state_) >= controller->states.size()) return none;
    return controller->states[size_t(state_)].name;
}

float Animator::NormalizedTime() const {
    if (!controller || state_ < 0) return 0;
    const auto& clip = controller->states[size_t(state_)].clip;
    float length = clip ? clip->Length() : 0;
    // Not wrapped for loops: 5 s into a 2 s clip gives 2.5. A state without a clip or length
    // counts as finished, so exit times up to 1 pass at once.
    return length > 0 ? time_ / length : 1.f;
}

void Animator::Rebind() {
    bindings_.clear();
    if (!controller || state_ < 0) return;
    const auto& clip = controller->states[size_t(state_)].clip;
    if (!clip) return;
    // Every track gets a slot, in track order, because Sample pairs bindings and tracks by index.
    // A slot that holds no object is looked up again there.
    for (const auto& track : clip->tracks)
        bindings_.emplace_back(track.path.empty() ? &GetObject() : GetObject().Find(track.path));
}

// --- playback ---

void Animator::Advance(float dt) {
    if (!controller) return;
    if (initialisedFor_ != controller.get()) Reset(true);
    if (state_ < 0) return;
    std::shared_ptr<const AnimatorController> ctrl = controller;  // events may swap the controller
    const AnimState& state = ctrl->states[size_t(state_)];
    Ref<Animator> self(this);
    uint64_t entered = enterCount_;
    float from = time_;
    // Worked out in double before clamping. A negative speed gives a step of 0, so time stands
    // still rather than running backwards.
    const double step = double(dt) * double(speed) * double(state.speed);
    time_ = ClampTime(double(time_) + (step > 0 ? step : 0));
    if (state.clip) FireEvents(*state.clip, from, time_, fresh_);
    // The handler may have destroyed this animator or changed its controller; state_ may not fit
    // the new controller, so nothing more is touched this frame.
    if (!self || controller != ctrl) return;
    // The pose at this time is written even when a transition follows, so a clip's last frame shows.
    Sample();
    // If an event entered a state, the Sample above already wrote that state's pose. Its fresh_
    // flag must survive for the next Advance, and its transitions wait until then.
    if (entered == enterCount_) {
        // Cleared before the transitions are tested, since Enter sets it again for the new state.
        // The second Sample shows that state's first pose in the same frame.
        fresh_ = false;
        if (CheckTransitions()) Sample();
    }
}

void Animator::FireEvents(const AnimClip& clip, float from, float to, bool includeFrom) {
    Ref<Animator> self(this);
    const uint64_t entered = enterCount_;
    // Events in [a, b] (or (a, b]); false once playback was cut short by one of them.
    auto range = [&](float a, float b, bool fromIncluded) {
        for (size_t i = 0; i < clip.events.size(); ++i) {
            const AnimEvent& ev = clip.events[i];
            // Events are sorted by time, so none after this one can be in range.
            if (ev.time > b) break;
            if (ev.time < a || (!fromIncluded && ev.time == a)) continue;
            Object& obj = GetObject();
            bool received = false;
            // Indexed, with the size read each time, because a called method may add components
            // and move the list.
            for (size_t k = 0; k < obj.Components().size(); ++k) {
                Component* c = obj.Components()[k].get();
                if (!c->HasMethod(ev.method)) continue;
                received = true;
                c->Call(ev.method, ev.arg);
                if (!self || obj.IsDestroyed()) return false;
            }
            if (!received)
                LogWarn("animation event '" + ev.method + "' on '" + obj.name + "' has no receiver");
            // Tested after all components have had the event, so a state change by one receiver
            // does not keep it from the others.
            if (enterCount_ != entered) return false;
        }
        return true;
    };
    float length = clip.Length();
    // Also keeps a zero length away from the division in LoopsAt.
    if (!clip.loop || length <= 0) {
        range(from, to, includeFrom);
        return;
    }
    long first = LoopsAt(from, length), last = LoopsAt(to, length);
    // When this raises the first loop, a below turns negative, so that loop's events are fired
    // from its very start.
    first = std::max(first, last - 100);  // a huge step replays at most a hundred loops of events
    for (long c = first; c <= last; ++c) {
        // Splits the step at loop ends. With a 2 s clip, going from 1.5 to 4.5 gives 1.5 to 2,
        // then 0 to 2, then 0 to 0.5. Later loops include their start, so an event at 0 fires on
        // each wrap.
        float a = c == first ? from - float(c) * length : 0.f;
        float b = c == last ? to - float(c) * length : length;
        if (!range(a, b, c == first ? includeFrom : true)) return;
    }
}

bool Animator::Holds(const AnimTransition& t) const {
    // Compared with the unwrapped time, so an exit time of 1.5 on a looping clip waits for one and
    // a half passes.
    if (t.hasExitTime && NormalizedTime() < t.exitTime) return false;
    for (const auto& c : t.conditions) {
        const Value* p = FindParam(c.param);
        // An unknown parameter reads as 0, so IfNot holds for it. All conditions must hold; with
        // none, the exit time alone decides.
        float v = p ? p->value : 0;
        bool integer = p && p->type == AnimParamType::Int;
        bool equal = integer ? std::lround(v) == std::lround(c.threshold) : v == c.threshold;
        bool ok = false;
        switch (c.op) {
            case AnimCondition::Op::If:
                ok = v != 0;
                break;
            case AnimCondition::Op::IfNot:
                ok = v == 0;
                break;
            case AnimCondition::Op::Equals:
                ok = equal;
                break;
            case AnimCondition::Op::NotEqual:
                ok = !equal;
                break;
            case AnimCondition::Op::Greater:
                ok = v > c.threshold;
                break;
            case AnimCondition::Op::Less:
                ok = v < c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::CheckTransitions() {
    const AnimatorController& ctrl = *controller;
    auto tryList = [&](const std::vector<AnimTransition>& list, bool fromAny) {
        for (const auto& t : list) {
            int target = ctrl.FindState(t.to);
            // A transition from any state never targets the current one, or a condition that stays
            // true would restart it every frame. A state's own list may do so.
            if (target < 0 || (fromAny && target == state_) || !Holds(t)) continue;
            // Only the transition taken uses up its triggers; those tested by rejected transitions
            // stay set for later frames.
            for (const auto& c : t.conditions)
                for (auto& p : params_)
                    if (p.name == c.param && p.type == AnimParamType::Trigger) p.value = 0;
            Enter(target, 0);
            return true;
        }
        return false;
    };
    // Any-state transitions take precedence, and within a list the first that holds wins. At most
    // one is taken per call.
    if (tryList(ctrl.anyState, true)) return true;
    return tryList(ctrl.states[size_t(state_)].transitions, false);
}

void Animator::Sample() {
    // Needs a controller and a valid state; Advance makes sure of both before calling.
    const auto& clip = controller->states[size_t(state_)].clip;
    if (!clip) return;
    float length = clip->Length();
    // A loop wraps, so 5 s in a 2 s clip samples 1 s, while a clip that does not loop holds its
    // last pose.
    float t = clip->loop && length > 0 ? std::fmod(time_, length) : std::min(time_, length);
    if (bindings_.size() != clip->tracks.size()) Rebind();
    const ColorWriter& writer = colorWriter ? colorWriter : DefaultColorWriter();
    const UiWriter ui = InstalledUiWriter();
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
        const AnimTrack& track = clip->tracks[i];
        Object* o = bindings_[i].Get();
        if (!o && !track.path.empty()) {
            o = GetObject().Find(track.path);  // created since the state began
            bindings_[i] = o;
        }
        if (!o) continue;
        Vec4 v = track.Sample(t);
        switch (track.property) {
            case AnimTrack::Property::Position:
                o->SetLocalPosition(Vec3(v));
                break;
            case AnimTrack::Property::Rotation:
                o->SetLocalEuler(Vec3(v));
                break;
            case AnimTrack::Property::Scale:
                o->SetLocalScale(Vec3(v));
                break;
            case AnimTrack::Property::Active:
                o->SetActive(v.x >= 0.5f);
                break;
            case AnimTrack::Property::Color:
                if (writer)
                    writer(*o, engine::Color(v.x, v.y, v.z, v.w));
                else if (ui)
                    ui(*o, track.property, v);
                break;
            case AnimTrack::Property::AnchoredPosition:
            case AnimTrack::Property::Alpha:
            case AnimTrack::Property::Fill:
                if (ui) ui(*o, track.property, v);
                break;
        }
    }
}

// --- lifecycle ---

void Animator::Awake() {
    // A copy made from a template starts afresh on its own tree.
    bindings_.clear();
    // Forgetting the controller makes the next Advance or Play run Reset, and event names are
    // checked again against this object's own components.
    initialisedFor_ = nullptr;
    checkedFor_ = nullptr;
    GetWorld().Sys<Animators>().Add(this);
}

void Animator::OnEnable() {
    if (resetOnEnable_) {
        resetOnEnable_ = false;
        // Armed by OnDisable. This clears parameters to their defaults, including values the game
        // set while the animator was disabled.
        Reset(false);
    }
}

void Animator::OnDisable() {
    resetOnEnable_ = !keepStateOnDisable;
}

void Animator::OnDestroy() {
    if (auto* sys = GetWorld().FindSys<Animators>()) sys->Remove(this);
}

// --- system ---

void Animators::Add(Animator* a) {
    // A second entry would advance the animator twice per frame.
    for (const auto& r : animators_)
        if (r.Get() == a) return;
    animators_.emplace_back(a);
}

void Animators::Remove(Animator* a) {
    for (auto& r : animators_)
        if (r.Get() == a) {
            // The slot is emptied, not erased, because an event handler can destroy animators
            // while Frame is walking the list by index.
            r.Reset();
            dirty_ = true;
        }
}

size_t Animators::Count() const {
    return size_t(
        std::count_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return bool(r); }));
}

void Animators::Frame(float dt) {
    const size_t n = animators_.size();  // animators created during the pass start next frame
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            dirty_ = true;
            continue;
        }
        if (!a->IsActiveAndEnabled()) continue;
        try {
            a->Advance(a->unscaledTime && world ? world->GetTime().unscaledDeltaTime : dt);
        } catch (const std::exception& e) {
            // Fetched again because the animator may have been destroyed before the exception was
            // thrown. The loop then goes on with the other animators.
            if (Animator* alive = animators_[i].Get())
                alive->GetWorld().ReportFailure(*alive, "Animator", e.what());
        }
    }
    // Empty slots are dropped only after the pass, when no index into the list is in use.
    if (dirty_) {
        animators_.erase(
            std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
            animators_.end());
        dirty_ = false;
    }
}

}  // namespace engine
