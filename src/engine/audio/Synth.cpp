// The game's sound effects, synthesised (additive and FM) so that no sound files are needed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/audio/Audio.h"

namespace engine {

namespace {

constexpr double kTau = 6.283185307179586;

struct Buffer {
    int rate;
    std::vector<float> s;
    Buffer(int r, double seconds) : rate(r), s(size_t(std::ceil(seconds * r)), 0.f) {}
    double T(size_t i) const { return double(i) / rate; }
};

// Attack ramp, then exponential decay with time constant `tau`.
double Env(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// A bell-like FM tone: carrier f, modulator at `ratio` times f, index fading with the note.
void Bell(Buffer& b, double start, double f, double amp, double tau, double ratio = 2, double index = 1.6) {
    for (size_t i = 0; i < b.s.size(); ++i) {
        double t = b.T(i) - start;
        if (t < 0) continue;
        double e = Env(t, 0.004, tau);
        if (e < 1e-4 && t > 0.01) break;
        double mod = index * std::exp(-t / (tau * 0.6)) * std::sin(kTau * f * ratio * t);
        b.s[i] += float(amp * e * std::sin(kTau * f * t + mod));
    }
}

// A tone whose pitch glides exponentially from f0 to f1 over `glide` seconds.
void Glide(Buffer& b, double start, double f0, double f1, double glide, double amp, double tau) {
    double phase = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        double t = b.T(i) - start;
        if (t < 0) continue;
        double k = std::min(1.0, t / glide);
        double f = f0 * std::pow(f1 / f0, k);
        phase += kTau * f / b.rate;
        b.s[i] += float(amp * Env(t, 0.002, tau) * std::sin(phase));
    }
}

// Soft square-ish tone from its first odd harmonics.
void Chip(Buffer& b, double start, double length, double f, double amp, double tau) {
    for (size_t i = 0; i < b.s.size(); ++i) {
        double t = b.T(i) - start;
        if (t < 0 || t > length) continue;
        double w = kTau * f * t;
        double v = std::sin(w) + std::sin(3 * w) / 3 + std::sin(5 * w) / 6;
        b.s[i] += float(amp * Env(t, 0.003, tau) * v);
    }
}

void Noise(Buffer& b, double start, double amp, double tau, uint32_t seed) {
    uint32_t x = seed;
    float prev = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        double t = b.T(i) - start;
        x = x * 1664525u + 1013904223u;
        float n = float(x >> 8) / float(1 << 24) * 2 - 1;
        prev = prev * 0.6f + n * 0.4f;  // a little darker than white noise
        if (t < 0) continue;
        double e = Env(t, 0.001, tau);
        if (e < 1e-4) break;
        b.s[i] += float(amp * e * prev);
    }
}

// Peak to 0.8 and a short fade at the end so nothing clicks.
void Finish(Buffer& b) {
    float peak = 0;
    for (float v : b.s) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (float& v : b.s) v *= 0.8f / peak;
    size_t fade = std::min(b.s.size(), size_t(b.rate * 0.004));
    for (size_t i = 0; i < fade; ++i) b.s[b.s.size() - 1 - i] *= float(i) / float(fade);
}

}  // namespace

AudioClipPtr SynthesizeClip(const std::string& name, int rate) {
    std::function<Buffer()> make;
    if (name == "contact") {
        make = [rate] {  // a soft rubbery knock of two balls
            Buffer b(rate, 0.14);
            Glide(b, 0, 340, 170, 0.05, 1.0, 0.035);
            Noise(b, 0, 0.35, 0.006, 7);
            return b;
        };
    } else if (name == "pop") {
        make = [rate] {  // a bubble pop: a quick upward chirp
            Buffer b(rate, 0.16);
            Glide(b, 0, 480, 1500, 0.045, 1.0, 0.032);
            Noise(b, 0, 0.2, 0.004, 11);
            return b;
        };
    } else if (name == "success") {
        make = [rate] {  // a bright major arpeggio
            Buffer b(rate, 1.1);
            const double notes[] = {523.25, 659.25, 783.99, 1046.5};
            for (int i = 0; i < 4; ++i) Bell(b, 0.09 * i, notes[i], 0.5, i == 3 ? 0.45 : 0.22);
            Bell(b, 0.27, 1318.5, 0.18, 0.4, 3, 0.8);
            return b;
        };
    } else if (name == "coin") {
        make = [rate] {  // the classic two-step coin
            Buffer b(rate, 0.5);
            Chip(b, 0, 0.075, 987.77, 0.5, 0.2);
            Chip(b, 0.075, 0.5, 1318.5, 0.5, 0.14);
            return b;
        };
    } else if (name == "key") {
        make = [rate] {  // a little jingle of small bells
            Buffer b(rate, 0.75);
            Bell(b, 0.0, 1567.98, 0.45, 0.2, 3.5, 1.2);
            Bell(b, 0.06, 2093.0, 0.4, 0.2, 3.5, 1.2);
            Bell(b, 0.12, 1760.0, 0.45, 0.3, 3.5, 1.0);
            Bell(b, 0.2, 2637.0, 0.25, 0.25, 2, 0.6);
            return b;
        };
    } else if (name == "click") {
        make = [rate] {  // a short tick for buttons
            Buffer b(rate, 0.06);
            Glide(b, 0, 2000, 1400, 0.01, 1.0, 0.007);
            Noise(b, 0, 0.4, 0.0025, 3);
            return b;
        };
    } else if (name == "chest") {
        make = [rate] {  // the lid thumps open, then treasure sparkles
            Buffer b(rate, 1.3);
            Glide(b, 0, 150, 70, 0.12, 1.0, 0.09);
            Noise(b, 0, 0.5, 0.03, 5);
            const double notes[] = {783.99, 987.77, 1174.66, 1567.98, 1975.5};
            for (int i = 0; i < 5; ++i) Bell(b, 0.16 + 0.07 * i, notes[i], 0.35, 0.3, 2, 1.2);
            return b;
        };
    } else {
        return nullptr;
    }
    Buffer b = make();
    Finish(b);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->samples = std::move(b.s);
    return clip;
}

}  // namespace engine
