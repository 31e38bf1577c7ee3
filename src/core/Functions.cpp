/*
 * Formats durations as clock text and runs delayed actions as engine routines.
 */
#include "core/Functions.h"

#include <cmath>

#include "engine/scene/Component.h"

namespace {
std::string TwoDigits(long long v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}
}  // namespace

std::string Functions::Second2Hour(float sec) {
    // Each step keeps only the remainder: 3725.9 gives 1 hour and 125 left, then 2 minutes and 5
    // left, so "01:02:05".
    long long h = 0, m = 0;
    double s = sec;
    if (s >= 3600) {
        h = static_cast<long long>(std::floor(s / 3600));
        s = std::floor(std::fmod(s, 3600));
    }
    if (s >= 60) {
        m = static_cast<long long>(std::floor(s / 60));
        s = std::floor(std::fmod(s, 60));
    }
    long long whole = static_cast<long long>(std::floor(s));
    return TwoDigits(h) + ":" + TwoDigits(m) + ":" + TwoDigits(whole);
}

void Functions::StartDelayed(engine::Component& behaviour, std::function<void()> action, double delay) {
    behaviour.StartRoutine(WaitAndDo(delay, std::move(action)));
}

// Both parameters are taken by value: the coroutine outlives the call that started it, and
// references would dangle after the wait.
engine::Routine Functions::WaitAndDo(double time, std::function<void()> action) {
    co_await engine::WaitSeconds(time);
    action();
}
