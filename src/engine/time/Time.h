#pragma once
// The clock every component reads: frame time, physics step, time scale, frame count.
#include <cstdint>

namespace engine {

struct Time {
    float fixedDeltaTime = 0.02f;    // the physics step, seconds of game time
    float maximumDeltaTime = 0.25f;  // a longer frame is cut to this before it feeds the physics steps
    float timeScale = 1.f;           // 0 stops everything timed (physics, delayed calls, tweens)
    int targetFrameRate = 60;

    float deltaTime = 0;          // this frame's scaled duration; inside a physics step, the step's duration
    float unscaledDeltaTime = 0;  // this frame's real duration
    double time = 0;              // scaled game time at the start of this frame, inside its steps too
    double unscaledTime = 0;
    double fixedTime = 0;     // game time of the physics steps run so far: inside one, where it began
    uint64_t frameCount = 0;  // frames started so far (the first frame is 1)
    uint64_t stepCount = 0;   // physics steps run so far
    bool inFixedStep = false;
};

}  // namespace engine
