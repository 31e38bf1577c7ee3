#pragma once
// What balls, drones, blenders and trucks read of the sweeper: its model number and whether it is
// driving. Read through here so the sweeper's fields can be renamed in one place; a sweeper without
// a model number of its own reads the game manager's selection.
#include "actors/Sweeper.h"
#include "core/GameManager.h"

namespace sweeper_view {

template <class S>
int ModelOf(const S& s, const GameManager& gm) {
    if constexpr (requires { s.id; })
        return s.id;
    else
        return gm.sweeperId;
}

template <class S>
bool DrivingOf(const S& s) {
    if constexpr (requires { s.play; })
        return s.play;
    else
        return s.driving;
}

// The sweeper's model number (0 the basic scoop; 1 and more the wider and longer models).
inline int Model(const GameManager* gm) {
    if (!gm) return 0;
    return gm->sweeper ? ModelOf(*gm->sweeper.Get(), *gm) : gm->sweeperId;
}

// The sweeper is driving down the road.
inline bool Driving(const GameManager* gm) {
    return gm && gm->sweeper && DrivingOf(*gm->sweeper.Get());
}

}  // namespace sweeper_view
