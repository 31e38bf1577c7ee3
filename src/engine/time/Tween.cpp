/*
 * Moves positions, rotations, scales, hooked values and numbers from a start to an end over time.
 * Each tween is an Item in a reusable slot, and a TweenRef names it by slot and generation, so a
 * handle to an ended tween finds nothing. Advance walks the tweens in creation order and passes
 * their new time to Goto, or to GotoSequence, which moves its parts through MoveParts. Goto has
 * Begin read the start value once the delay is over, and Apply writes the value for the current
 * run. Ending a tween only marks it; Compact frees the slots after the walk.
 */
#include "engine/time/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

namespace engine {

enum class Tweens::Kind : uint8_t {
    Position,
    LocalPosition,
    Rotation,
    LocalRotation,
    Scale,
    PunchScale,
    PunchPosition,
    Hook,      // a value reached through get/set hooks
    Float,     // a number handed to a callback
    Callback,  // nothing moves; the completion is the point
    Sequence,
};

// State of one tween or sequence. Create resets it and Release clears it, but the generation is
// carried over; it is never 0 in use, as it starts at 1 and Release skips 0.
struct Tweens::Item {
    // One part of a sequence: where it starts and how long its whole run lasts.
    struct Part {
        uint64_t id;
        double start;
        double length;
    };

    uint32_t generation = 1;
    bool live = false;
    bool killed = false;
    Kind kind = Kind::Float;
    uint8_t mask = 0xF;    // components written
    bool partial = false;  // the others are read back from the target on every write
    bool hasTarget = false;
    bool started = false;
    bool completed = false;
    bool relative = false;
    bool physics = false;
    bool unscaled = false;
    bool paused = false;
    RotateMode rotate = RotateMode::Fast;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    float overshoot = kBackOvershoot;
    float period = 0;
    int loops = 1;
    int vibrato = 10;
    float elasticity = 1;
    float duration = 0;
    float delay = 0;
    double time = 0;  // seconds since creation, delay included
    Ref<Object> target;
    const Object* targetPtr = nullptr;
    // The offset by one leaves 0 free to mean no sequence, as slot 0 is a valid slot. Advance
    // passes over tweens with a parent, since the sequence sets their time.
    uint32_t parent = 0;  // slot + 1 of the owning sequence
    Vec4 from{0};
    Vec4 to{0};
    Vec4 given{0};  // the target as passed in (an offset when relative)
    std::function<Vec4()> get;
    std::function<void(const Vec4&)> set;
    std::function<void(float)> onValue;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    // sequences
    std::vector<Part> parts;
    double lastStart = 0;
    double pos = 0;
    int lastLoop = -1;

    int Runs() const { return loops < 0 ? 1 : std::max(loops, 1); }
};

namespace {

constexpr uint8_t kXYZ = 0x7;

uint64_t MakeId(uint32_t index, uint32_t generation) {
    return (uint64_t(generation) << 32) | index;
}

Vec4 FromQuat(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat ToQuat(const Vec4& v) {
    return glm::normalize(Quat(v.w, v.x, v.y, v.z));
}

// Swing of a punch at progress u: out to 1, back past 0 by `elasticity`, out again, each swing weaker,
// ending at rest. Later swings last longer.
float PunchAt(float u, int swings, float elasticity) {
    // Swing i takes a share of i + 1 parts. With 3 swings and elasticity 1 the total is 6, so the
    // swings last 1/6, 2/6 and 3/6 of the time and end at 1, -0.67 and 0.
    const float total = swings * (swings + 1) / 2.f;
    float acc = 0, prev = 0, strength = 1;
    for (int i = 0; i < swings; ++i) {
        float target = i == swings - 1 ? 0.f : i == 0 ? 1.f : (i % 2 ? -strength * elasticity : strength);
        float w = (i + 1) / total;
        if (u <= acc + w || i == swings - 1) {
            float s = std::clamp((u - acc) / w, 0.f, 1.f);
            s = 1 - (1 - s) * (1 - s);
            return prev + (target - prev) * s;
        }
        acc += w;
        prev = target;
        strength -= strength / swings;
    }
    return 0;
}

// Progress of a timeline `e` seconds after its delay: which run, how far into it, and whether done.
void Progress(float duration, int loops, double e, int& loop, float& u, bool& done) {
    // With a duration of 2 and 3 loops, e = 5 gives run 2 at u = 0.5, and e = 6 gives run 2 at u =
    // 1 and done. Ending on the last run, not on run 3, keeps the direction of a Yoyo right.
    int runs = loops < 0 ? -1 : std::max(loops, 1);
    // A timeline without length is done at once, even an endless one, which also avoids dividing
    // by zero.
    if (duration <= 0) {
        loop = runs < 0 ? 0 : runs - 1;
        u = 1;
        done = true;
        return;
    }
    double n = std::max(0.0, e / duration);
    if (runs >= 0 && n >= runs) {
        loop = runs - 1;
        u = 1;
        done = true;
        return;
    }
    loop = int(n);  // n >= 0, so truncation is the floor
    u = float(n - loop);
    done = false;
}

// Runs game code from inside the tween loop; a throw is logged and the loop goes on.
template <class F>
void Guarded(F&& f, const char* what) {
    try {
        f();
    } catch (const std::exception& e) {
        LogError(std::string("tween ") + what + " threw: " + e.what());
    } catch (...) {
        LogError(std::string("tween ") + what + " threw: unknown exception");
    }
}

void RunCallback(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    std::function<void()> copy = fn;  // the callback may replace itself
    Guarded(copy, what);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TweenRef

TweenRef::TweenRef(Tweens* sys, uint64_t id) : sys_(sys), id_(id) {}

// Puts sys and it into the calling method, or leaves it with ret when the system or the tween is
// gone. In a void method ret is empty.
#define RS_TWEEN_ITEM_OR_RETURN(ret)                   \
    Tweens* sys = sys_.Get();                          \
    Tweens::Item* it = sys ? sys->Find(id_) : nullptr; \
    if (!it) return ret

bool TweenRef::IsActive() const {
    RS_TWEEN_ITEM_OR_RETURN(false);
    return sys->Alive(*it);
}

bool TweenRef::IsPlaying() const {
    RS_TWEEN_ITEM_OR_RETURN(false);
    return !it->paused && sys->Alive(*it);
}

template <class F>
TweenRef TweenRef::With(F&& change) const {
    Tweens* sys = sys_.Get();
    if (Tweens::Item* it = sys ? sys->Find(id_) : nullptr) change(*it);
    return *this;
}

TweenRef TweenRef::SetEase(Ease ease, float overshoot, float period) const {
    return With([&](Tweens::Item& it) {
        it.ease = ease;
        it.overshoot = overshoot;
        it.period = period;
    });
}

TweenRef TweenRef::SetDelay(float seconds) const {
    return With([&](Tweens::Item& it) { it.delay = std::max(0.f, seconds); });
}

TweenRef TweenRef::SetLoops(int loops, LoopType type) const {
    return With([&](Tweens::Item& it) {
        it.loops = loops < 0 ? -1 : std::max(loops, 1);
        it.loopType = type;
    });
}

TweenRef TweenRef::SetRelative(bool relative) const {
    return With([&](Tweens::Item& it) { it.relative = relative; });
}

TweenRef TweenRef::SetUpdateOnPhysicsStep(bool onStep) const {
    return With([&](Tweens::Item& it) { it.physics = onStep; });
}

TweenRef TweenRef::SetIgnoreTimeScale(bool ignore) const {
    return With([&](Tweens::Item& it) { it.unscaled = ignore; });
}

TweenRef TweenRef::OnComplete(std::function<void()> fn) const {
    return With([&](Tweens::Item& it) { it.onComplete = std::move(fn); });
}

TweenRef TweenRef::OnUpdate(std::function<void()> fn) const {
    return With([&](Tweens::Item& it) { it.onUpdate = std::move(fn); });
}

TweenRef TweenRef::Pause() const {
    return With([](Tweens::Item& it) { it.paused = true; });
}

TweenRef TweenRef::Play() const {
    return With([](Tweens::Item& it) { it.paused = false; });
}

// With complete, jumps to the end with callbacks, then marks the tween. The item can still be used
// after those callbacks, because its slot is released only by Compact.
void TweenRef::Kill(bool complete) const {
    RS_TWEEN_ITEM_OR_RETURN();
    if (complete && sys->Alive(*it)) {
        if (it->loops < 0) {
            // An endless tween completes at the end of its current run.
            int loop;
            float u;
            bool done;
            Progress(it->duration, -1, std::max(0.0, it->time - it->delay), loop, u, done);
            // Five seconds into an endless tween of duration 2 without delay the run is 2, so
            // loops becomes 3 and the end lies at 6 seconds.
            it->loops = loop + 1;
        }
        double end = it->delay + double(it->duration) * it->Runs();
        if (it->kind == Tweens::Kind::Sequence)
            sys->GotoSequence(*it, end, true);
        else
            sys->Goto(*it, end, true);
    }
    sys->Finish(*it);
}

float TweenRef::Duration() const {
    RS_TWEEN_ITEM_OR_RETURN(0.f);
    return it->duration;
}

float TweenRef::FullDuration() const {
    RS_TWEEN_ITEM_OR_RETURN(0.f);
    return it->delay + it->duration * it->Runs();
}

// Places a tween at a time of the sequence. Its delay, duration and loops are read here once, so
// they have to be set before. Refused are a tween that is gone, belongs to a sequence already or
// to another system, and the sequence itself.
TweenRef TweenRef::Insert(float at, TweenRef t) const {
    RS_TWEEN_ITEM_OR_RETURN(*this);
    Tweens::Item* part = sys->Find(t.id_);
    if (it->kind != Tweens::Kind::Sequence || !part || part == it || part->parent != 0 || t.sys_.Get() != sys)
        return *this;
    if (part->loops < 0) {
        LogWarn("an endless tween in a sequence runs once");
        part->loops = 1;
    }
    // The delay moves into the start. At 1 with a delay of 0.5, a duration of 2 and 2 loops, the
    // part starts at 1.5, lasts 4 and stretches the sequence to at least 5.5.
    double start = std::max(0.f, at) + part->delay;
    double length = double(part->duration) * part->Runs();
    part->delay = 0;
    part->parent = uint32_t(id_ & 0xffffffffu) + 1;
    part->physics = it->physics;
    it->parts.push_back({t.id_, start, length});
    // Without the part's delay, so Join lines up with where the part was placed and not with where
    // it begins to move.
    it->lastStart = std::max(0.f, at);
    it->duration = float(std::max<double>(it->duration, start + length));
    return *this;
}

TweenRef TweenRef::Append(TweenRef t) const {
    RS_TWEEN_ITEM_OR_RETURN(*this);
    return Insert(it->duration, t);
}

// Starts a tween together with the last part placed. lastStart stays as it was, so several joins
// in a row share one start.
TweenRef TweenRef::Join(TweenRef t) const {
    RS_TWEEN_ITEM_OR_RETURN(*this);
    double at = it->lastStart;
    Insert(float(at), t);
    it->lastStart = at;
    return *this;
}

TweenRef TweenRef::AppendInterval(float seconds) const {
    RS_TWEEN_ITEM_OR_RETURN(*this);
    if (it->kind == Tweens::Kind::Sequence) it->duration += std::max(0.f, seconds);
    return *this;
}

TweenRef TweenRef::AppendCallback(std::function<void()> fn) const {
    RS_TWEEN_ITEM_OR_RETURN(*this);
    if (it->kind != Tweens::Kind::Sequence) return *this;
    // A part without length whose completion fires when the playhead gets to it going forward. It
    // has no target of its own and is dropped along with the sequence.
    TweenRef call = sys->Create(Tweens::Kind::Callback, nullptr, 0);
    call.OnComplete(std::move(fn));
    return Append(call);
}

#undef RS_TWEEN_ITEM_OR_RETURN

// ---------------------------------------------------------------------------------------------
// Tweens

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

Tweens& Tweens::Of(World& world) {
    return world.Sys<Tweens>();
}
Tweens& Tweens::Of(const Object& target) {
    return target.GetWorld().Sys<Tweens>();
}

// Takes a free slot or adds one. The old generation survives the reset; Release has already raised
// it, so handles from the slot's former use no longer match. Slots are held by pointer, so an Item
// stays at its address when a callback creates more tweens.
TweenRef Tweens::Create(Kind kind, Object* target, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back(std::make_unique<Item>());
    }
    Item& it = *slots_[index];
    uint32_t generation = it.generation;
    it = Item{};
    it.generation = generation;
    it.live = true;
    it.kind = kind;
    it.duration = std::max(0.f, duration);
    // PunchAt shapes a punch by itself, so the default ease must not bend it further.
    it.ease = (kind == Kind::PunchScale || kind == Kind::PunchPosition) ? Ease::Linear : defaultEase;
    if (target) {
        it.hasTarget = true;
        it.target = target;
        it.targetPtr = target;
        ++targetCounts_[target];
    }
    order_.push_back(index);
    return TweenRef(this, MakeId(index, generation));
}

Tweens::Item* Tweens::Find(uint64_t id) const {
    uint32_t index = uint32_t(id & 0xffffffffu);
    uint32_t generation = uint32_t(id >> 32);
    if (index >= slots_.size()) return nullptr;
    Item* it = slots_[index].get();
    // A tween whose target has been removed is gone (it is dropped at the next advance), so removing
    // many tweened objects costs no search per object.
    return it->live && !it->killed && it->generation == generation && !TargetGone(*it) ? it : nullptr;
}

// hasTarget tells a tween made without a target from one whose target is gone; the reference is
// empty in both cases.
bool Tweens::TargetGone(const Item& it) {
    return it.hasTarget && !it.target.Get();
}

// Not a pure test: a tween whose object is gone or marked as destroyed is finished here. Callers
// ask again after running game code, which may have killed the tween or destroyed its object.
bool Tweens::Alive(Item& it) {
    if (it.killed) return false;
    if (it.hasTarget) {
        Object* o = it.target.Get();
        if (!o || o->IsDestroyed()) {
            Finish(it);
            return false;
        }
    }
    return true;
}

namespace {

TweenRef NeedTarget(const char* what) {
    LogWarn(std::string("tween ") + what + " without a target ignored");
    return {};
}

}  // namespace

TweenRef Tweens::CreateOn(Kind kind, Object* target, Vec3 given, float duration, const char* what) {
    if (!target) return NeedTarget(what);
    TweenRef r = Create(kind, target, duration);
    // Only the end is stored. Begin reads the start value after the delay, so the tween sets out
    // from wherever the object is by then.
    Find(r.id_)->given = Vec4(given, 0);
    return r;
}

TweenRef Tweens::Move(Object* target, Vec3 to, float duration) {
    return CreateOn(Kind::Position, target, to, duration, "Move");
}

TweenRef Tweens::LocalMove(Object* target, Vec3 to, float duration) {
    return CreateOn(Kind::LocalPosition, target, to, duration, "LocalMove");
}

// Limits a tween to one component: axis 1 gives mask 0x2. Because the others are read back on each
// write, a MoveX and a MoveY can run on one object together. An empty handle from a null target
// passes through unchanged.
TweenRef Tweens::OnlyAxis(TweenRef r, int axis) {
    if (Item* it = Find(r.id_)) {
        it->mask = uint8_t(1u << axis);
        it->partial = true;
    }
    return r;
}

namespace {

Vec3 OnAxis(int axis, float value) {
    Vec3 v(0);
    v[axis] = value;
    return v;
}

}  // namespace

TweenRef Tweens::MoveX(Object* target, float to, float duration) {
    return OnlyAxis(Move(target, OnAxis(0, to), duration), 0);
}
TweenRef Tweens::MoveY(Object* target, float to, float duration) {
    return OnlyAxis(Move(target, OnAxis(1, to), duration), 1);
}
TweenRef Tweens::MoveZ(Object* target, float to, float duration) {
    return OnlyAxis(Move(target, OnAxis(2, to), duration), 2);
}
TweenRef Tweens::LocalMoveX(Object* target, float to, float duration) {
    return OnlyAxis(LocalMove(target, OnAxis(0, to), duration), 0);
}
TweenRef Tweens::LocalMoveY(Object* target, float to, float duration) {
    return OnlyAxis(LocalMove(target, OnAxis(1, to), duration), 1);
}
TweenRef Tweens::LocalMoveZ(Object* target, float to, float duration) {
    return OnlyAxis(LocalMove(target, OnAxis(2, to), duration), 2);
}

TweenRef Tweens::Rotate(Object* target, Vec3 euler, float duration, RotateMode mode) {
    TweenRef r = CreateOn(Kind::Rotation, target, euler, duration, "Rotate");
    if (Item* it = Find(r.id_)) it->rotate = mode;
    return r;
}

TweenRef Tweens::LocalRotate(Object* target, Vec3 euler, float duration, RotateMode mode) {
    TweenRef r = CreateOn(Kind::LocalRotation, target, euler, duration, "LocalRotate");
    if (Item* it = Find(r.id_)) it->rotate = mode;
    return r;
}

TweenRef Tweens::Scale(Object* target, Vec3 to, float duration) {
    return CreateOn(Kind::Scale, target, to, duration, "Scale");
}

TweenRef Tweens::PunchScale(Object* target, Vec3 punch, float duration, int vibrato, float elasticity) {
    TweenRef r = CreateOn(Kind::PunchScale, target, punch, duration, "PunchScale");
    Item* it = Find(r.id_);
    if (!it) return r;
    it->vibrato = std::max(vibrato, 1);
    it->elasticity = std::clamp(elasticity, 0.f, 1.f);
    return r;
}

TweenRef Tweens::PunchPosition(Object* target, Vec3 punch, float duration, int vibrato, float elasticity) {
    TweenRef r = PunchScale(target, punch, duration, vibrato, elasticity);
    if (Item* it = Find(r.id_)) it->kind = Kind::PunchPosition;
    return r;
}

TweenRef Tweens::CreateHook(Object* target, std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                            Vec4 to, uint8_t mask, float duration) {
    TweenRef r = Create(Kind::Hook, target, duration);
    Item* it = Find(r.id_);
    it->get = std::move(get);
    it->set = std::move(set);
    it->given = to;
    it->mask = mask;
    return r;
}

namespace {

std::function<Vec4()> ColorGetter(std::function<Color()> get) {
    return [get = std::move(get)] {
        Color c = get();
        return Vec4(c.r, c.g, c.b, c.a);
    };
}
std::function<void(const Vec4&)> ColorSetter(std::function<void(const Color&)> set) {
    return [set = std::move(set)](const Vec4& v) { set(Color(v.x, v.y, v.z, v.w)); };
}
std::function<Vec4()> Vec2Getter(std::function<Vec2()> get) {
    return [get = std::move(get)] { return Vec4(get(), 0, 0); };
}
std::function<void(const Vec4&)> Vec2Setter(std::function<void(const Vec2&)> set) {
    return [set = std::move(set)](const Vec4& v) { set(Vec2(v)); };
}

}  // namespace

TweenRef Tweens::Color(Object* target, std::function<engine::Color()> get,
                       std::function<void(const engine::Color&)> set, engine::Color to, float duration) {
    if (!get || !set) return NeedTarget("Color");
    return CreateHook(target, ColorGetter(std::move(get)), ColorSetter(std::move(set)),
                      Vec4(to.r, to.g, to.b, to.a), 0xF, duration);
}

TweenRef Tweens::Fade(Object* target, std::function<engine::Color()> get,
                      std::function<void(const engine::Color&)> set, float alpha, float duration) {
    if (!get || !set) return NeedTarget("Fade");
    TweenRef r = CreateHook(target, ColorGetter(std::move(get)), ColorSetter(std::move(set)),
                            Vec4(0, 0, 0, alpha), 0x8, duration);
    // Red, green and blue are read back on each write, so a fade does not undo color changes made
    // while it runs.
    Find(r.id_)->partial = true;
    return r;
}

TweenRef Tweens::AnchoredPos(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                             Vec2 to, float duration) {
    if (!get || !set) return NeedTarget("AnchoredPos");
    return CreateHook(target, Vec2Getter(std::move(get)), Vec2Setter(std::move(set)), Vec4(to, 0, 0), 0x3,
                      duration);
}

TweenRef Tweens::AnchoredPosX(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                              float to, float duration) {
    return OnlyAxis(AnchoredPos(target, std::move(get), std::move(set), Vec2(to, 0), duration), 0);
}

TweenRef Tweens::AnchoredPosY(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                              float to, float duration) {
    return OnlyAxis(AnchoredPos(target, std::move(get), std::move(set), Vec2(0, to), duration), 1);
}

TweenRef Tweens::Vector(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                        Vec3 to, float duration) {
    if (!get || !set) return NeedTarget("Vector");
    return CreateHook(
        target, [get = std::move(get)] { return Vec4(get(), 0); },
        [set = std::move(set)](const Vec4& v) { set(Vec3(v)); }, Vec4(to, 0), kXYZ, duration);
}

TweenRef Tweens::Float(Object* owner, float from, float to, float duration,
                       std::function<void(float)> onUpdate) {
    TweenRef r = Create(Kind::Float, owner, duration);
    Item* it = Find(r.id_);
    it->from = Vec4(from, 0, 0, 0);
    it->given = Vec4(to, 0, 0, 0);
    it->onValue = std::move(onUpdate);
    return r;
}

TweenRef Tweens::DelayedCall(Object* owner, float seconds, std::function<void()> fn) {
    TweenRef r = Create(Kind::Callback, owner, 0);
    Item* it = Find(r.id_);
    // The wait is the delay and the duration is 0, so the first update at or past it completes the
    // tween. Even with 0 seconds fn runs in an update, not inside this call.
    it->delay = std::max(0.f, seconds);
    it->onComplete = std::move(fn);
    return r;
}

// Starts with no length; Insert and AppendInterval extend it. Left empty, it completes at its
// first update that moves time.
TweenRef Tweens::Sequence(Object* owner) {
    TweenRef r = Create(Kind::Sequence, owner, 0);
    Find(r.id_)->ease = Ease::Linear;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Running

namespace {

Vec4 ReadTarget(Object& o, Tweens::Kind kind, bool asEuler);

}  // namespace

// Fixes both ends of the move, once per tween. Rewinding a sequence does not run it again, so
// later runs repeat the same path. Fast rotations are kept as quaternions, Beyond360 ones as Euler
// angles, which can hold more than a full turn.
void Tweens::Begin(Item& it) {
    it.started = true;
    if (it.kind == Kind::Float) {
        it.to = it.relative ? it.from + it.given : it.given;
        return;
    }
    if (it.kind == Kind::Callback || it.kind == Kind::Sequence) return;
    Object* o = it.target.Get();
    bool rotation = it.kind == Kind::Rotation || it.kind == Kind::LocalRotation;
    if (rotation && it.relative) it.rotate = RotateMode::Beyond360;  // an offset in degrees, taken literally
    bool euler = rotation && it.rotate == RotateMode::Beyond360;
    if (it.kind == Kind::Hook) {
        Guarded([&] { it.from = it.get(); }, "getter");
    } else {
        it.from = ReadTarget(*o, it.kind, euler);
    }
    if (rotation && !euler) {
        Vec4 to = FromQuat(EulerToQuat(Vec3(it.given)));
        // q and -q are the same rotation. The sign closer to the start makes the turn take the
        // shorter way.
        if (glm::dot(to, it.from) < 0) to = -to;
        it.to = to;
        return;
    }
    if (it.kind == Kind::PunchScale || it.kind == Kind::PunchPosition) {
        it.to = it.given;  // the punch itself
        return;
    }
    // A component outside the mask gets equal ends and so stays still. A relative MoveX by 2 from
    // (1, 5, 0) ends at (3, 5, 0).
    for (int i = 0; i < 4; ++i) {
        bool written = (it.mask >> i) & 1;
        it.to[i] = !written ? it.from[i] : it.relative ? it.from[i] + it.given[i] : it.given[i];
    }
}

namespace {

Vec4 ReadTarget(Object& o, Tweens::Kind kind, bool asEuler) {
    switch (kind) {
        case Tweens::Kind::Position:
            return Vec4(o.Position(), 0);
        case Tweens::Kind::LocalPosition:
        case Tweens::Kind::PunchPosition:
            return Vec4(o.LocalPosition(), 0);
        case Tweens::Kind::Rotation:
            return asEuler ? Vec4(o.Euler(), 0) : FromQuat(o.Rotation());
        case Tweens::Kind::LocalRotation:
            return asEuler ? Vec4(o.LocalEuler(), 0) : FromQuat(o.LocalRotation());
        case Tweens::Kind::Scale:
        case Tweens::Kind::PunchScale:
            return Vec4(o.LocalScale(), 0);
        default:
            return Vec4(0);
    }
}

}  // namespace

namespace {

// Inside a physics step a tween on a body's object moves the body, naming only the axes it writes, so
// the body's other moves of the step keep theirs. False when the kind is not a pose.
bool MoveBody(Rigidbody& rb, const Object& o, const Tweens::Item& it, const Vec4& v) {
    const Object* parent = o.Parent();
    const uint32_t axes = it.partial ? uint32_t(it.mask & kXYZ) : uint32_t(MoveXYZ);
    switch (it.kind) {
        case Tweens::Kind::Position:
            rb.MovePosition(Vec3(v), axes);
            return true;
        case Tweens::Kind::LocalPosition:
        case Tweens::Kind::PunchPosition: {
            if (!parent) {
                rb.MovePosition(Vec3(v), axes);
                return true;
            }
            // Local axes are world axes only under an unrotated parent.
            bool aligned = std::abs(parent->Rotation().w) > 0.999999f;
            // w is the cosine of half the angle, so aligned means a turn below about 0.16 degrees.
            // Under a turned parent a change along local x can reach several world axes, and
            // naming just one would lose part of the move.
            rb.MovePosition(parent->TransformPoint(Vec3(v)), aligned ? axes : uint32_t(MoveXYZ));
            return true;
        }
        case Tweens::Kind::Rotation:
        case Tweens::Kind::LocalRotation: {
            Quat q = it.rotate == RotateMode::Fast ? ToQuat(v) : EulerToQuat(Vec3(v));
            if (it.kind == Tweens::Kind::LocalRotation && parent) q = parent->Rotation() * q;
            rb.MoveRotation(q);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

void Tweens::Apply(Item& it, int loop, float u) {
    if (it.kind == Kind::Callback) return;
    // Odd runs of a Yoyo are mirrored before easing, so the way back retraces the same curve: u =
    // 0.25 in run 1 is eased as 0.75.
    bool backwards = it.loopType == LoopType::Yoyo && (loop % 2) != 0;
    float k = backwards ? 1 - u : u;
    float e = EaseValue(it.ease, k, it.overshoot, it.period);
    Vec4 v;
    bool punch = it.kind == Kind::PunchScale || it.kind == Kind::PunchPosition;
    bool rotation = it.kind == Kind::Rotation || it.kind == Kind::LocalRotation;
    if (punch) {
        // vibrato counts swings per second: 10 over 0.5 seconds gives 5. Two are the least, one
        // out and one back to rest.
        int swings = std::max(2, int(it.vibrato * it.duration));
        v = it.from + it.to * PunchAt(e, swings, it.elasticity);
    } else if (rotation && it.rotate == RotateMode::Fast) {
        v = FromQuat(glm::slerp(ToQuat(it.from), ToQuat(it.to), e));
    } else {
        // Incremental adds the whole distance for each run before: from 0 to 3, run 2 at e = 0.5
        // gives 1.5 + 6 = 7.5.
        v = it.from + (it.to - it.from) * e;
        if (it.loopType == LoopType::Incremental) v += (it.to - it.from) * float(loop);
    }
    if (it.kind == Kind::Float) {
        if (it.onValue) Guarded([&] { it.onValue(v.x); }, "update");
        return;
    }
    if (it.kind == Kind::Hook) {
        if (it.partial) {
            Vec4 cur = v;
            Guarded([&] { cur = it.get(); }, "getter");
            for (int i = 0; i < 4; ++i)
                if ((it.mask >> i) & 1) cur[i] = v[i];
            v = cur;
        }
        Guarded([&] { it.set(v); }, "setter");
        return;
    }
    Object* o = it.target.Get();
    if (!o) return;
    if (it.partial) {
        Vec4 cur = ReadTarget(*o, it.kind, false);
        for (int i = 0; i < 3; ++i)
            if ((it.mask >> i) & 1) cur[i] = v[i];
        v = cur;
    }
    if (Rigidbody* rb = Rigidbody::MovedThrough(*o))
        if (MoveBody(*rb, *o, it, v)) return;
    switch (it.kind) {
        case Kind::Position:
            o->SetPosition(Vec3(v));
            break;
        case Kind::LocalPosition:
        case Kind::PunchPosition:
            o->SetLocalPosition(Vec3(v));
            break;
        case Kind::Scale:
        case Kind::PunchScale:
            o->SetLocalScale(Vec3(v));
            break;
        case Kind::Rotation:
            if (it.rotate == RotateMode::Fast)
                o->SetRotation(ToQuat(v));
            else
                o->SetEuler(Vec3(v));
            break;
        case Kind::LocalRotation:
            if (it.rotate == RotateMode::Fast)
                o->SetLocalRotation(ToQuat(v));
            else
                o->SetLocalEuler(Vec3(v));
            break;
        default:
            break;
    }
}

// Sets a tween to an absolute time since its creation, delay included, and may also move it back.
// Game code runs inside Apply and onUpdate, hence the repeated Alive checks before anything more
// is done.
void Tweens::Goto(Item& it, double time, bool callbacks) {
    it.time = time;
    if (time < it.delay) return;
    if (!it.started) Begin(it);
    int loop;
    float u;
    bool done;
    Progress(it.duration, it.loops, time - it.delay, loop, u, done);
    Apply(it, loop, u);
    if (!Alive(it)) return;
    if (callbacks) RunCallback(it.onUpdate, "update");
    // completed keeps the completion from running twice; MoveParts clears it when a sequence
    // rewinds past the part.
    if (done && !it.completed) {
        it.completed = true;
        if (callbacks && Alive(it)) RunCallback(it.onComplete, "completion");
    }
}

// Moves a sequence to an absolute time, driving its parts from the old playhead to the new one
// instead of setting each afresh, so callbacks passed on the way forward are run.
void Tweens::GotoSequence(Item& seq, double time, bool callbacks) {
    seq.time = time;
    if (time < seq.delay) return;
    seq.started = true;
    int loop;
    float u;
    bool done;
    Progress(seq.duration, seq.loops, time - seq.delay, loop, u, done);
    const double length = seq.duration;
    const bool yoyo = seq.loopType == LoopType::Yoyo;
    // In odd Yoyo runs the playhead goes from the end to the start: with length 4, u = 0.25 in run
    // 1 lies at 3.
    double local = (yoyo && loop % 2 ? 1 - u : u) * length;
    if (seq.lastLoop >= 0 && loop != seq.lastLoop) {
        // Close the previous run at its end, then rewind for a restart (no callbacks on the way back).
        double end = yoyo && seq.lastLoop % 2 ? 0 : length;
        // Without this step a long frame would leave parts short of their end. With length 2 and
        // Restart, going from 1.9 to 2.1 moves the parts from 1.9 to 2, silently from 2 to 0, then
        // from 0 to 0.1.
        MoveParts(seq, seq.pos, end, callbacks);
        seq.pos = end;
        if (!yoyo) {
            MoveParts(seq, end, 0, false);
            seq.pos = 0;
        }
    }
    seq.lastLoop = loop;
    if (!Alive(seq)) return;
    MoveParts(seq, seq.pos, local, callbacks);
    seq.pos = local;
    if (!Alive(seq)) return;
    if (callbacks) RunCallback(seq.onUpdate, "update");
    if (done && !seq.completed) {
        seq.completed = true;
        if (callbacks && Alive(seq)) RunCallback(seq.onComplete, "completion");
    }
}

void Tweens::MoveParts(Item& seq, double from, double to, bool callbacks) {
    if (to >= from) {
        // Forward, in order, so a later part starts from where an earlier one left the value.
        for (size_t i = 0; i < seq.parts.size() && Alive(seq); ++i) {
            // Copied, because a callback may add parts and move the vector's storage.
            Item::Part p = seq.parts[i];
            Item* part = Find(p.id);
            if (!part || to < p.start || !Alive(*part)) continue;
            // A part finished and left behind must not write again, or it would override what
            // later parts or other code have set.
            if (part->completed && from > p.start + p.length) continue;
            // Passing a part in one large step still lands it on its exact end: a start of 1 and a
            // length of 2 with to = 5 gives 2.
            double t = std::min(to - p.start, p.length);
            if (part->kind == Kind::Sequence)
                GotoSequence(*part, t, callbacks);
            else
                Goto(*part, t, callbacks);
        }
        return;
    }
    // Backward, in reverse order, so the earliest part has the last word on a shared value.
    for (size_t n = seq.parts.size(); n-- > 0 && Alive(seq);) {
        Item::Part p = seq.parts[n];
        Item* part = Find(p.id);
        if (!part || !part->started || from < p.start || !Alive(*part)) continue;
        // A part the playhead has backed out of is clamped to 0 and so returns to its start value.
        double t = std::clamp(to - p.start, 0.0, p.length);
        if (part->kind == Kind::Sequence)
            GotoSequence(*part, t, false);
        else
            Goto(*part, t, false);
        // Lets the part and its completion run again on the next pass forward. The first test is
        // for parts without length, where to == p.start would fail the second.
        if (to <= p.start || to < p.start + p.length) part->completed = false;
    }
}

// Marks the tween and, for a sequence, its parts as ended. Slots and order_ stay untouched, so
// loops over them go on undisturbed; dirty_ tells Compact there is work.
void Tweens::Finish(Item& it) {
    if (it.killed) return;
    it.killed = true;
    dirty_ = true;
    for (const Item::Part& p : it.parts)
        if (Item* part = Find(p.id)) Finish(*part);
}

void Tweens::Release(Item& it) {
    if (it.targetPtr) {
        auto found = targetCounts_.find(it.targetPtr);
        if (found != targetCounts_.end() && --found->second <= 0) targetCounts_.erase(found);
    }
    // Raising the generation makes old handles fail in Find; on wrap-around 0 is skipped.
    uint32_t generation = it.generation + 1;
    it = Item{};
    it.generation = generation == 0 ? 1 : generation;
}

// Closes the gaps in place and keeps the order, since order_ decides which of two tweens on one
// value writes last. Not to be run while order_ is being walked.
void Tweens::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    size_t keep = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        uint32_t index = order_[i];
        Item& it = *slots_[index];
        if (it.killed) {
            Release(it);
            free_.push_back(index);
        } else {
            order_[keep++] = index;
        }
    }
    order_.resize(keep);
}

void Tweens::Advance(bool physicsStep, float dt, float unscaledDt) {
    const size_t n = order_.size();  // tweens started by callbacks wait for the next update
    for (size_t i = 0; i < n; ++i) {
        Item& it = *slots_[order_[i]];
        if (it.killed || it.parent || it.paused || it.physics != physicsStep) continue;
        float step = (it.unscaled && !physicsStep) ? unscaledDt : dt;
        // A step of 0, as with a time scale of 0, leaves the tween untouched, callbacks included.
        if (!Alive(it) || step <= 0) continue;
        double t = it.time + step;
        if (it.kind == Kind::Sequence)
            GotoSequence(it, t, true);
        else
            Goto(it, t, true);
        if (it.completed) Finish(it);
    }
    Compact();
}

void Tweens::FixedStep(float dt) {
    Advance(true, dt, dt);
}

void Tweens::Frame(float dt) {
    Advance(false, dt, world ? world->GetTime().unscaledDeltaTime : dt);
}

// Ends the tweens on the object and counts those it ends, parts of sequences included; the rest of
// such a sequence goes on. Going through TweenRef::Kill gives them the same completion as a kill
// by handle.
int Tweens::Kill(const Object* target, bool complete) {
    if (!target || !targetCounts_.count(target)) return 0;
    int count = 0;
    const size_t n = order_.size();  // tweens started by completions run here are not killed
    for (size_t i = 0; i < n; ++i) {
        Item& it = *slots_[order_[i]];
        if (it.killed || it.targetPtr != target || !Alive(it)) continue;
        ++count;
        TweenRef(this, MakeId(order_[i], it.generation)).Kill(complete);
    }
    return count;
}

// No completion is run and nothing moves to its end. Finishing a part before or after its sequence
// makes no difference, as a second Finish returns at once.
void Tweens::KillAll() {
    for (uint32_t index : order_) Finish(*slots_[index]);
}

bool Tweens::IsTweening(const Object* target) const {
    if (!target || !targetCounts_.count(target)) return false;
    for (uint32_t index : order_) {
        const Item& it = *slots_[index];
        // Comparing the address alone could match a new object placed where a removed one was; the
        // reference of the old tween no longer yields it.
        if (!it.killed && it.targetPtr == target && it.target.Get() == target && !target->IsDestroyed())
            return true;
    }
    return false;
}

size_t Tweens::Count() const {
    size_t n = 0;
    for (uint32_t index : order_)
        if (!slots_[index]->killed && !TargetGone(*slots_[index])) ++n;
    return n;
}

}  // namespace engine
