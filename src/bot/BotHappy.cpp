// The bot in the prize drive: the energy left decides where the run stops, so the bot picks the
// marker of that row and slides the finger over its lane.
#include <algorithm>
#include <cmath>

#include "actors/Sweeper.h"
#include "bot/Bot.h"
#include "core/GameManager.h"
#include "endings/HappyClaim.h"
#include "endings/HappyEnding.h"
#include "engine/scene/Object.h"
#include "level/Level.h"

namespace app {

bool Bot::SteerPrizeDrive() {
    GameManager* gm = GameManager::Instance;
    const Level* old = gm ? gm->oldLevel.Get() : nullptr;
    const HappyEnding* e = old ? old->happyEnding.Get() : nullptr;
    const Sweeper* s = e ? e->sweeper.Get() : nullptr;
    if (!s || e->isEnded || !e->lyrClaimItems.Get()) return false;
    const engine::Vec3 at = s->GetObject().Position();
    // The scoop's middle is a little ahead of its origin.
    const float stop = e->StopZ(at.z) + 0.4f;
    const engine::Object* best = nullptr;
    float gap = 1e9f;
    for (const engine::Object* m : e->lyrClaimItems->Children()) {
        const float d = std::abs(m->Position().z - stop);
        if (d < gap && m->GetComponent<HappyClaim>()) gap = d, best = m;
    }
    const float reach = 1.5f;  // inside the lane limit, still over a side lane's tile
    const float target = best ? std::clamp(best->Position().x, -reach, reach) : at.x;
    if (!held_) {
        held_ = true;
        pos_ = {300, 800};
    }
    // The drive turns the finger's pixels per step into units per second as the road does.
    const float v = std::clamp(5.f * (target - at.x), -8.f, 8.f);
    const float pxPerUnit = float(std::max(gm->screenWidth, 1)) / (std::max(s->thrust, 0.1f) * 100.f);
    pos_.x += v * pxPerUnit * (50.f / 60.f);
    if (pos_.x < 40 || pos_.x > float(gm->screenWidth) - 40) releaseFrames_ = 1;
    return true;
}

}  // namespace app
