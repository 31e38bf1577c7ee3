/*
 * Gathers the per-folder registration calls, UI included, into one call that a program makes at
 * start.
 */
#include "engine/EngineComponents.h"

#include "engine/ui/UiReaders.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterUiComponents();
    RegisterAudioComponents();
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAnimComponents();
    RegisterPathComponents();
}

}  // namespace engine
