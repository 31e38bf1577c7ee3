#pragma once
// Haptic feedback. With a game controller connected (and SDL's controller subsystem started by
// the app) each kind is a short rumble; every kind played is also recorded, which is all that
// happens headless. Tests read the record.
#include <cstddef>
#include <vector>

namespace engine {

class Haptics {
  public:
    enum class Kind { Selection, Success, LightImpact, MediumImpact, HeavyImpact };

    static void Play(Kind kind);
    // Kinds played so far, oldest first (the last 1000 are kept).
    static const std::vector<Kind>& Record();
    static void ClearRecord();
    // Whether the last Play reached a controller.
    static bool LastRumbled();
    static const char* Name(Kind kind);
};

}  // namespace engine
