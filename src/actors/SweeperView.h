#pragma once
// What balls, drones, blenders and trucks read of the sweeper: its model number and whether it is
// driving. Without a sweeper the model is the game manager's selection.
#include "actors/Sweeper.h"
#include "core/GameManager.h"

namespace sweeper_view {

// The sweeper's model number (0 the basic scoop; 1 and more the wider and longer models).
inline int Model(const GameManager* gm) {
    if (!gm) return 0;
    return gm->sweeper ? gm->sweeper->id : gm->sweeperId;
}

// The sweeper is driving down the road.
inline bool Driving(const GameManager* gm) {
    return gm && gm->sweeper && gm->sweeper->play;
}

}  // namespace sweeper_view
