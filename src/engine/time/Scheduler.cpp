/*
 * Calls component methods by name at their due time and resumes suspended coroutines for their
 * owners. Both kinds of entry carry a copy of an epoch counter kept on the owner, so raising that
 * counter makes the older entries stale without a search. RunFrame handles calls first and
 * routines second, and RunEndOfFrame resumes the routines waiting for that moment. After a resume,
 * Arm turns the wait left in the promise into a time or frame number, and Prune frees the frames
 * that are finished.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace engine {

// Running has no destructor of its own, so the coroutine frames still held must be destroyed by
// hand.
Scheduler::~Scheduler() {
    for (auto& r : routines_) Destroy(r);
}

void Scheduler::Invoke(Component& owner, const std::string& method, double due, double rate) {
    calls_.push_back({Ref<Component>(&owner), &owner, method, due, rate, seq_++, owner.invokeEpoch_});
}

bool Scheduler::Live(const Call& c) const {
    if (c.cancelled) return false;
    const Component* owner = c.owner.Get();
    return owner && owner->invokeEpoch_ == c.epoch;
}

// Unlike the check for calls this one latches: once the owner is gone, destroyed or has a newer
// epoch, the routine stays cancelled.
bool Scheduler::Live(Running& r) {
    if (!r.cancelled) {
        const Component* owner = r.owner.Get();
        if (!owner || owner->routineEpoch_ != r.epoch || owner->GetObject().IsDestroyed()) r.cancelled = true;
    }
    return !r.cancelled;
}

void Scheduler::Cancel(const Component& owner, const std::string& method) {
    for (auto& c : calls_)
        if (c.ownerPtr == &owner && c.method == method && c.owner) c.cancelled = true;
}

void Scheduler::CancelAll(Component& owner) {
    ++owner.invokeEpoch_;
}

bool Scheduler::IsPending(const Component& owner, const std::string& method) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.ownerPtr == &owner && c.method == method && Live(c); });
}

bool Scheduler::HasAny(const Component& owner) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.ownerPtr == &owner && Live(c); });
}

void Scheduler::RunFrame(const Time& now) {
    // Delayed calls: those due now, earliest first; calls scheduled while running wait for a later frame.
    due_.clear();
    // Only time and sequence number are copied, because a running call may append to calls_ and
    // move its entries. The small tolerance lets a call run in its frame when rounding leaves the
    // clock a hair short.
    for (const Call& c : calls_)
        if (!c.cancelled && c.due <= now.time + 1e-9) due_.emplace_back(c.due, c.seq);
    std::sort(due_.begin(), due_.end());
    for (size_t k = 0; k < due_.size(); ++k) {
        const uint64_t s = due_[k].second;
        // calls_ stays in sequence order (appended in order, erased only below), so search by halves.
        auto it = std::lower_bound(calls_.begin(), calls_.end(), s,
                                   [](const Call& c, uint64_t v) { return c.seq < v; });
        if (it == calls_.end() || it->seq != s || it->cancelled) continue;
        Component* owner = it->owner.Get();
        if (!Live(*it) || owner->GetObject().IsDestroyed()) {
            it->cancelled = true;
            continue;
        }
        // Settled before the call, so a one-time call no longer counts as pending inside its own
        // method. A repeat counts from its due time, not from now: due 1.0 with rate 0.5, run at
        // 1.02, comes next at 1.5.
        if (it->rate < 0)
            it->cancelled = true;
        else
            it->due += std::max(it->rate, 1e-6);
        std::string method = it->method;  // the call may append to calls_
        owner->Call(method);
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [this](const Call& c) { return !Live(c); }),
                 calls_.end());

    // Routines waiting on time, frames or a condition.
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (!Live(r)) continue;
        auto& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::Seconds:
                // The frame test makes even WaitSeconds(0) give up the rest of this frame.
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
        if (ready) Resume(i, now);
    }
    Prune();
}

void Scheduler::RunEndOfFrame(const Time& now) {
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (Live(r) && r.handle.promise().wait.kind == RoutineWait::Kind::EndOfFrame) Resume(i, now);
    }
    Prune();
}

// Takes the frame over from the Routine and runs it up to its first wait before returning, since a
// new coroutine starts suspended.
void Scheduler::Start(Component& owner, Routine routine, const Time& now) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    Running r;
    r.owner = &owner;
    r.handle = h;
    r.epoch = owner.routineEpoch_;
    routines_.push_back(std::move(r));
    Resume(routines_.size() - 1, now);
}

void Scheduler::Resume(size_t index, const Time& now) {
    // Resuming may start more routines (appended, so references move but indices hold; nothing is
    // erased while resuming).
    Routine::Handle h = routines_[index].handle;
    Ref<Component> owner = routines_[index].owner;
    ++resuming_;
    h.resume();
    --resuming_;
    // Fetched again because routines started during the resume may have moved the vector's
    // storage. The promise stays readable after the end, as final_suspend keeps the frame alive
    // until Prune.
    Running& r = routines_[index];
    if (h.promise().error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        if (Component* c = owner.Get()) c->GetWorld().ReportFailure(*c, "routine", what.c_str());
        r.cancelled = true;
        return;
    }
    if (h.done()) {
        r.cancelled = true;
        return;
    }
    Arm(r, now);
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
            // Started or resumed in frame 10, a wait of 3 ends in frame 13; 0 or less counts as 1
            // and ends in frame 11.
            r.resumeFrame = now.frameCount + uint64_t(std::max(1.0, w.amount));
            break;
        default:
            break;
    }
}

void Scheduler::StopRoutines(Component& owner) {
    ++owner.routineEpoch_;
}

void Scheduler::Destroy(Running& r) {
    if (r.handle) r.handle.destroy();
    r.handle = {};
}

void Scheduler::Prune() {
    if (resuming_ > 0) return;
    for (auto& r : routines_)
        if (!Live(r)) Destroy(r);
    // Frames are destroyed first, as erasing an entry alone would leak its handle.
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Running& r) { return !r.handle; }),
        routines_.end());
}

}  // namespace engine
