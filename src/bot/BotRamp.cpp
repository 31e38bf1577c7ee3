// Bot: tapping the power up while the sweeper climbs a tap ramp.
#include "actors/Sweeper.h"
#include "bot/Bot.h"
#include "core/GameManager.h"
#include "endings/RampEnding.h"
#include "level/Level.h"

namespace app {

bool Bot::RampTaps(engine::Input::PointerSample& out) {
    const GameManager* gm = GameManager::Instance;
    const Level* old = gm ? gm->oldLevel.Get() : nullptr;
    const RampEnding* ramp = old ? old->rampEnding.Get() : nullptr;
    if (!ramp || !ramp->isClimbing || !ramp->IsTapVariant()) {
        rampFrames_ = 0;
        return false;
    }
    // About seven taps a second in the middle of the screen, as a thumb would: press 4 frames,
    // lift 5.
    held_ = rampFrames_++ % 9 < 4;
    pos_ = {300, 700};
    out.held = held_;
    out.pos = pos_;
    return true;
}

}  // namespace app
