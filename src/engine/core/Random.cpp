#include "engine/core/Random.h"

#include <utility>

namespace engine {

int Random::Range(int a, int b) {
    if (a > b) std::swap(a, b);
    return std::uniform_int_distribution<int>(a, b)(gen_);
}

float Random::Range(float a, float b) {
    if (a > b) std::swap(a, b);
    if (a == b) return a;
    // Closed interval: draw on [a, nextafter(b)) and clamp.
    float v = std::uniform_real_distribution<float>(a, b)(gen_);
    return v > b ? b : v;
}

}  // namespace engine
