// Bot: where it steers. It looks at the road ahead as a player would (the balls and walkers on it,
// balls falling from a drone, the drone about to drop, holes and saws) and picks the lane worth the
// most, then slides the finger towards it at a speed the scoop's load can follow.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "actors/Drone.h"
#include "actors/Moving.h"
#include "actors/Sweeper.h"
#include "bot/Bot.h"
#include "core/GameManager.h"
#include "engine/path/Spline.h"
#include "engine/path/SplineFollower.h"
#include "engine/path/SplineNearest.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "level/Level.h"

using engine::Vec3;

namespace app {

namespace {

constexpr float kLookAhead = 14;      // road ahead the bot weighs, world units
constexpr float kBaseScale = 0.4f;    // a sweeper model's scale before any size-up
constexpr float kMouthHalf = 0.85f;   // half the basic scoop's inner width at base scale
constexpr float kInnerHalf = 0.7f;    // half the room between its walls at base scale
constexpr float kMouthDepth = 1.5f;   // its walls' reach ahead of the blade at base scale
constexpr float kBallRadius = 0.18f;  // a road ball's radius
constexpr float kLateralSpeed = 7;    // the fastest sideways slide the bot asks for, units per second
constexpr float kCurveLoaded = 4.5f;  // the fastest slide with a full load on a curve, where it spills
constexpr float kHeavyLoad = 25;      // balls carried that make a full load
constexpr float kLateralAccel = 40;   // how fast it changes that, units per second squared
constexpr float kPlanShare = 0.55f;   // share of that speed a plan counts on, so it sets off in time
constexpr int kEarlyRows = 4;         // rows before a ball in which its lane is already worth some of it
constexpr float kEarly = 0.6f;        // that share of the ball's worth
constexpr float kPastEdge = 1.f;      // how far past the edge of its reach it aims for the edge lane

// Where a point stands on the road the sweeper drives: across it and along it.
struct Spot {
    float side = 0;   // from the road's centre line, to the right
    float along = 0;  // distance along the road
};

// The road as the sweeper meets it: a straight line down +z, or the level's curve while the
// sweeper rides it (its nearest points remembered from frame to frame by `nearest`).
struct Road {
    const engine::Spline* spline = nullptr;
    engine::SplineNearest* nearest = nullptr;
    engine::Mat4 toSpline{1};  // world to the curve's space
    float centreX = 0;

    Spot At(const Vec3& world) const {
        if (!spline) return {world.x - centreX, world.z};
        const Vec3 p = Local(world);
        const engine::SplineNearest::Hit& h = nearest->Find(p);
        return {glm::dot(p - h.sample.position, h.sample.Right()), float(h.distance)};
    }
    // Whether the road runs straight down +z where it passes `world`, so world x is across it.
    bool StraightAt(const Vec3& world) const {
        if (!spline) return true;
        return std::abs(nearest->Find(Local(world)).sample.tangent.x) < 0.02f;
    }
    Vec3 Local(const Vec3& world) const { return Vec3(toSpline * engine::Vec4(world, 1)); }
};

Road RoadOf(const Sweeper& s, const Level* level, engine::SplineNearest& nearest) {
    Road r;
    r.centreX = s.initX;
    const engine::SplineFollower* f = s.splineFollower.Get();
    if (level && level->type == Level::Type::Curly && level->splineComputer && f && f->Enabled()) {
        nearest.Use(level->splineComputer);
        nearest.Rewind();  // a look asks about the road's things in the order the last one did
        r.spline = level->splineComputer.get();
        r.nearest = &nearest;
        // The level's space, as Object::InverseTransformPoint takes it.
        r.toSpline = glm::inverse(level->GetObject().LocalToWorld());
    }
    return r;
}

// The x range a hazard covers, from what it shows, widened by a mover's slide: a mover slides
// between its two bounds in its parent's space (one that starts outside them heads into them).
// Given `sweep`, only over what it sweeps while the scoop passes.
std::pair<float, float> Across(engine::Object& h, const Sweep* sweep = nullptr) {
    float lo = h.Position().x, hi = lo;
    for (auto* r : h.GetComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Bounds b = r->WorldBounds();
        if (!b.valid) continue;
        lo = std::min(lo, b.min.x), hi = std::max(hi, b.max.x);
    }
    if (sweep) {
        const float here = h.Position().x;
        return {lo - here + sweep->x - sweep->half, hi - here + sweep->x + sweep->half};
    }
    if (const Moving* m = h.GetComponent<Moving>(); m && m->move == Moving::Move::X) {
        const engine::Object* parent = h.Parent();
        const Vec3 local = h.LocalPosition();
        const float here = h.Position().x;
        for (float bound : {m->offsetStart, m->offsetEnd}) {
            const Vec3 at{bound, local.y, local.z};
            const float x = parent ? parent->TransformPoint(at).x : bound;
            lo = std::min(lo, lo + x - here), hi = std::max(hi, hi + x - here);
        }
    }
    return {lo, hi};
}

// The z span a hazard covers, from what it shows.
std::pair<float, float> Span(engine::Object& h) {
    float lo = h.Position().z, hi = lo;
    for (auto* r : h.GetComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Bounds b = r->WorldBounds();
        if (!b.valid) continue;
        lo = std::min(lo, b.min.z), hi = std::max(hi, b.max.z);
    }
    return {lo, hi};
}

}  // namespace

void RoadThings::Look(engine::World& world) {
    if (world.HierarchyVersion() == seenVersion_) return;
    seenVersion_ = world.HierarchyVersion();
    balls.clear();
    hazards.clear();
    drones.clear();
    for (engine::Object* root : world.Roots())
        if (root->name == "Levels") Gather(root);
}

void RoadThings::Gather(engine::Object* root) {
    for (engine::Object* c : root->Children()) {
        if (!c->ActiveSelf() || c->IsDestroyed()) continue;
        if (c->tag == "Ball" || c->tag == "Human")
            balls.push_back(c);
        else if (c->tag == "Hole" || c->tag == "Enemy" || c->name == "Divider")
            hazards.push_back(c);
        else if (auto* d = c->GetComponent<Drone>())
            drones.push_back(d);
        Gather(c);
    }
}

Vec3 Bot::Follow(const engine::World& world, const engine::Object& ball) {
    constexpr uint64_t kSteps = 5;  // physics steps a velocity is measured over
    const engine::Time& time = world.GetTime();
    const Vec3 p = ball.Position();
    auto [it, added] = motion_.try_emplace(&ball);
    Motion& m = it->second;
    if (added || m.looked + 1 < looks_) m = {p, Vec3(0), time.fixedTime, time.stepCount, looks_};
    m.looked = looks_;
    if (time.stepCount >= m.step + kSteps && time.fixedTime > m.since) {
        m.velocity = (p - m.from) / float(time.fixedTime - m.since);
        m.from = p, m.since = time.fixedTime, m.step = time.stepCount;
    }
    return m.velocity;
}

float Bot::SteerSpeed(engine::World& world, const Sweeper& s) {
    GameManager* gm = GameManager::Instance;
    const Level* level = gm ? gm->currentLevel.Get() : nullptr;
    if (level && level->type == Level::Type::Wide) return SteerWide(world, s);  // its scoop turns
    seen_.Look(world);
    // Balls out of sight since the last look are forgotten (a removed one's address may come again).
    if (++looks_ % 60 == 0)
        for (auto it = motion_.begin(); it != motion_.end();)
            it = it->second.looked + 1 < looks_ ? motion_.erase(it) : std::next(it);
    const Road road = RoadOf(s, level, nearest_);
    const Vec3 at = s.GetObject().Position();
    const Spot me = road.At(at);
    const float grow = std::max(s.GetObject().LocalScale().x / kBaseScale, 0.5f);
    const float reach = kMouthHalf * grow;  // a ball this near the scoop's line goes in
    const float mouth = kMouthDepth * grow;
    // Half the room between the scoop's walls: a hazard (or a kerb) further off the scoop's line
    // misses its load (the balls' centres lie a radius inside the walls, and a ball touches a
    // hazard a radius off it).
    const float inner = kInnerHalf * grow;
    const float inside = inner;
    const float limit = s.LateralLimit();
    const bool wide = level && level->type == Level::Type::Wide;
    const float speed = std::max(s.speed, 1.f);

    // What the scoop carries now: the more, the more a hazard would cost.
    int carried = 0;
    targets_.clear();
    for (engine::Object* b : seen_.balls) {
        const Vec3 p = b->Position();
        if (p.y < -0.3f || std::abs(p.z - at.z) > kLookAhead + 4) continue;  // in a pit, or far away
        const Spot o = road.At(p);
        const float ahead = o.along - me.along;
        const float off = std::abs(o.side - me.side);
        if (ahead > -0.3f && ahead < mouth + 0.3f && off < reach + 0.2f) {
            ++carried;
            // One at the mouth beside a wall is not in yet: sliding away now would push it out.
            if (!wide && ahead > 0.3f && off > inner) targets_.push_back({o.side, mouth, 1.f});
            continue;
        }
        if (ahead < mouth || ahead > kLookAhead + 8) continue;
        float side = o.side, along = ahead;
        if (!road.spline) {
            // A ball rolling towards the scoop (or away, or across) meets it elsewhere and sooner.
            const Vec3 v = Follow(world, *b);
            const float closing = speed - v.z;
            if (std::abs(v.z) + std::abs(v.x) > 0.5f && closing > 1.f) {
                const float t = std::min((ahead - mouth) / closing, 2.f);
                side += v.x * t;
                along = mouth + speed * t;
            }
        }
        if (along > kLookAhead) continue;
        targets_.push_back({side, along, 1.f});
    }
    for (Drone* d : seen_.drones) {
        // A drone ahead rains many balls where it flies: worth heading under it.
        if (d->poolIndex >= Drone::MaxDrops) continue;
        const engine::Object* fly = d->trnDrone.Get();
        const Vec3 p = fly ? fly->Position() : d->GetObject().Position();
        const Spot o = road.At(p);
        const float ahead = o.along - me.along;
        if (ahead > 0 && ahead < kLookAhead) targets_.push_back({o.side, ahead + 2.f, 6.f});
    }
    dangers_.clear();
    for (engine::Object* h : seen_.hazards) {
        const Vec3 p = h->Position();
        if (std::abs(p.z - at.z) > kLookAhead + 12) continue;
        const auto [z0, z1] = Span(*h);
        const float near = road.At({p.x, p.y, z0}).along - me.along,
                    far = road.At({p.x, p.y, z1}).along - me.along;
        if (far < -0.5f || near > 9) continue;
        // A kerb between lanes splits a load; a saw or a hole takes what of it it touches.
        const bool kerb = h->name == "Divider";
        const float cost = kerb ? 6.f : 60.f;
        // Where the road runs straight a slider counts where it will sweep while the scoop, its load
        // ahead, passes it; on a curve all it could reach.
        const Moving* m = h->GetComponent<Moving>();
        const bool foresee = m && m->move == Moving::Move::X && road.StraightAt(p);
        const Sweep w = foresee ? SlideSweep(*h, *m, std::max(near - mouth - 0.8f, 0.f) / speed,
                                             std::max(far + 0.8f, 0.f) / speed)
                                : Sweep{0, 0};
        const auto [x0, x1] = Across(*h, foresee ? &w : nullptr);
        const float side = road.At({0.5f * (x0 + x1), p.y, p.z}).side;
        const float half = 0.5f * (x1 - x0);
        dangers_.push_back({side, half, std::max(near, 0.f), std::max(far, 0.f), cost, kerb});
    }
    const float worthLoad = std::max(4.f, float(carried));
    // Plans over the road ahead row by row: each row's lanes are worth the balls the scoop would
    // sweep up there (a hazard costs the load), and from one row to the next the scoop can slide
    // only so far. The lane the best plan starts in is where it heads.
    // On a straight road the scoop keeps its load through a hard slide; on a curve a heavy load is
    // thrown over the walls by one: the more the scoop carries there, the gentler.
    const float heavy = std::clamp(float(carried) / kHeavyLoad, 0.f, 1.f);
    const float top = road.spline ? kLateralSpeed + (kCurveLoaded - kLateralSpeed) * heavy : kLateralSpeed;
    constexpr float kRow = 0.5f, kCol = 0.2f;
    const int rows = int((kLookAhead - mouth) / kRow) + 1;
    const int cols = 2 * int(limit / kCol + 0.5f) + 1;
    const int slide = std::max(1, int(top * (wide ? 0.8f : kPlanShare) * kRow / speed / kCol + 0.5f));
    const float early = wide ? 0.f : kEarly;
    auto laneX = [&](int c) { return -limit + float(c) * (2 * limit / float(cols - 1)); };
    plan_.assign(size_t(rows * cols), 0.f);
    // The load lies across the room between the walls, its balls' centres a radius inside them; a saw
    // or hole takes the share of it that it touches (a ball touches it a radius off its edge).
    const float load = std::max(inner - kBallRadius, 0.1f);
    const float edgeIn = inner + 0.1f * grow;
    for (const Target& t : targets_) {
        const int r = std::clamp(int((t.along - mouth) / kRow), 0, rows - 1);
        for (int c = 0; c < cols; ++c) {
            const float off = std::abs(t.side - laneX(c));
            // On a straight road a ball whose centre passes inside the walls' inner faces goes in (one in
            // the outer part of that room is nudged in by a wall's end), one further out is pushed aside
            // by it; on a curve the scoop turns with the road and meets balls more broadly.
            const float cover = road.spline  ? (off < reach ? 1.f : std::max(0.f, 1.f - (off - reach) / 0.4f))
                                : off < load ? 1.f
                                             : std::max(0.f, 1.f - (off - load) / (edgeIn - load));
            const float worth = t.worth * cover / (1.f + 0.15f * t.along);
            plan_[size_t(r * cols + c)] += worth;
            // Being in its lane before it comes is worth much of it too: the scoop then meets a group
            // head on, rather than sliding into it at the last moment with a wall that pushes its
            // outer balls (or those that drop from above) out against the kerb.
            for (int k = std::max(0, r - kEarlyRows); k < r; ++k)
                plan_[size_t(k * cols + c)] += early * worth;
        }
    }
    for (const Danger& d : dangers_) {
        const int r0 = std::max(0, int((d.along - 2 * mouth) / kRow)),
                  r1 = std::min(rows - 1, int(d.far / kRow) + 1);
        for (int c = 0; c < cols; ++c) {
            float share = 0;
            if (d.kerb) {
                share = std::abs(d.side - laneX(c)) < d.half + inside ? 1.f : 0.f;
            } else {
                const float lo = std::max(laneX(c) - load, d.side - d.half - kBallRadius),
                            hi = std::min(laneX(c) + load, d.side + d.half + kBallRadius);
                // Even a touch at the load's edge costs a little, so a lane clear of it wins.
                if (hi > lo) share = std::max((hi - lo) / (2 * load), 0.15f);
            }
            if (share <= 0) continue;
            for (int r = r0; r <= r1; ++r) plan_[size_t(r * cols + c)] -= (d.cost + worthLoad) * share;
        }
    }
    for (int r = rows - 2; r >= 0; --r)
        for (int c = 0; c < cols; ++c) {
            float next = -1e9f;
            for (int k = std::max(0, c - slide); k <= std::min(cols - 1, c + slide); ++k)
                next = std::max(next, plan_[size_t((r + 1) * cols + k)]);
            plan_[size_t(r * cols + c)] += next;
        }
    const int here = std::clamp(int((me.side + limit) / (2 * limit) * float(cols - 1) + 0.5f), 0, cols - 1);
    const int first = std::max(1, int(mouth / kRow) * slide);
    float best = me.side, bestScore = -1e9f;
    for (int c = std::max(0, here - first); c <= std::min(cols - 1, here + first); ++c) {
        const float score = plan_[size_t(c)] - 0.04f * std::abs(laneX(c) - me.side);  // prefer staying put
        if (score > bestScore) bestScore = score, best = laneX(c);
    }
    // Slide there briskly but without jerks, slower near the lane so the load is not thrown against a
    // wall. For the lane at the edge of its reach it aims past the edge, so the scoop gets there at
    // speed and stops on it (the sweeper holds it there) rather than creeping up on it while a group's
    // outer balls already meet a wall's end; once there the finger stays still.
    float aim = best;
    if (best <= -limit + 1e-3f) aim = -limit - kPastEdge;
    if (best >= limit - 1e-3f) aim = limit + kPastEdge;
    const float err = aim - me.side;
    float want = std::clamp(5.f * err, -top, top);
    if (std::abs(me.side) >= limit - 0.005f && want * me.side > 0) want = 0;
    const float step = kLateralAccel * world.GetTime().deltaTime;
    slide_ = std::clamp(want, slide_ - step, slide_ + step);
    return slide_;
}

}  // namespace app
