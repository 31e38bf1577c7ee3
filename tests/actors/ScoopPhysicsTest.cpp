// The scoop, the balls' surfaces and the road working together, on level 1's real road with its
// shoulders and gates: a carried load stays in the scoop while the player steers, the kick at a gate
// sends it into the pit, nothing passes through the blade at the tunnel's speed, and a challenge's
// scoop holds the crowd its single gate asks for.
#include <algorithm>
#include <cmath>

#include "Play.h"
#include "actors/Ball.h"
#include "engine/path/Spline.h"
#include "engine/path/SplineFollower.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vec3;

struct Scoop : Play {
    std::vector<engine::Object*> balls;

    enum class Road { Straight, Wide, Curly };
    // Level 1 without its own balls, the sweeper at `z` on the centre line, the run under way; on a
    // Wide road level 11 instead, 16 across, where the scoop turns as it slides; on a Curly road
    // level 4, the sweeper `z` along its curve, whose first bend runs from 50 to 75.
    void Clear(float z, const std::vector<std::string>& remote = {"happyEnding=false"},
               Road road = Road::Straight) {
        Start(remote);
        if (road != Road::Straight) {
            gm->level = road == Road::Wide ? 11 : 4;
            gm->RemoveAllLevels();
            gm->AddLevel(false);
            S()->LevelComplete();
            ASSERT_EQ(gm->currentLevel->type, road == Road::Wide ? Level::Type::Wide : Level::Type::Curly);
        }
        for (auto& slot : gm->currentLevel->trnBalls)
            if (engine::Object* s = slot.Get())
                for (engine::Object* c : s->Children()) world->Destroy(c);
        Frames(1);
        if (road == Road::Curly) {
            S()->splineFollower->Restart(z);
            gm->cameraSplineFollower->GetComponent<engine::SplineFollower>()->Restart(z);
        } else {
            S()->GetObject().SetPosition({0, 0.3f, z});
        }
        gm->isPlaying = true;
    }
    // A world point `side` across the road and `along` down it (a Curly road's curve, else z).
    Vec3 OnRoad(float side, float along, float y) const {
        const engine::Spline* sp = gm->currentLevel->splineComputer.get();
        if (gm->currentLevel->type != Level::Type::Curly || !sp) return {side, y, along};
        const engine::PathSample s = sp->Evaluate(along);
        return gm->currentLevel->GetObject().TransformPoint(s.position + s.Right() * side) + Vec3(0, y, 0);
    }
    engine::Object* Ball(Vec3 at) {
        engine::Object* b = gm->preBall->Instantiate(*world, gm->currentLevel->trnBalls[0].Get(), at,
                                                     engine::Quat(1, 0, 0, 0));
        b->name = "Ball_t" + std::to_string(balls.size());
        balls.push_back(b);
        return b;
    }
    // A lane of balls three abreast from z0, one row a unit, for the scoop to gather.
    void Lane(float z0, int rows) {
        for (int r = 0; r < rows; ++r)
            for (float dx : {-0.45f, 0.f, 0.45f}) Ball({dx, 0.2f, z0 + float(r)});
    }
    // Balls in the scoop's footprint: between its side walls, from its blade to a little ahead.
    int InScoop() const {
        const Vec3 s = S()->GetObject().Position();
        int n = 0;
        for (engine::Object* b : balls) {
            const Vec3 p = b->Position();
            if (b->ActiveSelf() && std::abs(p.x - s.x) < 1.f && p.z > s.z - 0.3f && p.z < s.z + 3.f &&
                p.y > -0.2f)
                ++n;
        }
        return n;
    }
    // Drives with the finger swept from side to side every `period` seconds.
    void Weave(float seconds, float period, float pxPerFrame) {
        held = true;
        Frames(1);
        const int half = int(period * 30);
        for (int f = 0; f < int(seconds * 60); ++f) {
            finger.x += (f / half) % 2 ? -pxPerFrame : pxPerFrame;
            Frames(1);
        }
    }
    Door* Gate1() const { return gm->currentLevel->GetDoor(0); }
};

}  // namespace

TEST_F(Scoop, ACarriedLoadStaysWhileThePlayerSteers) {
    Clear(2);
    Lane(5, 10);
    S()->Play();
    Seconds(3);  // drives through the lane and gathers it
    const int gathered = InScoop();
    EXPECT_GE(gathered, 27);  // a lane the scoop meets head on goes in whole
    // Steering across the road and back, about 4 units a second, twice.
    Weave(2.4f, 1.2f, 2.5f);
    EXPECT_GE(InScoop(), gathered / 2);
}

TEST_F(Scoop, AHeapedLoadStaysThroughHardSlidesAcrossTheRoad) {
    // A heap in the scoop, then the finger swept over the screen's width left, right and left again
    // at a quick human pace (a screen in 0.4 s) for four seconds: the scoop slides from kerb to kerb
    // at the fastest rate it has and stops dead at each end. On a Wide road a slow sweep (a screen in
    // 2.5 s) turns the scoop far toward its old heading as it turns back, so that for a moment it
    // backs along its own axis and its mouth runs from under the load. A heap left to the contacts alone
    // lost about half of itself this way, over the walls and through them; on a Wide road, where the
    // scoop turns up to 80 degrees as it slides and its load passes through one another, all of it.
    // On a Curly road the same sweeps run through the first bend. The last two count the balls the
    // load's front pushes along in front of the scoop's mouth, between its walls' ends, too: they go
    // where the scoop goes, as the load inside does. Left to the contacts a sixth to a fifth of such a
    // heap was left behind, off the front and through a wall after a stop at the kerb spread over two
    // steps.
    using Road = Scoop::Road;
    struct Case {
        const char* heap;
        float scale;   // the scoop's: 0.4 at the first stage, 0.56 at the third
        bool dropped;  // dropped in, or gathered from a lane three abreast
        Road road;
        int least;      // the heap gathered, at least
        float screen;   // seconds the finger takes over the screen's width
        float seconds;  // of sweeping
        float ahead;    // how far in front of the walls' ends the heap is counted, at the base scale
    } cases[] = {
        {"51 balls gathered from a lane", 0.4f, false, Road::Straight, 32, 0.4f, 4, 0},
        {"60 balls dropped in", 0.56f, true, Road::Straight, 50, 0.4f, 4, 0},
        {"51 balls gathered on a Wide road", 0.4f, false, Road::Wide, 40, 0.4f, 4, 0},
        {"51 balls on a Wide road, slowly swept", 0.4f, false, Road::Wide, 40, 2.5f, 6, 0},
        {"51 balls gathered, swept through a Curly bend", 0.4f, false, Road::Curly, 36, 0.4f, 4, 0.4f},
        {"60 balls dropped into the small scoop, heaped past its walls' ends", 0.4f, true, Road::Straight, 50,
         0.4f, 4, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heap);
        balls.clear();
        const float start = c.road == Road::Curly ? 36 : 1;
        Clear(start, {"happyEnding=false"}, c.road);
        S()->GetObject().SetLocalScale(Vec3(c.scale));
        if (c.dropped) {
            for (int layer = 0; layer < 2; ++layer)
                for (int i = 0; i < 30; ++i)
                    Ball({0.38f * float(i % 5 - 2), 0.35f + 0.4f * float(layer), 1 + 0.38f * float(i / 5)});
            Seconds(0.6);
            S()->Play();
            Seconds(0.6);
        } else {
            for (int r = 0; r < 17; ++r)
                for (float dx : {-0.45f, 0.f, 0.45f}) Ball(OnRoad(dx, start + 2.5f + 0.5f * float(r), 0.2f));
            S()->Play();
            // A Curly road's follower starts with the first drag; here it starts with the drive.
            if (c.road == Road::Curly) S()->splineFollower->followSpeed = S()->curlySpeed;
            Seconds(2.2);  // through the lane
        }
        // Between the side walls, from the blade to the wall tips (the first model's, in its units at
        // the base scale 0.4) or `ahead` past them, and not below the road.
        auto inWalls = [&] {
            int n = 0;
            for (engine::Object* b : balls) {
                const Vec3 p = 0.4f * S()->GetObject().InverseTransformPoint(b->Position());
                n += b->ActiveSelf() && std::abs(p.x) < 0.7f && p.z > -0.04f && p.z < 2.05f + c.ahead &&
                     b->Position().y > -0.2f;
            }
            return n;
        };
        const int gathered = inWalls();
        EXPECT_GE(gathered, c.least);
        const float w = float(gm->screenWidth);
        finger.x = 0.5f * w;
        held = true;
        Frames(1);
        float way = -1;
        for (int f = 0; f < int(c.seconds * 60); ++f) {
            finger.x += way * w / (c.screen * 60.f);
            if (finger.x < 0.1f * w || finger.x > 0.9f * w) way = -way;
            Frames(1);
        }
        // At most a tenth of the heap goes: its fate shifts by a few balls with anything else in the
        // world's past, such as the stage pieces built and cleared before.
        EXPECT_GE(inWalls(), gathered - (gathered + 9) / 10) << "of " << gathered;
        for (engine::Object* b : balls) EXPECT_GT(b->Position().y, -0.2f) << b->name << " fell off the road";
        world.reset();
        GameManager::Instance = nullptr;
        std::filesystem::remove_all(dir);  // the next case starts from a new player's save again
        std::filesystem::create_directories(dir);
    }
}

TEST_F(Scoop, TheKickAtTheGateSendsTheLoadIntoThePit) {
    // The gentle and the strong kick, in the middle of the road and by its edge, where the
    // kick throws balls against the pit's side and its back wall.
    struct Case {
        const char* kick;
        float x;
    } cases[] = {
        {"kickBalls=false", 0}, {"kickBalls=false", 1.8f}, {"kickBalls=true", 0}, {"kickBalls=true", 1.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kick) + " at x " + std::to_string(c.x));
        balls.clear();
        Clear(30, {"happyEnding=false", c.kick});
        S()->GetObject().SetPosition({c.x, 0.3f, 30});
        S()->splineOffsetX = c.x;
        for (int r = 0; r < 5; ++r)
            for (float dx : {-0.45f, 0.f, 0.45f}) Ball({c.x + dx, 0.2f, 33.f + float(r)});
        S()->Play();
        ASSERT_TRUE(Until([&] { return !S()->play; }, 10));  // at the gate
        const int carried = InScoop();
        EXPECT_GE(carried, 10);
        for (int f = 0; f < 120; ++f) {
            Frames(1);
            if (getenv("RS_T") && f % 2 == 0)
                for (engine::Object* b : balls)
                    if (b->name == "Ball_t1" || b->name == "Ball_t4")
                        fprintf(stderr, "%s f%d %.2f %.2f %.2f\n", b->name.c_str(), f, b->Position().x,
                                b->Position().y, b->Position().z);
        }
        EXPECT_GE(Gate1()->collected, carried - 1);
        // Whatever was not counted is still in play: nothing shatters on the gate's parts above the road.
        const auto& counted = Gate1()->collidedNames;
        for (engine::Object* b : balls) {
            if (std::find(counted.begin(), counted.end(), b->name) == counted.end()) {
                EXPECT_TRUE(b->ActiveSelf()) << b->name << " vanished uncounted";
                if (getenv("RS_T"))
                    fprintf(stderr, "uncounted %s %.2f %.2f %.2f\n", b->name.c_str(), b->Position().x,
                            b->Position().y, b->Position().z);
            }
        }
        // Nothing flew through the pit's back wall.
        const float back = Gate1()->GetObject().Position().z + 4.5f;
        for (engine::Object* b : balls) EXPECT_LT(b->Position().z, back) << b->name;
        world.reset();
        GameManager::Instance = nullptr;
    }
}

TEST_F(Scoop, BallsAlongTheKerbStayOnTheRoadWhenTheScoopSlidesAtThem) {
    // A line of balls against each kerb; the enlarged scoop weaves hard from kerb to kerb over them.
    Clear(2);
    for (int r = 0; r < 12; ++r)
        for (float x : {-2.3f, 2.3f}) Ball({x, 0.2f, 5.f + 0.8f * float(r)});
    S()->GetObject().SetLocalScale(engine::Vec3(0.56f));
    S()->Play();
    Weave(3, 0.6f, 40);  // the fastest slide, far past the lateral limit each way
    for (engine::Object* b : balls) {
        const Vec3 p = b->Position();
        EXPECT_FALSE(std::abs(p.x) > 2.6f && p.y < 0) << b->name << " went over the kerb";
    }
}

TEST_F(Scoop, NothingPassesThroughTheBladeAtTheTunnelsSpeed) {
    Clear(2);
    Lane(6, 6);
    S()->Play();
    S()->speed = 15;  // the tunnel's speed, the fastest the scoop drives with a load
    Seconds(1.5);
    const Vec3 s = S()->GetObject().Position();
    int behind = 0;
    for (engine::Object* b : balls) {
        const Vec3 p = b->Position();
        if (std::abs(p.x - s.x) < 0.8f && p.z < s.z - 0.5f) ++behind;
    }
    EXPECT_LE(behind, 1);
}

TEST_F(Scoop, AChallengesScoopHoldsMoreThanAHeapedLoad) {
    // A heaped load tops out near 60 balls; a challenge's one gate asks for up to 300, so there the
    // balls gathered pass through one another and the lane goes in nearly whole.
    Clear(2);
    gm->currentLevel->type = Level::Type::Challenge;
    Lane(5, 40);
    S()->Play();
    Seconds(8);
    EXPECT_GE(InScoop(), 100);
}

TEST_F(Scoop, AFullScoopEmptiesIntoThePitAtTheGate) {
    // A heaped load fills the scoop's mouth up to its walls' ends, past the reach of the kick: the
    // gate stops the scoop with its mouth's front over the pit, so what the kick misses drops in.
    // Cones lie where they are pushed and roll nowhere of themselves.
    for (float scale : {0.4f, 0.56f}) {
        SCOPED_TRACE(scale);
        balls.clear();
        Clear(24);
        S()->GetObject().SetLocalScale(engine::Vec3(scale));
        for (int r = 0; r < 14; ++r)
            for (float dx : {-0.4f, 0.f, 0.4f}) Ball({dx, 0.2f, 28.f + 0.5f * float(r)});
        for (engine::Object* b : balls)
            if (auto* ball = b->GetComponent<::Ball>())
                ball->SetBall(::Ball::Type::Cone, false, false, false, 1);
        S()->Play();
        ASSERT_TRUE(Until([&] { return !S()->play; }, 10));  // at the gate
        const int carried = InScoop();
        EXPECT_GE(carried, 36);
        Seconds(2.5);
        EXPECT_GE(Gate1()->collected, carried - carried / 10);  // a few ride on, heaped over the walls
        world.reset();
        GameManager::Instance = nullptr;
    }
}
