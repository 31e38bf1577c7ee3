#pragma once
// Routines: C++ coroutines owned by a component that wait for seconds, frames, the end of the frame
// or a condition, then continue. Written as
//     Routine Blink() { co_await WaitSeconds(0.5f); Hide(); }
// and started with Component::StartRoutine(Blink()). They end with their component.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineWait {
    enum class Kind { None, Seconds, Frames, EndOfFrame, Until, SecondsUnscaled };
    Kind kind = Kind::None;
    double amount = 0;
    std::function<bool()> until;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return bool(h_); }

  private:
    Handle h_{};
};

// Awaitables. Each records what the scheduler waits for and suspends the routine.
struct RoutineAwait {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
// Waits game time (scaled: a time scale of 0 holds the routine).
inline RoutineAwait WaitSeconds(double s) {
    return {{RoutineWait::Kind::Seconds, s, {}}};
}
// Waits real time, ignoring the time scale.
inline RoutineAwait WaitSecondsRealtime(double s) {
    return {{RoutineWait::Kind::SecondsUnscaled, s, {}}};
}
// Waits n frames (1 = continue next frame).
inline RoutineAwait WaitFrames(int n = 1) {
    return {{RoutineWait::Kind::Frames, double(n), {}}};
}
// Continues after this frame has been drawn, before end-of-frame removals.
inline RoutineAwait WaitEndOfFrame() {
    return {{RoutineWait::Kind::EndOfFrame, 0, {}}};
}
// Checks the condition once per frame, continues when it holds.
inline RoutineAwait WaitUntil(std::function<bool()> f) {
    return {{RoutineWait::Kind::Until, 0, std::move(f)}};
}

}  // namespace engine
