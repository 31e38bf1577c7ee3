// The bot in a Wide level: the road is 16 wide and the scoop turns into its slide, so its mouth
// (the gap between the wall tips) leads the body by up to most of a unit. The bot plans where the
// mouth should pass, row by row over the road ahead, and slides so the mouth meets the balls
// squarely: a ball that meets a wall tip instead is flung across the road.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "actors/Ball.h"
#include "actors/Moving.h"
#include "actors/Sweeper.h"
#include "bot/Bot.h"
#include "engine/scene/World.h"

using engine::Vec3;

namespace app {

namespace {

constexpr float kLook = 10;        // road ahead of the mouth the bot weighs, world units
constexpr float kRow = 0.5f;       // rows of the plan along the road
constexpr float kCol = 0.1f;       // lanes of the plan across it
constexpr float kTopSlide = 4.5f;  // fastest sideways slide, units per second
constexpr float kAccel = 12;       // how fast the slide changes, units per second squared
constexpr float kBallRadius = 0.18f;
constexpr int kCourseRows = 2;   // rows of the plan that give the slide's course
constexpr float kCatchUp = 1.f;  // road over which the mouth makes up what it is off the plan, units
constexpr float kTurn = 8;       // the scoop's settled turn for each unit a second of slide, degrees

// Where the scoop's mouth stands: the midpoint between the inner front corners of its walls.
struct Mouth {
    Vec3 centre{0};
    float half = 0.7f;  // half the gap between the wall tips
};

Mouth MouthOf(const engine::Object& body) {
    const engine::Object* l = body.FindChild("WallL");
    const engine::Object* r = body.FindChild("WallR");
    Mouth m;
    if (!l || !r) {
        const float grow = body.LocalScale().x / 0.4f;
        m.centre = body.Position() + body.TransformDirection({0, 0, 2.f * grow});
        m.half *= grow;
        return m;
    }
    // A wall is a unit box scaled to its size: +x of the left wall and -x of the right face inwards.
    const Vec3 a = l->TransformPoint({0.5f, 0, 0.5f}), b = r->TransformPoint({-0.5f, 0, 0.5f});
    m.centre = 0.5f * (a + b);
    m.half = 0.5f * glm::length(Vec3(b.x - a.x, 0, b.z - a.z));
    return m;
}

// The span across the road a hazard covers while the scoop passes: where it stands and, for a
// mover, everything between there and the far bound of its slide.
std::pair<float, float> Reach(const engine::Object& h) {
    constexpr float kBlade = 0.25f;  // half a blade's width across the road, with its hub
    float lo = h.Position().x, hi = lo;
    if (const Moving* m = h.GetComponent<Moving>(); m && m->move == Moving::Move::X) {
        const engine::Object* parent = h.Parent();
        const Vec3 local = h.LocalPosition();
        for (float bound : {m->offsetStart, m->offsetEnd}) {
            const float x = parent ? parent->TransformPoint({bound, local.y, local.z}).x : bound;
            lo = std::min(lo, x), hi = std::max(hi, x);
        }
    }
    return {lo - kBlade, hi + kBlade};
}

}  // namespace

float Bot::SteerWide(engine::World& world, const Sweeper& s) {
    seen_.Look(world);
    const engine::Object& body = s.GetObject();
    const Vec3 at = body.Position();
    const Mouth mouth = MouthOf(body);
    const float speed = std::max(s.speed, 1.f);
    // The mouth may swing a little past the body's lateral limit.
    const float span = s.LateralLimit() + 0.5f;
    const int rows = int(kLook / kRow) + 1;
    const int cols = 2 * int(span / kCol + 0.5f) + 1;
    auto laneX = [&](int c) { return -span + float(c) * kCol; };
    auto laneOf = [&](float x) { return std::clamp(int((x + span) / kCol + 0.5f), 0, cols - 1); };
    plan_.assign(size_t(rows * cols), 0.f);
    // A ball goes in cleanly while it passes inside the tips; nearer a tip it is more likely knocked away.
    const float clean = std::max(mouth.half - kBallRadius, 0.1f), edge = mouth.half + 0.1f;
    int carried = 0;
    for (engine::Object* b : seen_.balls) {
        const Vec3 p = b->Position();
        if (p.y < -0.3f) continue;  // in a pit or off the road
        if (b->layer == Ball::WideLayer) {
            // It has been inside: gathered, whatever it meets now.
            carried += std::abs(p.z - at.z) < 3.f;
            continue;
        }
        const float ahead = p.z - mouth.centre.z;
        if (ahead < -0.1f || ahead > kLook) continue;
        const int r = std::clamp(int(ahead / kRow), 0, rows - 1);
        const float worth = 1.f / (1.f + 0.1f * ahead);
        const int c0 = laneOf(p.x - edge), c1 = laneOf(p.x + edge);
        for (int c = c0; c <= c1; ++c) {
            const float off = std::abs(p.x - laneX(c));
            const float cover = off <= clean ? 1.f : std::max(0.f, (edge - off) / (edge - clean));
            plan_[size_t(r * cols + c)] += worth * cover;
        }
    }
    // Saws shatter what they touch: the whole scoop, wall to wall, keeps clear of them while it
    // passes, the more so the more it carries.
    const float outer = mouth.half + 0.5f;
    const float scoopLength = std::max(glm::length(mouth.centre - at) + 0.6f, 1.f);
    for (engine::Object* h : seen_.hazards) {
        const Vec3 p = h->Position();
        const float ahead = p.z - mouth.centre.z;
        if (ahead > kLook + 1 || ahead < -scoopLength - 1) continue;
        const auto [lo, hi] = Reach(*h);
        const int r0 = std::max(0, int((ahead - 0.8f) / kRow)),
                  r1 = std::min(rows - 1, int((ahead + scoopLength + 0.8f) / kRow));
        const float cost = 20.f + float(carried);
        for (int r = r0; r <= r1; ++r)
            for (int c = 0; c < cols; ++c)
                if (laneX(c) + outer > lo && laneX(c) - outer < hi) plan_[size_t(r * cols + c)] -= cost;
    }
    const int slide = std::max(1, int(kTopSlide * kRow / speed / kCol + 0.5f));
    std::vector<int> next(size_t(rows * cols), 0);
    for (int r = rows - 2; r >= 0; --r)
        for (int c = 0; c < cols; ++c) {
            float best = -1e9f;
            int arg = c;
            for (int k = std::max(0, c - slide); k <= std::min(cols - 1, c + slide); ++k) {
                // Straight on wins a tie: a slide turns the scoop.
                const float v = plan_[size_t((r + 1) * cols + k)] - 0.002f * float(std::abs(k - c));
                if (v > best) best = v, arg = k;
            }
            plan_[size_t(r * cols + c)] += best;
            next[size_t(r * cols + c)] = arg;
        }
    const int here = laneOf(mouth.centre.x);
    int lane = here;
    float bestScore = -1e9f;
    for (int c = std::max(0, here - slide); c <= std::min(cols - 1, here + slide); ++c) {
        const float score = plan_[size_t(c)] - 0.002f * float(std::abs(c - here));
        if (score > bestScore) bestScore = score, lane = c;
    }
    // The plan's course over the next rows gives the slide; what the mouth is off it now is made up
    // over a short stretch. The scoop turns into its slide (8 degrees for each unit a second), which
    // swings the mouth ahead of the body: the error is taken from where the mouth stands once the
    // turn has settled on the slide asked for.
    const int ahead = std::min(rows - 1, kCourseRows);
    int far = lane;
    for (int r = 0; r < ahead; ++r) far = next[size_t(r * cols + far)];
    const float course = (laneX(far) - laneX(lane)) * speed / (float(ahead) * kRow);
    const float reach = std::hypot(mouth.centre.x - at.x, mouth.centre.z - at.z);
    const float settled = at.x + reach * std::sin(glm::radians(kTurn * slide_));
    const float want = std::clamp(course + (laneX(lane) - settled) * speed / kCatchUp, -kTopSlide, kTopSlide);
    const float step = kAccel * world.GetTime().deltaTime;
    slide_ = std::clamp(want, slide_ - step, slide_ + step);
    return slide_;
}

}  // namespace app
