// A Curly level played headless: the camera rides the road's curve with the sweeper, a heaped
// load stays in the scoop through both bends, and the kick at the one gate counts nearly all of it.
#include <cmath>

#include "Play.h"
#include "engine/path/Spline.h"
#include "engine/path/SplineFollower.h"

namespace {

using engine::Vec2;
using engine::Vec3;

struct Curly : Play {
    std::vector<engine::Ref<engine::Object>> balls;
    Level* L() const { return gm->currentLevel.Get(); }

    // Level 4 (a Curly level) without its own balls, the sweeper `along` units down its road.
    void Clear(float along) {
        Start({"happyEnding=false"});
        gm->level = 4;
        gm->RemoveAllLevels();
        gm->AddLevel(false);
        S()->LevelComplete();
        ASSERT_EQ(L()->type, Level::Type::Curly);
        for (auto& slot : L()->trnBalls)
            if (engine::Object* s = slot.Get())
                for (engine::Object* c : s->Children()) world->Destroy(c);
        Frames(1);
        S()->splineFollower->Restart(along);
        gm->cameraSplineFollower->GetComponent<engine::SplineFollower>()->Restart(along);
    }
    // Where a world point stands on the road: x across it, y along it.
    Vec2 Spot(const Vec3& w) const {
        const engine::Spline& sp = *L()->splineComputer;
        const Vec3 p = L()->GetObject().InverseTransformPoint(w);
        const double d = sp.Project(p);
        const engine::PathSample s = sp.Evaluate(d);
        return {glm::dot(p - s.position, s.Right()), float(d)};
    }
    // A heap lane three abreast on the centre line from `along`, 0.6 a row.
    void Lane(float along, int rows) {
        const engine::Spline& sp = *L()->splineComputer;
        for (int r = 0; r < rows; ++r)
            for (float side : {-0.45f, 0.f, 0.45f}) {
                const engine::PathSample s = sp.Evaluate(along + 0.6f * float(r));
                const Vec3 at =
                    L()->GetObject().TransformPoint(s.position + s.Right() * side) + Vec3(0, 0.2f, 0);
                engine::Object* b =
                    gm->preBall->Instantiate(*world, L()->trnBalls[0].Get(), at, engine::Quat(1, 0, 0, 0));
                b->name = "Ball_t" + std::to_string(balls.size());
                balls.emplace_back(b);
            }
    }
    // Balls between the scoop's walls, from its blade to a little ahead.
    int InScoop() const {
        const Vec2 me = Spot(S()->GetObject().Position());
        int n = 0;
        for (const auto& r : balls) {
            const engine::Object* b = r.Get();
            if (!b || !b->ActiveSelf() || b->Position().y < -0.2f) continue;
            const Vec2 o = Spot(b->Position());
            if (std::abs(o.x - me.x) < 1.f && o.y > me.y - 0.3f && o.y < me.y + 3.f) ++n;
        }
        return n;
    }
    // The first drag (a little right and back) starts the drive on the centre line.
    void Go() {
        Drag(12, 3);
        Drag(-12, 3);
    }
};

}  // namespace

TEST_F(Curly, TheCameraRidesTheCurveWithTheSweeper) {
    Clear(0);
    Go();
    Seconds(14);  // through the first bend
    const Vec3 s = S()->GetObject().Position(), cam = gm->camera->Position();
    EXPECT_GT(Spot(s).y, 70);
    EXPECT_EQ(gm->camera->Parent(), gm->cameraSplineFollower.Get());
    // Behind and above the sweeper, as on a straight road.
    EXPECT_LT(glm::length(Vec2(cam.x - s.x, cam.z - s.z)), gm->cameraDist.z * -1.3f);
    EXPECT_GT(Spot(s).y - Spot(cam).y, 4);
}

TEST_F(Curly, AHeapedLoadStaysInTheScoopThroughBothBends) {
    Clear(30);
    Lane(34, 20);
    Go();
    ASSERT_TRUE(Until([&] { return Spot(S()->GetObject().Position()).y > 48; }, 10));
    const int gathered = InScoop();
    EXPECT_GE(gathered, 45);
    ASSERT_TRUE(Until([&] { return Spot(S()->GetObject().Position()).y > 146; }, 30));  // past both bends
    EXPECT_GE(InScoop(), gathered - 6);
}

TEST_F(Curly, TheKickAtTheGateCountsNearlyTheWholeLoad) {
    Clear(168);
    Lane(171, 14);
    Go();
    ASSERT_TRUE(Until([&] { return !S()->play; }, 10));  // at the gate
    const int carried = InScoop();
    EXPECT_GE(carried, 36);
    Seconds(2.5);
    // A ball that hits the pit's back wall above the road drops onto the tray and is counted.
    EXPECT_GE(L()->GetDoor(0)->collected, carried - 4);
}
