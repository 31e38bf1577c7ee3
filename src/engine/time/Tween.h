#pragma once
// Tweens: values that move from where they are to a target over time, with delay, easing, loops and a
// completion callback. Each tween belongs to a target object and dies with it (no callback then).
//
//     TweenRef t = Tweens::Of(world).Move(obj, {0, 1, 5}, 0.5f)
//                      .SetEase(Ease::OutBack).SetDelay(0.2f).OnComplete([] { ... });
//
// A tween reads its start value when it starts (after its delay) and advances once a frame by the
// frame's scaled time, or inside each physics step when SetUpdateOnPhysicsStep is set; a time scale
// of 0 holds both kinds. They keep running while their target is inactive. Completion callbacks run at
// the end of the tween's update and may start tweens, kill tweens or destroy objects.
// A target with a Rigidbody: inside a physics step, moves and rotations go through the body
// (MovePosition naming only the tween's axes, MoveRotation), so they share the body with its other
// moves of the step, axis by axis, and a kinematic body pushes what it meets (PhysicsWorld.h); outside
// a step they teleport it. Move bodies with tweens on the physics step.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/System.h"
#include "engine/time/Ease.h"

namespace engine {

class World;
class Object;
class Tweens;
class Graphic;
class CanvasGroup;
struct Material;

enum class LoopType {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop runs backwards
    Incremental,  // every loop continues from where the previous one ended
};

enum class RotateMode {
    Fast,       // the shortest turn to the target orientation
    Beyond360,  // Euler angles interpolated as given: (0, 0, 360) is a full turn
};

// A checked handle to one tween (or sequence). Every call is a harmless no-op once the tween has ended,
// been killed or lost its target; setters return the handle so they chain.
class TweenRef {
  public:
    TweenRef() = default;

    // Alive: waiting for its delay, playing or paused.
    bool IsActive() const;
    bool IsPlaying() const;
    uint64_t Id() const { return id_; }
    explicit operator bool() const { return IsActive(); }

    TweenRef SetEase(Ease ease, float overshoot = kBackOvershoot, float period = 0) const;
    // Seconds before the tween starts (once, not between loops).
    TweenRef SetDelay(float seconds) const;
    // Number of runs; -1 runs forever.
    TweenRef SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The target is an offset from the start value.
    TweenRef SetRelative(bool relative = true) const;
    // Advance inside each physics step by the step's time instead of once a frame.
    TweenRef SetUpdateOnPhysicsStep(bool onStep = true) const;
    // Advance by real time, whatever the time scale (UI).
    TweenRef SetIgnoreTimeScale(bool ignore = true) const;
    TweenRef OnComplete(std::function<void()> fn) const;
    // Called after every update that wrote the value.
    TweenRef OnUpdate(std::function<void()> fn) const;
    TweenRef Pause() const;
    TweenRef Play() const;
    // Stops the tween where it is; with `complete`, jumps to its end and runs its completion first.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    // Length of one run, and of the whole timeline with delay and loops (endless: one run).
    float Duration() const;
    float FullDuration() const;

    // --- sequences (see Tweens::Sequence); ignored on plain tweens ---
    // Adds a tween that starts when everything added so far has ended.
    TweenRef Append(TweenRef t) const;
    // Adds a tween that starts with the previously appended one.
    TweenRef Join(TweenRef t) const;
    // Adds a tween at a time from the sequence's start.
    TweenRef Insert(float at, TweenRef t) const;
    TweenRef AppendInterval(float seconds) const;
    TweenRef AppendCallback(std::function<void()> fn) const;

  private:
    friend class Tweens;
    TweenRef(Tweens* sys, uint64_t id);
    template <class F>
    TweenRef With(F&& change) const;
    Ref<Tweens> sys_;
    uint64_t id_ = 0;
};

// The world's tweens; an engine system (Tweens::Of(world)). Runs before the physics system in each
// step and before the animators in each frame.
class Tweens final : public System, public Handled {
  public:
    Tweens();
    ~Tweens() override;
    static Tweens& Of(World& world);
    static Tweens& Of(const Object& target);

    // Ease of new tweens (punch tweens start linear).
    Ease defaultEase = Ease::OutQuad;

    // --- transforms (the target owns the tween) ---
    TweenRef Move(Object* target, Vec3 to, float duration);
    TweenRef MoveX(Object* target, float to, float duration);
    TweenRef MoveY(Object* target, float to, float duration);
    TweenRef MoveZ(Object* target, float to, float duration);
    TweenRef LocalMove(Object* target, Vec3 to, float duration);
    TweenRef LocalMoveX(Object* target, float to, float duration);
    TweenRef LocalMoveY(Object* target, float to, float duration);
    TweenRef LocalMoveZ(Object* target, float to, float duration);
    // World rotation to Euler degrees.
    TweenRef Rotate(Object* target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
    TweenRef LocalRotate(Object* target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
    // Local scale.
    TweenRef Scale(Object* target, Vec3 to, float duration);
    TweenRef Scale(Object* target, float uniform, float duration) {
        return Scale(target, Vec3(uniform), duration);
    }
    // Shakes the local scale out by `punch` and back to where it was, `vibrato` swings a second; with
    // `elasticity` 0 it only swings outwards, with 1 as far inwards as outwards.
    TweenRef PunchScale(Object* target, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    TweenRef PunchPosition(Object* target, Vec3 punch, float duration, int vibrato = 10,
                           float elasticity = 1);

    // --- values reached through hooks (material and UI colours, rect positions); `target` owns them ---
    TweenRef Color(Object* target, std::function<engine::Color()> get,
                   std::function<void(const engine::Color&)> set, engine::Color to, float duration);
    // Alpha only; the colour channels are read fresh on every update.
    TweenRef Fade(Object* target, std::function<engine::Color()> get,
                  std::function<void(const engine::Color&)> set, float alpha, float duration);
    // The colour (or only the alpha) of a UI graphic, of a material, or the alpha of a canvas group. The
    // graphic's or group's object owns the tween; a material's tween belongs to `owner` and keeps the
    // material alive while it runs (every renderer sharing it changes).
    TweenRef Color(Graphic* graphic, engine::Color to, float duration);
    TweenRef Fade(Graphic* graphic, float alpha, float duration);
    TweenRef Color(Object* owner, std::shared_ptr<Material> material, engine::Color to, float duration);
    TweenRef Fade(Object* owner, std::shared_ptr<Material> material, float alpha, float duration);
    TweenRef Fade(CanvasGroup* group, float alpha, float duration);
    TweenRef AnchoredPos(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                         Vec2 to, float duration);
    TweenRef AnchoredPosX(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                          float to, float duration);
    TweenRef AnchoredPosY(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                          float to, float duration);
    TweenRef Vector(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 to,
                    float duration);
    // A plain number from `from` to `to`, handed to `onUpdate`; `owner` (may be null) kills it.
    TweenRef Float(Object* owner, float from, float to, float duration, std::function<void(float)> onUpdate);
    // Runs `fn` after `seconds` (a tween with nothing to move).
    TweenRef DelayedCall(Object* owner, float seconds, std::function<void()> fn);
    // An empty timeline to fill with Append/Join/Insert; `owner` (may be null) kills it and its parts.
    TweenRef Sequence(Object* owner = nullptr);

    // Kills every tween of `target`; returns how many.
    int Kill(const Object* target, bool complete = false);
    void KillAll();
    bool IsTweening(const Object* target) const;
    // Live tweens, sequences and their parts.
    size_t Count() const;

    int Order() const override { return -100; }
    void FixedStep(float dt) override;
    void Frame(float dt) override;

    // Internal: one tween's state, and what it moves.
    struct Item;
    enum class Kind : uint8_t;

  private:
    friend class TweenRef;
    TweenRef Create(Kind kind, Object* target, float duration);
    TweenRef CreateOn(Kind kind, Object* target, Vec3 given, float duration, const char* what);
    TweenRef CreateHook(Object* target, std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                        Vec4 to, uint8_t mask, float duration);
    // Restricts a vector tween to one component; the others are left to other writers.
    TweenRef OnlyAxis(TweenRef r, int axis);
    Item* Find(uint64_t id) const;
    void Advance(bool physicsStep, float dt, float unscaledDt);
    bool Alive(Item& it);
    static bool TargetGone(const Item& it);
    void Begin(Item& it);
    void Goto(Item& it, double time, bool callbacks);
    void GotoSequence(Item& seq, double time, bool callbacks);
    void MoveParts(Item& seq, double from, double to, bool callbacks);
    void Apply(Item& it, int loop, float u);
    void Finish(Item& it);
    void Release(Item& it);
    void Compact();

    std::vector<std::unique_ptr<Item>> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // live slots in creation order
    std::unordered_map<const Object*, int> targetCounts_;
    bool dirty_ = false;
};

}  // namespace engine
