#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace engine {

Scheduler::~Scheduler() {
    for (auto& r : routines_) Destroy(r);
}

void Scheduler::Invoke(Component& owner, const std::string& method, double due, double rate) {
    calls_.push_back({Ref<Component>(&owner), &owner, method, due, rate, seq_++});
}

void Scheduler::Cancel(const Component& owner, const std::string& method) {
    for (auto& c : calls_)
        if (c.ownerPtr == &owner && c.method == method && c.owner) c.cancelled = true;
}

void Scheduler::CancelAll(const Component& owner) {
    for (auto& c : calls_)
        if (c.ownerPtr == &owner) c.cancelled = true;
}

bool Scheduler::IsPending(const Component& owner, const std::string& method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.ownerPtr == &owner && c.method == method && c.owner;
    });
}

bool Scheduler::HasAny(const Component& owner) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.cancelled && c.ownerPtr == &owner && c.owner; });
}

void Scheduler::RunFrame(const Time& now) {
    // Delayed calls: those due now, earliest first; calls scheduled while running wait for a later frame.
    std::vector<size_t> due;
    for (size_t i = 0; i < calls_.size(); ++i)
        if (!calls_[i].cancelled && calls_[i].due <= now.time + 1e-9) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].seq < calls_[b].seq;
    });
    // Sequence numbers identify the entries: running a call may append to calls_.
    std::vector<uint64_t> dueSeq;
    for (size_t i : due) dueSeq.push_back(calls_[i].seq);
    for (uint64_t s : dueSeq) {
        // calls_ stays in sequence order (appended in order, erased only below), so search by halves.
        auto it = std::lower_bound(calls_.begin(), calls_.end(), s,
                                   [](const Call& c, uint64_t v) { return c.seq < v; });
        if (it == calls_.end() || it->seq != s || it->cancelled) continue;
        Component* owner = it->owner.Get();
        if (!owner || owner->GetObject().IsDestroyed()) {
            it->cancelled = true;
            continue;
        }
        if (it->rate < 0)
            it->cancelled = true;
        else
            it->due += std::max(it->rate, 1e-6);
        std::string method = it->method;
        owner->Call(method);
    }
    calls_.erase(
        std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled || !c.owner; }),
        calls_.end());

    // Routines waiting on time, frames or a condition.
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (r.cancelled || !r.owner || r.owner->GetObject().IsDestroyed()) {
            r.cancelled = true;
            continue;
        }
        auto& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::Seconds:
                ready = now.frameCount > r.armedFrame && now.time + 1e-9 >= r.resumeAt;
                break;
            case RoutineWait::Kind::SecondsUnscaled:
                ready = now.frameCount > r.armedFrame && now.unscaledTime + 1e-9 >= r.resumeAt;
                break;
            case RoutineWait::Kind::Frames:
                ready = now.frameCount >= r.resumeFrame;
                break;
            case RoutineWait::Kind::Until:
                ready = !w.until || w.until();
                break;
            case RoutineWait::Kind::None:
                ready = true;
                break;
            case RoutineWait::Kind::EndOfFrame:
                break;
        }
        if (ready) Resume(routines_[i], now);
    }
    Prune();
}

void Scheduler::RunEndOfFrame(const Time& now) {
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (!r.cancelled && r.owner && r.handle.promise().wait.kind == RoutineWait::Kind::EndOfFrame)
            Resume(r, now);
    }
    Prune();
}

void Scheduler::Start(Component& owner, Routine routine, const Time& now) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    routines_.push_back({Ref<Component>(&owner), &owner, h});
    Resume(routines_.back(), now);
}

void Scheduler::Resume(Running& r, const Time& now) {
    // Resuming may start more routines (push_back), so work on the handle, not the reference.
    Routine::Handle h = r.handle;
    const Component* ownerPtr = r.ownerPtr;
    Ref<Component> owner = r.owner;
    h.resume();
    auto it =
        std::find_if(routines_.begin(), routines_.end(), [&](const Running& x) { return x.handle == h; });
    if (it == routines_.end()) return;
    if (h.promise().error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        if (Component* c = owner.Get()) c->GetWorld().ReportFailure(*c, "routine", what.c_str());
        it->cancelled = true;
        return;
    }
    (void)ownerPtr;
    if (h.done()) {
        it->cancelled = true;
        return;
    }
    Arm(*it, now);
}

void Scheduler::Arm(Running& r, const Time& now) {
    auto& w = r.handle.promise().wait;
    r.armedFrame = now.frameCount;
    switch (w.kind) {
        case RoutineWait::Kind::Seconds:
            r.resumeAt = now.time + w.amount;
            break;
        case RoutineWait::Kind::SecondsUnscaled:
            r.resumeAt = now.unscaledTime + w.amount;
            break;
        case RoutineWait::Kind::Frames:
            r.resumeFrame = now.frameCount + uint64_t(std::max(1.0, w.amount));
            break;
        default:
            break;
    }
}

void Scheduler::StopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.ownerPtr == &owner) r.cancelled = true;
}

void Scheduler::Destroy(Running& r) {
    if (r.handle) r.handle.destroy();
    r.handle = {};
}

void Scheduler::Prune() {
    for (auto& r : routines_)
        if (r.cancelled || !r.owner) Destroy(r);
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Running& r) { return !r.handle; }),
        routines_.end());
}

}  // namespace engine
