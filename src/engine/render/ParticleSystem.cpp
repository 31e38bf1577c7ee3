/*
 * Emits, ages and measures particles. Awake seeds the generator before Play may burst, Play resets
 * the cycle and the carries, and Simulate then advances one frame: it moves and removes live
 * particles first and emits afterwards, so a newborn first moves on the next call. Births go
 * through Spawn, which enforces maxParticles. SizeOf and ColorOf derive the current look from age
 * without changing the particle.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Copies settings only: live particles, carries and the playing state start at their defaults, so
// a copy is idle and empty until played. A new setting must be added to this list or copies lose
// it.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Renderer(o),
      playOnAwake(o.playOnAwake),
      loop(o.loop),
      duration(o.duration),
      rateOverTime(o.rateOverTime),
      rateOverDistance(o.rateOverDistance),
      burstCount(o.burstCount),
      lifetime(o.lifetime),
      speed(o.speed),
      size(o.size),
      spinSpeed(o.spinSpeed),
      colors(o.colors),
      endSize(o.endSize),
      fadeOut(o.fadeOut),
      gravity(o.gravity),
      drag(o.drag),
      coneAngle(o.coneAngle),
      radius(o.radius),
      worldSpace(o.worldSpace),
      maxParticles(o.maxParticles),
      look(o.look),
      additive(o.additive),
      texture(o.texture) {}

void ParticleSystem::Awake() {
    Renderer::Awake();
    // Each copy gets its own sequence so copies of one effect do not move in lockstep.
    rng_.seed(uint32_t(HandleId().index * 2654435761u + 1u));
    if (playOnAwake) Play();
}

// Takes its bounds in either order. Equal bounds return without drawing a number, so a fixed range
// does not advance the sequence.
float ParticleSystem::Rand(float a, float b) {
    std::uniform_real_distribution<float> d(std::min(a, b), std::max(a, b));
    return a == b ? a : d(rng_);
}

void ParticleSystem::Play() {
    playing_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    distanceCarry_ = 0;
    // Makes the first frame only record a position, so an object moved while stopped leaves no
    // trail across the gap.
    hasLastPosition_ = false;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Vec3 origin = worldSpace ? GetObject().Position() : Vec3(0);
    for (int i = 0; i < count; ++i) Spawn(origin);
}

void ParticleSystem::Spawn(const Vec3& origin) {
    // At the cap a birth is dropped, not postponed: Simulate lowers its carries all the same, so
    // no backlog builds up.
    if (int(particles_.size()) >= maxParticles) return;
    Particle p;
    // A direction within the cone around up: uniform over the cap's area.
    float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.f, 180.f)));
    // Equal steps of the cosine cover equal areas of the sphere, so drawing it instead of the
    // angle avoids crowding at the axis. A coneAngle of 180 gives cosMax -1, the whole sphere; 0
    // gives 1, straight up.
    float cz = Rand(cosMax, 1.f);
    float sz = std::sqrt(std::max(0.f, 1 - cz * cz));
    float a = Rand(0, 2 * kPi);
    Vec3 dir{sz * std::cos(a), cz, sz * std::sin(a)};
    Vec3 offset{0};
    if (radius > 0) {
        Vec3 r{Rand(-1, 1), Rand(-1, 1), Rand(-1, 1)};
        if (glm::length(r) > 1) r = glm::normalize(r);
        offset = r * radius;
    }
    if (worldSpace) {
        // World-space particles take the object's rotation once, at birth. Local ones stay
        // unrotated here because the object's full matrix is applied to them later, as in
        // WorldBounds.
        Quat q = GetObject().Rotation();
        dir = q * dir;
        offset = q * offset;
    }
    p.position = origin + offset;
    p.velocity = dir * Rand(speed.x, speed.y);
    // The floor keeps age / lifetime in SizeOf and ColorOf from dividing by zero.
    p.lifetime = std::max(Rand(lifetime.x, lifetime.y), 1e-3f);
    p.size = Rand(size.x, size.y);
    p.rotation = Rand(0, 360);
    p.spin = Rand(spinSpeed.x, spinSpeed.y) * (Rand(0, 1) < 0.5f ? -1.f : 1.f);
    p.flip = Rand(0, 2 * kPi);
    // The upper bound stays just below the count so that truncation gives a valid index: 6 colours
    // draw from 0 to 5.999, hence 0 to 5.
    p.color = colors.empty() ? Color{} : colors[size_t(Rand(0, float(colors.size()) - 1e-3f))];
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move.
    float damp = drag > 0 ? 1.f / (1.f + drag * dt) : 1.f;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // The factor stays between 0 and 1 for any step, so a long frame slows a particle but
        // cannot reverse it: drag 2 with dt 0.5 halves the velocity.
        p.velocity *= damp;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        p.flip += dt * 6.f;
    }
    // Runs before emission so that expired particles free their places under maxParticles in the
    // same frame, and before the playing check so that particles still die after Stop.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!playing_) return;
    // Emit.
    Vec3 pos = GetObject().Position();
    if (rateOverTime > 0) {
        // The leftover fraction waits for the next frame: 20 per second at dt 0.02 adds 0.4 a
        // frame, so the third reaches 1.2, spawns one and keeps 0.2.
        emitCarry_ += rateOverTime * dt;
        Vec3 origin = worldSpace ? pos : Vec3(0);
        while (emitCarry_ >= 1) {
            Spawn(origin);
            emitCarry_ -= 1;
        }
    }
    if (rateOverDistance > 0 && hasLastPosition_) {
        float moved = glm::length(pos - lastPosition_);
        float before = distanceCarry_;
        distanceCarry_ += moved * rateOverDistance;
        int n = int(distanceCarry_);
        // Spread the new particles along the path since the last frame.
        for (int i = 0; i < n; ++i) {
            // Each particle sits where the running total passes a whole number, which keeps the
            // spacing even across frames. A carry of 0.5, a rate of 6 and a move of 0.5 total 3.5,
            // so three spawn at t = 0.5/3, 1.5/3 and 2.5/3.
            float t = moved > 0 ? (float(i + 1) - before) / (moved * rateOverDistance) : 1.f;
            Vec3 at = worldSpace ? Lerp(lastPosition_, pos, t) : Vec3(0);
            Spawn(at);
        }
        distanceCarry_ -= float(n);
    }
    lastPosition_ = pos;
    hasLastPosition_ = true;
    cycleTime_ += dt;
    if (cycleTime_ >= duration) {
        if (loop) {
            // Subtracting instead of zeroing keeps the overshoot, so cycles do not drift.
            cycleTime_ -= duration;
            if (burstCount > 0) Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    // Linear over life: size 0.3 with endSize 0.2 is 0.3 * 0.6 = 0.18 at half its life.
    return p.size * (1 + (endSize - 1) * t);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = p.color;
    if (fadeOut) {
        float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        // Full opacity for the first 60% of life, then a straight fall to zero: t = 0.8 gives 0.5.
        float fade = t < 0.6f ? 1.f : 1 - (t - 0.6f) / 0.4f;
        c.a *= fade;
    }
    if (look == Look::Star) c.a *= 0.6f + 0.4f * std::sin(p.flip * 2.f);  // twinkle
    return c;
}

Bounds ParticleSystem::WorldBounds() const {
    Bounds b;
    const Mat4& m = GetObject().LocalToWorld();
    Vec3 origin = GetObject().Position();
    b.Encapsulate(origin);
    for (const Particle& p : particles_) {
        Vec3 w = worldSpace ? p.position : Vec3(m * Vec4(p.position, 1));
        float s = std::max(p.size, SizeOf(p)) * 0.5f;
        b.Encapsulate(w - Vec3(s));
        b.Encapsulate(w + Vec3(s));
    }
    // The emitter itself counts, so a system about to burst is seen before its first particle.
    b.Encapsulate(origin - Vec3(0.5f));
    b.Encapsulate(origin + Vec3(0.5f));
    return b;
}

void ParticleSystem::ApplyPreset(Preset preset) {
    static const std::vector<Color> kParty{Color::Bytes(255, 82, 82),  Color::Bytes(255, 196, 0),
                                           Color::Bytes(64, 196, 255), Color::Bytes(105, 240, 120),
                                           Color::Bytes(224, 64, 251), Color::Bytes(255, 145, 0)};
    // Clears what a previous preset may have left, such as its rates, burst and loop; each case
    // sets the rest. Live particles and the playing state are untouched.
    endSize = 1;
    fadeOut = true;
    additive = false;
    rateOverTime = rateOverDistance = 0;
    burstCount = 0;
    loop = false;
    spinSpeed = {0, 0};
    radius = 0;
    switch (preset) {
        case Preset::Burst:
            duration = 0.5f;
            burstCount = 24;
            lifetime = {0.4f, 0.7f};
            speed = {3, 6};
            size = {0.15f, 0.3f};
            endSize = 0.2f;
            gravity = 6;
            drag = 2;
            coneAngle = 180;
            look = Look::Soft;
            colors = {Color{1, 1, 1, 1}};
            break;
        case Preset::Confetti:
            duration = 2.f;
            burstCount = 80;
            rateOverTime = 20;
            lifetime = {2.f, 3.f};
            speed = {6, 11};
            size = {0.18f, 0.3f};
            gravity = 5;
            drag = 1.5f;
            coneAngle = 35;
            radius = 0.5f;
            spinSpeed = {90, 360};
            look = Look::Flake;
            colors = kParty;
            break;
        case Preset::Sparkle:
            duration = 1.f;
            loop = true;
            rateOverTime = 12;
            lifetime = {0.5f, 0.9f};
            speed = {0.2f, 0.6f};
            size = {0.25f, 0.45f};
            endSize = 0.3f;
            gravity = 0;
            drag = 0;
            coneAngle = 180;
            radius = 0.6f;
            spinSpeed = {30, 90};
            look = Look::Star;
            additive = true;
            colors = {Color::Bytes(255, 245, 170), Color{1, 1, 1, 1}};
            break;
        case Preset::Trail:
            duration = 1.f;
            loop = true;
            rateOverDistance = 6;
            lifetime = {0.5f, 0.8f};
            speed = {0, 0.2f};
            size = {0.35f, 0.5f};
            endSize = 0.1f;
            gravity = 0;
            drag = 0;
            coneAngle = 180;
            look = Look::Soft;
            // Trail particles must stay where they were emitted; local ones would follow the
            // object.
            worldSpace = true;
            colors = {Color{1, 1, 1, 0.8f}};
            break;
    }
}

}  // namespace engine
