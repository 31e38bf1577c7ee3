#pragma once
// The game's one seeded random generator: a seed replays a run.
#include <cstdint>
#include <random>
#include <type_traits>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // A random integer from a to b, both ends included (order of a and b does not matter).
    int Range(int a, int b);
    // A float in [a, b].
    float Range(float a, float b);
    // A float in [a, b] from bounds of any number types but two whole numbers (Range(0.5, 2),
    // Range(1, 2.5f)): the same draw as with float bounds.
    template <class A, class B>
    requires(std::is_arithmetic_v<A>&& std::is_arithmetic_v<B> &&
             (std::is_floating_point_v<A> || std::is_floating_point_v<B>)) float Range(A a, B b) {
        return Range(float(a), float(b));
    }
    // A float in [0, 1].
    float Value() { return Range(0.f, 1.f); }
    std::mt19937_64& Engine() { return gen_; }

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine
