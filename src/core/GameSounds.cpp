#include "core/GameSounds.h"

#include "engine/audio/Synth.h"

namespace {

using engine::SynthBuffer;

struct Recipe {
    const char* name;
    double seconds;
    void (*make)(SynthBuffer& b);
};

const Recipe kRecipes[] = {
    {"contact", 0.14,
     [](SynthBuffer& b) {  // a soft rubbery knock of two balls
         b.Glide(0, 340, 170, 0.05, 1.0, 0.035);
         b.Noise(0, 0.35, 0.006, 7);
     }},
    {"pop", 0.16,
     [](SynthBuffer& b) {  // a bubble pop: a quick upward chirp
         b.Glide(0, 480, 1500, 0.045, 1.0, 0.032);
         b.Noise(0, 0.2, 0.004, 11);
     }},
    {"success", 1.1,
     [](SynthBuffer& b) {  // a bright major arpeggio
         const double notes[] = {523.25, 659.25, 783.99, 1046.5};
         for (int i = 0; i < 4; ++i) b.Bell(0.09 * i, notes[i], 0.5, i == 3 ? 0.45 : 0.22);
         b.Bell(0.27, 1318.5, 0.18, 0.4, 3, 0.8);
     }},
    {"coin", 0.5,
     [](SynthBuffer& b) {  // the classic two-step coin
         b.Chip(0, 0.075, 987.77, 0.5, 0.2);
         b.Chip(0.075, 0.5, 1318.5, 0.5, 0.14);
     }},
    {"key", 0.75,
     [](SynthBuffer& b) {  // a little jingle of small bells
         b.Bell(0.0, 1567.98, 0.45, 0.2, 3.5, 1.2);
         b.Bell(0.06, 2093.0, 0.4, 0.2, 3.5, 1.2);
         b.Bell(0.12, 1760.0, 0.45, 0.3, 3.5, 1.0);
         b.Bell(0.2, 2637.0, 0.25, 0.25, 2, 0.6);
     }},
    {"click", 0.06,
     [](SynthBuffer& b) {  // a short tick for buttons
         b.Glide(0, 2000, 1400, 0.01, 1.0, 0.007);
         b.Noise(0, 0.4, 0.0025, 3);
     }},
    {"chest", 1.3,
     [](SynthBuffer& b) {  // the lid thumps open, then treasure sparkles
         b.Glide(0, 150, 70, 0.12, 1.0, 0.09);
         b.Noise(0, 0.5, 0.03, 5);
         const double notes[] = {783.99, 987.77, 1174.66, 1567.98, 1975.5};
         for (int i = 0; i < 5; ++i) b.Bell(0.16 + 0.07 * i, notes[i], 0.35, 0.3, 2, 1.2);
     }},
    {"fanfare", 1.2,
     [](SynthBuffer& b) {  // a banner's entrance: a whoosh up, then a short brassy call
         b.Glide(0, 220, 880, 0.18, 0.35, 0.12);
         b.Noise(0, 0.25, 0.08, 13);
         const double notes[] = {392.0, 523.25, 659.25, 783.99};
         for (int i = 0; i < 3; ++i) b.Chip(0.16 + 0.1 * i, 0.09, notes[i], 0.3, 0.1);
         b.Chip(0.46, 0.5, notes[3], 0.35, 0.3);
         b.Bell(0.46, 1567.98, 0.2, 0.35, 3, 0.8);
     }},
};

}  // namespace

const std::vector<std::string>& GameSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Recipe& r : kRecipes) n.push_back(r.name);
        return n;
    }();
    return names;
}

void RegisterGameSounds() {
    for (const Recipe& r : kRecipes)
        engine::Audio::AddClip(r.name, [r](int rate) {
            SynthBuffer b(rate, r.seconds);
            if (!engine::Audio::Unheard()) r.make(b);
            return b.Finish(r.name);
        });
}
