/*
 * Maps a tween's progress from 0 to 1 onto an eased fraction, keeping no state between calls.
 * EaseValue clamps the progress, sets up the ease-in shape of each curved family and picks one by
 * enum; Out and InOut derive the other variants by mirroring. Bounce is instead written as an
 * ease-out and mirrored into its ease-in. Back and elastic results may leave the 0 to 1 range on
 * the way.
 */
#include <algorithm>
#include <cmath>

#include "engine/time/Ease.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas, each back at 1 at its right end; n is d squared, so the first gets there at t =
// 1/d. For t = 0.5 the second applies: t becomes about -0.045 and the result 0.766.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic ease-in with amplitude a (>= 1) and period p (share of the duration).
float InElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    a = std::max(a, 1.f);
    // This phase shift makes the curve end at exactly 1 for any amplitude; asin needs 1/a to be at
    // most 1, hence the clamp above.
    float s = p / (2 * kPi) * std::asin(1 / a);
    t -= 1;
    return -(a * std::pow(2.f, 10 * t) * std::sin((t - s) * 2 * kPi / p));
}

// For positive s, dips below 0 until t reaches s / (s + 1): with s = 1, t = 0.25 gives -0.031.
float InBack(float t, float s) {
    return t * t * ((s + 1) * t - s);
}

// Builds Out from In by mirroring, and InOut by joining a halved In with a halved Out.
template <class F>
float Out(F in, float t) {
    return 1 - in(1 - t);
}
template <class F>
float InOut(F in, float t) {
    // With quad, 0.25 gives 0.125 and 0.75 gives 0.875.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
    t = std::clamp(t, 0.f, 1.f);
    auto sine = [](float x) { return 1 - std::cos(x * kPi / 2); };
    auto quad = [](float x) { return x * x; };
    auto cubic = [](float x) { return x * x * x; };
    auto quart = [](float x) { return x * x * x * x; };
    auto quint = [](float x) { return x * x * x * x * x; };
    // The power is still about 0.001 at x = 0, so the start is pinned to 0.
    auto expo = [](float x) { return x <= 0 ? 0.f : std::pow(2.f, 10 * (x - 1)); };
    auto circ = [](float x) { return 1 - std::sqrt(std::max(0.f, 1 - x * x)); };
    auto back = [overshoot](float x) { return InBack(x, overshoot); };
    // InOut halves the dip, so the overshoot is raised to compensate: at 1.7 it stays about 0.1
    // deep, as in InBack.
    auto backInOut = [overshoot](float x) { return InBack(x, overshoot * 1.525f); };
    float p = period > 0 ? period : 0.3f;
    auto elastic = [overshoot, p](float x) { return InElastic(x, overshoot, p); };
    auto elasticInOut = [overshoot, period](float x) {
        // The period is a share of one half, so 0.45 spans 0.225 of the whole run.
        return InElastic(x, overshoot, period > 0 ? period : 0.45f);
    };
    auto bounce = [](float x) { return 1 - OutBounce(1 - x); };
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return sine(t);
        case Ease::OutSine:
            return Out(sine, t);
        case Ease::InOutSine:
            return InOut(sine, t);
        case Ease::InQuad:
            return quad(t);
        case Ease::OutQuad:
            return Out(quad, t);
        case Ease::InOutQuad:
            return InOut(quad, t);
        case Ease::InCubic:
            return cubic(t);
        case Ease::OutCubic:
            return Out(cubic, t);
        case Ease::InOutCubic:
            return InOut(cubic, t);
        case Ease::InQuart:
            return quart(t);
        case Ease::OutQuart:
            return Out(quart, t);
        case Ease::InOutQuart:
            return InOut(quart, t);
        case Ease::InQuint:
            return quint(t);
        case Ease::OutQuint:
            return Out(quint, t);
        case Ease::InOutQuint:
            return InOut(quint, t);
        case Ease::InExpo:
            return t >= 1 ? 1.f : expo(t);
        case Ease::OutExpo:
            return t >= 1 ? 1.f : Out(expo, t);
        case Ease::InOutExpo:
            return t <= 0 ? 0.f : t >= 1 ? 1.f : InOut(expo, t);
        case Ease::InCirc:
            return circ(t);
        case Ease::OutCirc:
            return Out(circ, t);
        case Ease::InOutCirc:
            return InOut(circ, t);
        case Ease::InBack:
            return back(t);
        case Ease::OutBack:
            return Out(back, t);
        case Ease::InOutBack:
            return InOut(backInOut, t);
        case Ease::InElastic:
            return elastic(t);
        case Ease::OutElastic:
            return Out(elastic, t);
        case Ease::InOutElastic:
            return InOut(elasticInOut, t);
        case Ease::InBounce:
            return bounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(bounce, t);
    }
    return t;
}

}  // namespace engine
