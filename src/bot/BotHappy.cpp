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

namespace {
constexpr float kTileReach = 0.75f;  // half a marker's trigger along the road
}  // namespace

bool Bot::SteerPrizeDrive() {
    GameManager* gm = GameManager::Instance;
    const Level* old = gm ? gm->oldLevel.Get() : nullptr;
    const HappyEnding* e = old ? old->happyEnding.Get() : nullptr;
    const Sweeper* s = e ? e->sweeper.Get() : nullptr;

    if (!s || e->isEnded || !e->lyrClaimItems.Get()) return false;
    const engine::Vec3 at = s->GetObject().Position();
    // The marker paid is the last one the scoop's ending collider rolls onto, the frontmost row it
    // reaches when the run stops: aim for that row's lane.
    float ahead = 0.4f, half = 1.2f;
    if (const engine::Object* g = s->goCollider.Get())
        ahead = g->Position().z - at.z, half = g->LossyScale().z / 2;
    const float front = e->StopZ(at.z) + ahead + half;
    const engine::Object* best = nullptr;
    for (const engine::Object* m : e->lyrClaimItems->Children()) {
        const float z = m->Position().z;
        if (m->GetComponent<HappyClaim>() && z - kTileReach < front && (!best || z > best->Position().z))
            best = m;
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
