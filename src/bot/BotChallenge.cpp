// Bot: the hazards that slide across the road (the challenges' saws and holes, a stage's bumpers).
// A sliding blade sweeps most of the road's width in a few seconds, so where it stands now says
// little; what counts is where it will be while the scoop and its load pass it.
#include <algorithm>

#include "actors/Moving.h"
#include "bot/Bot.h"
#include "engine/scene/Object.h"

namespace app {

Sweep SlideSweep(const engine::Object& h, const Moving& m, float t0, float t1) {
    constexpr float kStep = 0.02f;  // the physics step the mover slides on
    engine::Vec3 p = h.LocalPosition();
    int direction = m._direction;
    const engine::Object* parent = h.Parent();
    auto worldX = [&](float x) {
        const engine::Vec3 q{x, p.y, p.z};
        return parent ? parent->TransformPoint(q).x : q.x;
    };
    float lo = 1e9f, hi = -1e9f;
    for (float t = 0; t <= t1 + kStep / 2; t += kStep) {
        if (t >= t0 - kStep / 2) {
            const float x = worldX(p.x);
            lo = std::min(lo, x), hi = std::max(hi, x);
        }
        p.x = Moving::Slide(p.x, direction, m.offsetStart, m.offsetEnd, kStep * m.speed);
    }
    return {0.5f * (lo + hi), 0.5f * (hi - lo)};
}

}  // namespace app
