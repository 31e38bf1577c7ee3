#pragma once
// Particles simulated on the CPU with the game clock (frame by frame, scaled time) and drawn as
// camera-facing quads. Presets give the game's effects: bursts, confetti, sparkles and trails.
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

struct Particle {
    Vec3 position{0};  // world space, or local to the object when not `worldSpace`
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;   // world units at birth
    float rotation = 0;  // degrees, around the view axis
    float spin = 0;      // degrees per second
    float flip = 0;      // phase of a confetti piece's tumble, radians
    Color color;
};

class ParticleSystem : public Renderer {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<ParticleSystem>(); }
    enum class Preset { Burst, Confetti, Sparkle, Trail };
    enum class Look { Soft, Flake, Star };  // round glow, flat tumbling piece, four-point twinkle

    // --- timing ---
    bool playOnAwake = true;
    bool loop = false;
    float duration = 1.f;  // seconds of one emission cycle
    // --- emission ---
    float rateOverTime = 0;      // particles per second while playing
    float rateOverDistance = 0;  // particles per world unit the object moves while playing (trails)
    int burstCount = 0;          // particles at the start of each cycle
    // --- particles at birth: uniform in [x, y] ---
    Vec2 lifetime{1, 1};
    Vec2 speed{1, 2};
    Vec2 size{0.1f, 0.2f};
    Vec2 spinSpeed{0, 0};                          // degrees per second, random sign
    std::vector<Color> colors{Color{1, 1, 1, 1}};  // one picked at random per particle
    float endSize = 1.f;                           // size multiplier reached at the end of a particle's life
    bool fadeOut = true;                           // alpha falls to zero over the last part of life
    float gravity = 0;                             // downward acceleration, world units per second squared
    float drag = 0;                                // velocity * 1 / (1 + drag * dt) per frame
    // --- shape: directions within `coneAngle` of the object's up, from within `radius` of its origin ---
    float coneAngle = 30.f;  // degrees; 180 emits in every direction
    float radius = 0.f;
    bool worldSpace = true;
    int maxParticles = 1000;
    // --- look ---
    Look look = Look::Soft;
    bool additive = false;
    TexturePtr texture;  // null: the look's built-in picture

    ParticleSystem() : Renderer(Kind::Particles) {}
    ParticleSystem(const ParticleSystem& o);

    void Play();
    // Stops emitting; live particles finish their lives (or vanish with `clear`).
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    // One frame of `dt` seconds (called by the scene's frame pass).
    void Simulate(float dt);
    // Sets the fields for one of the game's effects.
    void ApplyPreset(Preset preset);

    const std::vector<Particle>& Particles() const { return particles_; }
    // Current size and colour of a particle after its life's fades.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    Bounds WorldBounds() const override;
    void Awake() override;
    const char* TypeName() const override { return "ParticleSystem"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ParticleSystem>(*this); }

  private:
    void Spawn(const Vec3& origin);
    float Rand(float a, float b);

    std::vector<Particle> particles_;
    std::minstd_rand rng_{12345};
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    float distanceCarry_ = 0;
    Vec3 lastPosition_{0};
    bool hasLastPosition_ = false;
};

}  // namespace engine
