#pragma once
// Building blocks of synthesised sounds, so that no sound files need to ship: a mono buffer that tones
// and noise are added into, finished into a clip. Deterministic: the same calls give the same samples.
//
//     SynthBuffer b(rate, 0.5);
//     b.Chip(0, 0.075, 987.77, 0.5, 0.2);
//     AudioClipPtr coin = b.Finish("coin");
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class SynthBuffer {
  public:
    // `seconds` of silence at `sampleRate`.
    SynthBuffer(int sampleRate, double seconds);

    // Times and lengths are seconds from the start, frequencies Hz, `amp` a linear gain, `tau` the decay
    // time constant in seconds.
    // A bell-like FM tone: carrier f, modulator at `ratio` times f, index fading with the note.
    void Bell(double start, double f, double amp, double tau, double ratio = 2, double index = 1.6);
    // A tone whose pitch glides exponentially from f0 to f1 over `glide` seconds.
    void Glide(double start, double f0, double f1, double glide, double amp, double tau);
    // A soft square-ish tone from its first odd harmonics, cut after `length`.
    void Chip(double start, double length, double f, double amp, double tau);
    // A decaying burst of slightly darkened noise; `seed` picks the noise.
    void Noise(double start, double amp, double tau, uint32_t seed);

    // The clip: peak to 0.8 and a short fade at the end so nothing clicks.
    AudioClipPtr Finish(std::string name) const;

  private:
    double T(size_t i) const { return double(i) / rate_; }
    int rate_;
    std::vector<float> s_;
};

}  // namespace engine
