#pragma once
// Holds the grant of an unlock video that was still playing when its screen closed, so that its
// answer grants once and is not lost. Lives on the game manager's object and removes itself after
// the answer.
#include "engine/scene/Component.h"
#include "screens/UIUnlock.h"

class UnlockRewardKeeper : public engine::ComponentOf<UnlockRewardKeeper> {
  public:
    UIUnlock::Grant grant;

    UnlockRewardKeeper();
    const char* TypeName() const override { return "UnlockRewardKeeper"; }
    // The video's answer: a finished video grants the item; any answer ends the keeper.
    void RewardCallback(int result);

  private:
    bool answered_ = false;
};
