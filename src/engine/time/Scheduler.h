#pragma once
// Named delayed calls and routines, each owned by a component and dropped when it is gone.
#include <cstdint>
#include <string>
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
    void CancelAll(const Component& owner);
    bool IsPending(const Component& owner, const std::string& method) const;
    bool HasAny(const Component& owner) const;

    void Start(Component& owner, Routine routine, const Time& now);
    void StopRoutines(const Component& owner);
    size_t RoutineCount() const { return routines_.size(); }
    size_t CallCount() const { return calls_.size(); }

    // Runs due calls in due-time order (ties in scheduling order), then routines waiting on time,
    // frames or conditions.
    void RunFrame(const Time& now);
    // Resumes the routines waiting for the end of the frame.
    void RunEndOfFrame(const Time& now);
    // Drops everything owned by components that are gone or whose object is inactive (routines only).
    void Prune();

  private:
    struct Call {
        Ref<Component> owner;
        const Component* ownerPtr;  // identity for cancel, valid while owner lives
        std::string method;
        double due;
        double rate;  // < 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    struct Running {
        Ref<Component> owner;
        const Component* ownerPtr;
        Routine::Handle handle;
        double resumeAt = 0;
        uint64_t resumeFrame = 0;
        uint64_t armedFrame = 0;  // a wait on time ends no earlier than the next frame
        bool cancelled = false;
    };
    void Resume(Running& r, const Time& now);
    void Arm(Running& r, const Time& now);
    static void Destroy(Running& r);

    std::vector<Call> calls_;
    std::vector<Running> routines_;
    uint64_t seq_ = 0;
    bool runningCalls_ = false;
};

}  // namespace engine
