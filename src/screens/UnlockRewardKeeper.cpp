/*
 * Waits for the one answer of an unlock video, applies the held grant if the video finished,
 * reports it and then removes the component.
 */
#include "screens/UnlockRewardKeeper.h"

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "services/Services.h"

UnlockRewardKeeper::UnlockRewardKeeper() {
    Bind("RewardCallback", &UnlockRewardKeeper::RewardCallback);
}

void UnlockRewardKeeper::RewardCallback(int result) {
    if (answered_) return;
    // Set before the grant, so a second answer arriving before removal grants nothing more.
    answered_ = true;
    GameManager* gm = GameManager::Instance;
    if (gm && result == int(Global::RewardedResult::Finished)) {
        UIUnlock::Apply(*gm, grant);
        engine::LogInfo("unlock video finished after its screen closed; the item is granted");
        const std::string item =
            grant.type == UIUnlock::Type::PowerUp ? std::string("powerup") : std::to_string(gm->skin);
        Services::Report("analytics", [&] {
            Services::Analytics().Event("item_unlocked", gm->level,
                                        Params::New().Set("item_name", item).Set("unlock_method", "get_it"));
        });
    }
    // Removes this component only, not the object it sits on.
    GetWorld().Destroy(this);
}
