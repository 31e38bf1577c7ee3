#pragma once
// Small utilities the game's components share: delayed actions, clock text, shuffling, platform flags.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/time/Routine.h"

namespace engine {
class Component;
}

struct Functions {
    // The build's target platform. The desktop build is neither.
    static bool Android() { return false; }
    static bool iOS() { return false; }

    // A duration in seconds as "hh:mm:ss"; hours may have more than two digits.
    static std::string Second2Hour(float sec);

    // Shuffles in place; every element leaves its place when there are two or more.
    template <class T>
    static void ShuffleArray(std::vector<T>& arr, engine::Random& random) {
        for (int i = int(arr.size()) - 1; i >= 1; --i) {
            int j = random.Range(0, i - 1);
            std::swap(arr[size_t(i)], arr[size_t(j)]);
        }
    }

    // Runs `action` once, `delay` seconds of game time from now, as a routine of `behaviour`: it
    // never runs within this call (not even for 0) and dies with the component.
    static void StartDelayed(engine::Component& behaviour, std::function<void()> action, double delay);
    // The routine StartDelayed runs: wait `time` seconds, then call `action`.
    static engine::Routine WaitAndDo(double time, std::function<void()> action);
};
