#pragma once
// Easing curves: map a tween's linear progress 0..1 to the value's progress. Every curve starts at 0
// and ends at 1; Back and Elastic overshoot on the way.
namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The overshoot of the Back curves (about 10 %).
constexpr float kBackOvershoot = 1.70158f;

// Progress at t (0..1). `overshoot` shapes Back (how far past the ends) and Elastic (amplitude, at
// least 1); `period` is Elastic's oscillation period as a share of the duration (0: the usual 0.3,
// 0.45 for InOut).
float EaseValue(Ease ease, float t, float overshoot = kBackOvershoot, float period = 0);

}  // namespace engine
