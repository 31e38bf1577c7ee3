// Synthesis building blocks (additive and FM tones, noise).
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

namespace {

constexpr double kTau = 6.283185307179586;

// Attack ramp, then exponential decay with time constant `tau`.
double Env(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    // Starts from 1 where the ramp ends, so the two pieces join without a step.
    return std::exp(-(t - attack) / tau);
}

}  // namespace

// The rate is at least 1 because T divides by it; a negative length gives an empty buffer.
SynthBuffer::SynthBuffer(int sampleRate, double seconds)
    : rate_(std::max(1, sampleRate)), s_(size_t(std::ceil(std::max(0.0, seconds) * rate_)), 0.f) {}

void SynthBuffer::Bell(double start, double f, double amp, double tau, double ratio, double index) {
    for (size_t i = 0; i < s_.size(); ++i) {
        double t = T(i) - start;
        if (t < 0) continue;
        double e = Env(t, 0.004, tau);
        // The envelope is also near zero as the attack begins, so the loop may end only past 10
        // ms, when the decay has made the rest inaudible.
        if (e < 1e-4 && t > 0.01) break;
        double mod = index * std::exp(-t / (tau * 0.6)) * std::sin(kTau * f * ratio * t);
        s_[i] += float(amp * e * std::sin(kTau * f * t + mod));
    }
}

void SynthBuffer::Glide(double start, double f0, double f1, double glide, double amp, double tau) {
    double phase = 0;
    for (size_t i = 0; i < s_.size(); ++i) {
        double t = T(i) - start;
        if (t < 0) continue;
        double k = std::min(1.0, t / glide);
        // Equal times give equal pitch ratios, so both pitches must be nonzero and of one sign:
        // 400 to 800 Hz passes about 566 Hz halfway.
        double f = f0 * std::pow(f1 / f0, k);
        // Summed sample by sample, because the pitch changes and f * t would give the wrong phase.
        phase += kTau * f / rate_;
        s_[i] += float(amp * Env(t, 0.002, tau) * std::sin(phase));
    }
}

void SynthBuffer::Chip(double start, double length, double f, double amp, double tau) {
    for (size_t i = 0; i < s_.size(); ++i) {
        double t = T(i) - start;
        if (t < 0 || t > length) continue;
        double w = kTau * f * t;
        double v = std::sin(w) + std::sin(3 * w) / 3 + std::sin(5 * w) / 6;
        s_[i] += float(amp * Env(t, 0.003, tau) * v);
    }
}

void SynthBuffer::Noise(double start, double amp, double tau, uint32_t seed) {
    uint32_t x = seed;
    float prev = 0;
    for (size_t i = 0; i < s_.size(); ++i) {
        double t = T(i) - start;
        // Advances before the start time too, so a seed puts the same noise at the same place in
        // the buffer.
        x = x * 1664525u + 1013904223u;
        float n = float(x >> 8) / float(1 << 24) * 2 - 1;
        prev = prev * 0.6f + n * 0.4f;  // a little darker than white noise
        if (t < 0) continue;
        double e = Env(t, 0.001, tau);
        if (e < 1e-4) break;
        s_[i] += float(amp * e * prev);
    }
}

AudioClipPtr SynthBuffer::Finish(std::string name) const {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = rate_;
    clip->samples = s_;
    std::vector<float>& s = clip->samples;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    // Only the ratios between the amps survive this: a peak of 2 is scaled by 0.4. Silence is
    // skipped, as its zero peak would turn the samples into NaN.
    if (peak > 0)
        for (float& v : s) v *= 0.8f / peak;
    // At 44100 Hz this is 176 samples, the last of which becomes 0; a shorter clip fades over its
    // whole length.
    size_t fade = std::min(s.size(), size_t(rate_ * 0.004));
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(i) / float(fade);
    return clip;
}

}  // namespace engine
