#pragma once
// Wires the real local outside services for a run of the game: the events log behind the analytics,
// attribution and social clients, the remote values, and the ad simulator's outcome.
#include "app/AppOptions.h"

namespace engine {
class World;
}

namespace app {

// Call after the data directory is set and before the main scene is built. `windowed`: the ad
// simulator plays its video overlay unless --ads fixes the outcome.
void StartOutsideServices(const AppOptions& opt, engine::World& world, bool windowed);
// Detaches the clients from the events log (at the end of a run).
void StopOutsideServices();

}  // namespace app
