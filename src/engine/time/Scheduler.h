#pragma once
// Named delayed calls and routines, each owned by a component and dropped when it is gone.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/time/Routine.h"

namespace engine {

class Component;
struct Time;

class Scheduler {
  public:
    ~Scheduler();
    void Invoke(Component& owner, const std::string& method, double due, double rate);
    void Cancel(const Component& owner, const std::string& method);  // every pending call of that name
    // Every call of the owner, at once and without a search: its entries are dropped at the next run.
    void CancelAll(Component& owner);
    bool IsPending(const Component& owner, const std::string& method) const;
    bool HasAny(const Component& owner) const;

    void Start(Component& owner, Routine routine, const Time& now);
    // Every routine of the owner, at once and without a search (their frames go at the next run).
    void StopRoutines(Component& owner);
    // Entries held, including those of owners gone or stopped since the last run.
    size_t RoutineCount() const { return routines_.size(); }
    size_t CallCount() const { return calls_.size(); }

    // Runs due calls in due-time order (ties in scheduling order), then routines waiting on time,
    // frames or conditions.
    void RunFrame(const Time& now);
    // Resumes the routines waiting for the end of the frame.
    void RunEndOfFrame(const Time& now);
    // Drops the routines that ended or were stopped and those whose owner is gone (not while a
    // routine is being resumed: then at the next run).
    void Prune();

  private:
    struct Call {
        Ref<Component> owner;       // a call whose owner is gone is dropped, never run
        const Component* ownerPtr;  // identity for cancel by name, valid while owner lives
        std::string method;
        double due;
        double rate;  // < 0: once
        uint64_t seq;
        uint32_t epoch;  // the owner's cancel count when scheduled; a later CancelAll makes it stale
        bool cancelled = false;
    };
    struct Running {
        Ref<Component> owner;
        Routine::Handle handle;
        uint32_t epoch = 0;  // the owner's stop count when started
        double resumeAt = 0;
        uint64_t resumeFrame = 0;
        uint64_t armedFrame = 0;  // a wait on time ends no earlier than the next frame
        bool cancelled = false;
    };
    bool Live(const Call& c) const;
    bool Live(Running& r);
    void Resume(size_t index, const Time& now);
    void Arm(Running& r, const Time& now);
    static void Destroy(Running& r);

    std::vector<Call> calls_;
    std::vector<Running> routines_;
    std::vector<std::pair<double, uint64_t>> due_;  // this frame's due calls (time, sequence), reused
    uint64_t seq_ = 0;
    int resuming_ = 0;  // routines being resumed (nested starts); entries stay put meanwhile
};

}  // namespace engine
