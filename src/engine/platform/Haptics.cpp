/*
 * Records each haptic kind and, if it can, plays it as a short controller rumble. Play appends to
 * the record before it looks for a pad, so the record fills with no controller present. The
 * record, the open pad and the last result share one function-local static without a lock, so
 * calls belong on one thread.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>

namespace engine {

namespace {

constexpr size_t kRecordLimit = 1000;

struct State {
    std::vector<Haptics::Kind> record;
    SDL_GameController* pad = nullptr;
    bool lastRumbled = false;
};

State& S() {
    static State s;
    return s;
}

// The first connected controller, opened on demand; null unless the app started the subsystem.
SDL_GameController* Pad() {
    State& s = S();
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
    // An open handle is reused while its controller stays attached; a detached one is closed below
    // before the search, or its handle would leak.
    if (s.pad && SDL_GameControllerGetAttached(s.pad)) return s.pad;
    if (s.pad) {
        SDL_GameControllerClose(s.pad);
        s.pad = nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i) && (s.pad = SDL_GameControllerOpen(i))) break;
    return s.pad;
}

struct Rumble {
    float low, high;  // motor strengths 0..1
    Uint32 ms;
};

Rumble RumbleFor(Haptics::Kind k) {
    switch (k) {
        case Haptics::Kind::Selection:
            return {0.f, 0.3f, 20};
        case Haptics::Kind::Success:
            return {0.35f, 0.7f, 120};
        case Haptics::Kind::LightImpact:
            return {0.2f, 0.4f, 30};
        case Haptics::Kind::MediumImpact:
            return {0.5f, 0.6f, 45};
        case Haptics::Kind::HeavyImpact:
            return {0.9f, 0.8f, 70};
    }
    return {0, 0, 0};
}

}  // namespace

void Haptics::Play(Kind kind) {
    State& s = S();
    if (s.record.size() >= kRecordLimit) s.record.erase(s.record.begin());
    s.record.push_back(kind);
    // Reset before the pad lookup, so a Play that finds no pad doesn't keep the previous call's
    // result.
    s.lastRumbled = false;
    if (SDL_GameController* pad = Pad()) {
        Rumble r = RumbleFor(kind);
        // Strengths scale to 16 bits, 0.5 becoming 32767 after truncation, and must stay within
        // 0..1 to fit. SDL returns 0 on success.
        s.lastRumbled =
            SDL_GameControllerRumble(pad, Uint16(r.low * 0xFFFF), Uint16(r.high * 0xFFFF), r.ms) == 0;
    }
}

const std::vector<Haptics::Kind>& Haptics::Record() {
    return S().record;
}
void Haptics::ClearRecord() {
    S().record.clear();
}
bool Haptics::LastRumbled() {
    return S().lastRumbled;
}

const char* Haptics::Name(Kind kind) {
    switch (kind) {
        case Kind::Selection:
            return "selection";
        case Kind::Success:
            return "success";
        case Kind::LightImpact:
            return "light";
        case Kind::MediumImpact:
            return "medium";
        case Kind::HeavyImpact:
            return "heavy";
    }
    return "?";
}

}  // namespace engine
