// Balls, walkers, pickups, spawners and movers on a small road: wake-up rules, bursting, growing,
// attacking, kicking, drone streams, movers' bounds and the pickups' one-shot collection.
#include <gtest/gtest.h>

#include <set>

#include "actors/Ball.h"
#include "actors/City.h"
#include "actors/Drone.h"
#include "actors/Fruit.h"
#include "actors/Human.h"
#include "actors/Key.h"
#include "actors/Moving.h"
#include "actors/PowerUp.h"
#include "actors/Sweeper.h"
#include "actors/Truck.h"
#include "bot/Bot.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "level/LevelContent.h"
#include "persistence/Database.h"

namespace {

using engine::Vec3;

// MakeBall looks for the "ballType": "Sphere" fragment and inserts extra fields after it, so its
// spelling here must match the one there. At scale 0.5 the radius is 0.25, which is why a ball at
// rest on the road has y = 0.25.
const char* kBall = R"({"name": "Ball", "tag": "Ball", "scale": [0.5, 0.5, 0.5], "components": [
    {"type": "Ball", "ballType": "Sphere"}, {"type": "Rigidbody", "mass": 0.3}, {"type": "SphereCollider"},
    {"type": "MeshRenderer", "mesh": "Sphere", "material": "Ball"}]})";

// Puts the sweeper in a state (whichever fields its build names them by).
template <class S>
void SetDriving(S& s, bool on) {
    // Decided at compile time, and it has to sit in a template: in a plain function, naming a
    // field the class lacks would be an error.
    if constexpr (requires { s.play; })
        s.play = on;
    else
        s.driving = on;
}
template <class S>
void SetModel(S& s, GameManager& gm, int model) {
    gm.sweeperId = model;
    if constexpr (requires { s.id; }) s.id = model;
}

class ActorTest : public ::testing::Test {
  protected:
    // Gives each test a fresh world and game state, with the global Instance pointing at this
    // fixture's own game. The sweeper, level and camera exist before a test makes its actors, and
    // the camera starts out facing the road.
    void SetUp() override {
        engine::Resources::ClearCache();
        LevelContent::Register();
        LevelContent::AssignTemplates(game);
        GameManager::Instance = &game;
        game.remote = std::make_unique<RemoteValues>();
        game.mission = nrbf::MakeMap();
        game.unlocked = nrbf::MakeMap();
        game.ballSkin = 0;
        game.haptic = false;
        engine::Object* road = world.CreateObject("Road");
        road->tag = "Road";
        // Half of the 0.5 thickness above -0.25 puts the road's top at y = 0. It covers x from -3
        // to 3 and z from -10 to 90.
        road->SetPosition({0, -0.25f, 40});
        road->AddComponent<engine::BoxCollider>(Vec3(6, 0.5f, 100));
        engine::Object* s = world.CreateObject("Sweeper");
        s->tag = "Sweeper";
        sweeper = s->AddComponent<Sweeper>();
        sweeper->SetEnabled(false);  // placed by the tests, not driven
        game.sweeper = sweeper;
        levelObj = world.CreateObject("Level");
        level = levelObj->AddComponent<Level>();
        game.currentLevel = level;
        cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<engine::Camera>();
        Look(true);
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the global pointer does not outlive
        // the game it points at.
        GameManager::Instance = nullptr;
        engine::Resources::ClearCache();
    }

    // The camera looks down the road at the balls, or away from them.
    void Look(bool atRoad) {
        cam->SetPosition({0, 6, -6});
        // Looking away is a half turn as well as a tilt, which puts balls at positive z behind the
        // camera.
        cam->SetEuler({atRoad ? 25.f : -60.f, atRoad ? 0.f : 180.f, 0});
    }
    // Makes a ball under the level from kBall, with `extra` spliced in as further JSON fields.
    // They are thus part of the template when the ball is instantiated, which matters for fields
    // such as "scale" and "explode" whose effect is checked before the first frame.
    Ball* MakeBall(Vec3 at, const std::string& extra = "") {
        std::string text = kBall;
        const std::string shape = "\"ballType\": \"Sphere\"";
        if (!extra.empty()) text.insert(text.find(shape) + shape.size(), ", " + extra);
        std::string error;
        auto t = engine::Template::FromJson("Ball", text, &error);
        EXPECT_TRUE(t) << error;
        engine::Object* o = t->Instantiate(world, levelObj, at, engine::Quat(1, 0, 0, 0));
        return o->GetComponent<Ball>();
    }
    void Run(int frames) {
        // Frames last 1/60 s but physics steps 1/50 s, so Run(60) is one second with 50 steps.
        for (int i = 0; i < frames; ++i) world.Frame(1.f / 60.f);
    }

    engine::World world;
    GameManager game;
    Sweeper* sweeper = nullptr;
    engine::Object* levelObj = nullptr;
    Level* level = nullptr;
    engine::Object* cam = nullptr;
};

// An own distance of 0 stands for none, and 8 applies. The rainy road and the hidden objects win
// even over an own distance: 6 becomes 28 and 30 becomes 10. With challengeId -1 the level id
// picks the road, 3 giving the same as day 2 and 5 the same as day 4.
TEST_F(ActorTest, WakeUpDistanceByChallenge) {
    struct Case {
        Level::Type type;
        int challengeId, levelId;
        float own;
        float want;
        bool daily = true;  // a daily challenge runs (else challengeId is the day last played)
    } cases[] = {
        {Level::Type::Level, -1, 1, 0, 8},
        {Level::Type::Level, -1, 1, 5, 5},
        {Level::Type::Level, 2, 3, 0, 8},
        {Level::Type::Challenge, 0, 1, 0, 8},  // the dark road
        {Level::Type::Challenge, 0, 1, 12, 12},
        {Level::Type::Challenge, 2, 9, 0, 28},  // rainy road
        {Level::Type::Challenge, -1, 3, 6, 28},
        {Level::Type::Challenge, 4, 9, 0, 10},  // hidden objects
        {Level::Type::Challenge, -1, 5, 30, 10},
        // After a daily challenge its day no longer counts: the level order's castle road (id 4)
        // keeps 8 after the rainy day, its rainy road (id 3) 28 after the hidden-objects day.
        {Level::Type::Challenge, 2, 4, 0, 8, false},
        {Level::Type::Challenge, 4, 3, 0, 28, false},
    };
    Ball* b = MakeBall({0, 0.25f, 10});
    // One ball serves all the cases, so the threshold has to follow the level and game as they are
    // at the call, not as they were when the ball was made.
    for (const Case& c : cases) {
        level->type = c.type;
        level->id = c.levelId;
        game.challengeId = c.challengeId;
        game.isChallenging = c.daily;
        b->wakeUpDist = c.own;
        EXPECT_EQ(b->WakeUpThreshold(), c.want) << int(c.type) << " " << c.challengeId << " " << c.levelId;
    }
}

TEST_F(ActorTest, ASleepingBallWakesOnlyWhenSeenAndNear) {
    Ball* b = MakeBall({0, 1.5f, 12}, "\"sleep\": true");
    sweeper->GetObject().SetPosition({0, 0.3f, 0});
    Look(false);
    Run(30);
    EXPECT_FALSE(b->Enabled());  // never seen: its per-frame work stays off
    // Just 4 away, nearer than the 7 that wakes it further down, so being out of sight is what
    // keeps it asleep.
    sweeper->GetObject().SetPosition({0, 0.3f, 8});
    Run(30);
    EXPECT_TRUE(b->isSleep);
    EXPECT_NEAR(b->GetObject().Position().y, 1.5f, 1e-3f);  // floats without gravity
    Look(true);
    sweeper->GetObject().SetPosition({0, 0.3f, 0});  // seen, but 12 away
    Run(30);
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(b->isSleep);
    sweeper->GetObject().SetPosition({0, 0.3f, 5});  // 7 away
    // Twelve frames allow the wake-up 0.2 s; the longer run after it is for the fall.
    Run(12);
    EXPECT_FALSE(b->isSleep);
    Run(60);
    EXPECT_LT(b->GetObject().Position().y, 0.5f);  // dropped onto the road
}

TEST_F(ActorTest, ABallLeftBehindOutOfSightLandsThenWaitsOutsideTheSimulation) {
    sweeper->GetObject().SetPosition({0, 0.3f, 0});
    Ball* b = MakeBall({0, 2.5f, 6});
    // Long enough for the ball to be seen and enabled, but short enough that it is still in the
    // air when the sweeper passes.
    Run(3);
    ASSERT_TRUE(b->Enabled());
    ASSERT_GT(b->GetObject().Position().y, 2.f);
    sweeper->GetObject().SetPosition({0, 0.3f, 20});  // driven past while it falls
    Look(false);
    Run(60);
    // The ball has to finish its fall before it leaves the simulation, or it would stay hanging
    // where it was last stepped.
    EXPECT_NEAR(b->GetObject().Position().y, 0.25f, 0.05f);  // on the road, not hanging in the air
    Run(60);
    EXPECT_FALSE(b->rigidbody->IsSimulated());
    // Back in play when the sweeper is no longer ahead of it (a restart puts it back) or it is seen.
    sweeper->GetObject().SetPosition({0, 0.3f, 0});
    Run(10);
    EXPECT_TRUE(b->rigidbody->IsSimulated());
    sweeper->GetObject().SetPosition({0, 0.3f, 20});
    Run(120);
    // The ball must be out of the simulation again here, or the check after Look(true) would not
    // show that being seen brings it back. The sweeper stays ahead, so sight is the one thing that
    // changes.
    ASSERT_FALSE(b->rigidbody->IsSimulated());
    Look(true);
    Run(10);
    EXPECT_TRUE(b->rigidbody->IsSimulated());
}

TEST_F(ActorTest, ABallThatFallsOffTheRoadLeavesTheGame) {
    sweeper->GetObject().SetPosition({0, 0.3f, 0});
    Ball* b = MakeBall({5, 0.5f, 6});  // beside the road, over the sea
    // The road's edge is at x = 3, so nothing holds the ball at x = 5. Half a second is not enough
    // to reach the limit; a second and a half is.
    Run(30);
    EXPECT_TRUE(b->GetObject().ActiveSelf());
    Run(60);
    EXPECT_FALSE(b->GetObject().ActiveSelf());
    // A hidden ball keeps its last position, so a y less than one unit under the limit shows that
    // it was taken out on crossing it and not some time later.
    EXPECT_GT(b->GetObject().Position().y, Ball::FallenBelow - 1);  // as soon as it was under
}

TEST_F(ActorTest, AHiddenBallGrowsToItsSizeWhenWoken) {
    // 26 away from the ball, too far to wake it, so the explicit WakeUp below is what starts the
    // growth.
    sweeper->GetObject().SetPosition({0, 0.3f, -20});
    // Resting on the road, as the level lays them: it wakes with next to no size (so next to no
    // inertia) and its wake-up spin must not fling it off the road as it grows into contact.
    Ball* b = MakeBall({0, 0.25f, 6}, "\"sleep\": true, \"scale\": true");
    // No frame has run yet: the size is already zero when the ball is made, and initScale keeps
    // the 0.5 it must grow back to.
    EXPECT_EQ(b->GetObject().LocalScale(), Vec3(0));
    EXPECT_EQ(b->initScale, Vec3(0.5f));
    Run(30);
    EXPECT_EQ(b->GetObject().LocalScale(), Vec3(0));
    b->WakeUp();
    Run(90);
    EXPECT_FALSE(b->isScaling);
    EXPECT_EQ(b->GetObject().LocalScale(), Vec3(0.5f));
    // At rest the centre is at 0.25; staying under 0.6 means that growing into contact with the
    // road did not throw the ball up.
    EXPECT_LT(b->GetObject().Position().y, 0.6f);
    EXPECT_LT(glm::distance(b->GetObject().Position(), Vec3(0, 0.25f, 6)),
              4.f);  // it rolls off its wake-up spin
    EXPECT_LE(glm::length(b->rigidbody->AngularVelocity()), 50.f);
}

TEST_F(ActorTest, AnAttackingBallRollsAtTheSweeper) {
    Ball* b = MakeBall({0, 1.f, 6}, "\"sleep\": true, \"attack\": true");
    Run(5);
    b->WakeUp();
    Run(3);
    // 7 / 0.3 is a speed of about 23. The bound of -10 leaves room for the part of it that does
    // not point along z.
    EXPECT_LT(b->rigidbody->Velocity().z, -10.f);  // 7 units of impulse on 0.3 of mass
}

// The pieces are made with the ball and stay hidden until it bursts, but their names must come
// from the name the ball has later. "Ball_0_3_Clone_9" is the tenth piece, as the count starts at
// 0, and the set of names would be smaller than 10 if two were equal.
TEST_F(ActorTest, AnExplodingBallBurstsIntoTenDistinctPiecesOnTheRoad) {
    Ball* b = MakeBall({0, 1.f, 6}, "\"explode\": true");
    b->GetObject().name = "Ball_0_3";  // named by the level after it was made
    ASSERT_EQ(b->ballPool.size(), 10u);
    for (auto& p : b->ballPool) EXPECT_FALSE(p->ActiveSelf());
    Run(60);
    EXPECT_TRUE(b->isExploded);
    EXPECT_FALSE(b->GetObject().ActiveSelf());
    std::set<std::string> names;
    for (auto& p : b->ballPool) {
        EXPECT_TRUE(p->ActiveSelf());
        names.insert(p->name);
    }
    EXPECT_EQ(names.size(), 10u);
    EXPECT_TRUE(names.count("Ball_0_3_Clone_9"));
}

TEST_F(ActorTest, AnAttackingExplodingBallIgnoresTheRoad) {
    Ball* b = MakeBall({0, 1.f, 6}, "\"explode\": true, \"attack\": true");
    // Half a second longer than the run in which the ball of the test before has burst, so the
    // road has had its chance.
    Run(90);
    EXPECT_FALSE(b->isExploded);
    EXPECT_TRUE(b->GetObject().ActiveSelf());
}

TEST_F(ActorTest, ABallInThePitShattersHalfASecondAfterLanding) {
    engine::Object* door = world.CreateObject("Door");
    door->SetPosition({0, 0, 30});
    engine::Object* tray = world.CreateObject("Tray", door);
    // The tray's top is at -1.6 + 0.15 = -1.45, so a ball of radius 0.25 rests on it at y = -1.2,
    // below the road's underside at -0.5. The balls are made at that height, 0.55 apart, which
    // leaves a gap of 0.05 between them.
    tray->SetLocalPosition({0, -1.6f, 0});
    tray->AddComponent<engine::BoxCollider>(Vec3(5, 0.3f, 4));
    Ball* b = MakeBall({0, -1.2f, 30});
    Ball* neighbour = MakeBall({0.55f, -1.2f, 30});
    sweeper->GetObject().SetPosition({0, 0.3f, 20});
    Run(6);  // lands and is seen
    ASSERT_TRUE(b->ballShattered);
    // The two runs of 18 bracket the half second: after 24 frames (0.4 s) the ball is still there,
    // after 42 (0.7 s) it is gone.
    Run(18);
    EXPECT_TRUE(b->GetObject().ActiveSelf());
    Run(18);
    EXPECT_FALSE(b->GetObject().ActiveSelf());
    EXPECT_TRUE(b->ballShattered->ActiveSelf());
    EXPECT_EQ(b->ballShattered->Position().z, 30);
    Run(140);
    EXPECT_FALSE(b->ballShattered->ActiveSelf());       // the burst hides itself after 2 s
    EXPECT_FALSE(neighbour->GetObject().ActiveSelf());  // it shattered in the pit too
}

// Model 0 scatters balls sideways, the other models listed kick straight ahead. The remote switch
// adds 24 to model 0's forward speed: 14 to 16 becomes 38 to 40.
TEST_F(ActorTest, KickSpeedsByModelAndRemoteValue) {
    struct Case {
        int model;
        bool strong, gift;
        int vxMin, vxMax, vzMin, vzMax;
    } cases[] = {
        {0, false, false, -8, 7, 14, 16}, {0, true, false, -8, 7, 38, 40}, {1, false, false, 0, 0, 18, 19},
        {3, true, false, 0, 0, 40, 42},   {2, false, true, 0, 0, 28, 29},
    };
    for (const Case& c : cases) {
        SetModel(*sweeper, game, c.model);
        game.remote->kickBalls = c.strong;
        // The table gives ranges, so one kick would prove little; twenty fresh balls are kicked
        // for each case.
        for (int i = 0; i < 20; ++i) {
            Ball* b = MakeBall({0, 0.25f, 6});
            if (c.gift) b->type = Ball::Type::Gift;
            b->Kick();
            // Read with no frame in between, so this is the speed Kick set, before gravity or
            // contact could change it. That is why y can be compared with exactly 0.
            const Vec3 v = b->rigidbody->Velocity();
            EXPECT_GE(v.x, c.vxMin);
            EXPECT_LE(v.x, c.vxMax);
            EXPECT_GE(v.z, c.vzMin);
            EXPECT_LE(v.z, c.vzMax);
            EXPECT_EQ(v.y, 0);
        }
    }
}

TEST_F(ActorTest, InsideTheScoopASlipperySurfaceAndEnergyOnce) {
    Ball* b = MakeBall({0, 0.25f, 6});
    game.remote->happyEnding = true;
    game.energyCount = 0;
    // The ball goes in, out and in again, yet the energy rises once: it must remember that it was
    // counted.
    b->InSweeper();
    b->OutSweeper();
    b->InSweeper();
    EXPECT_EQ(game.energyCount, 1);
    EXPECT_FALSE(b->magnetizable);
    EXPECT_EQ(b->cllSphere->Material(), b->mtrPhysic2);
    level->type = Level::Type::Wide;
    // In again without an OutSweeper: the surface and layer are chosen at each entry from the
    // level's type, and Kick then puts the ordinary surface back.
    b->InSweeper();
    EXPECT_EQ(b->cllSphere->Material(), b->mtrPhysic3);
    EXPECT_EQ(b->GetObject().layer, Ball::WideLayer);
    b->Kick();
    EXPECT_EQ(b->cllSphere->Material(), b->mtrPhysic);
}

// An exploding stream has a tenth of the balls, 5.5 where a plain one has 55, which matches the
// ten pieces an exploding ball bursts into. The played streams below end on whole balls, hence 6
// for 5.5 and the tolerance of 1.
TEST_F(ActorTest, DroneStreamSizeWithAndWithoutExplode) {
    EXPECT_FLOAT_EQ(Drone::DropCount(10, 1, false), 55);
    EXPECT_FLOAT_EQ(Drone::DropCount(10, 51, false), 60);
    EXPECT_FLOAT_EQ(Drone::DropCount(10, 1, true), 5.5f);
    struct Case {
        int goal;
        bool explode;
        int want;
    } cases[] = {{10, false, 55}, {10, true, 6}, {90, false, 100}};
    for (const Case& c : cases) {
        game.goal = c.goal;
        engine::Object* o = world.CreateObject("Drone", levelObj);
        o->SetPosition({0, 3.5f, 30});
        Drone* d = o->AddComponent<Drone>();
        d->ballType = Ball::Type::Sphere;
        d->explode = c.explode;
        d->rndBody = o;
        Run(2);
        ASSERT_EQ(d->ballPool.size(), size_t(Drone::PoolSize));
        EXPECT_EQ(d->ballPool[104]->name, "Ball_104");
        d->StartBall();
        // 3.2 * 60 is 192, less one frame: 191. StopBall is then called by hand, and poolIndex
        // tells how many balls were released.
        Run(int(3.2f * 60) - 1);  // up to just before the clip's StopBall
        d->StopBall();
        EXPECT_NEAR(d->poolIndex, c.want, 1) << c.goal << " " << c.explode;
        EXPECT_EQ(d->ballPool[0]->GetComponent<Ball>()->explode, c.explode);
        // Removed before the next case, so that each drone is alone under the level and its balls
        // are numbered from 0, as the Ball_104 check needs.
        world.Destroy(o);
        Run(1);
    }
}

TEST_F(ActorTest, TwoDronesOfOnePieceNameTheirBallsApart) {
    // The gate counts each name once: equal names would count the second drone's rain as nothing.
    std::set<std::string> names;
    std::vector<Drone*> drones;
    for (float z : {30.f, 34.f}) {
        engine::Object* o = world.CreateObject("Drone", levelObj);
        o->SetPosition({0, 3.5f, z});
        Drone* d = o->AddComponent<Drone>();
        d->ballType = Ball::Type::Sphere;
        d->rndBody = o;
        drones.push_back(d);
    }
    Run(2);
    for (Drone* d : drones) {
        ASSERT_EQ(d->ballPool.size(), size_t(Drone::PoolSize));
        for (auto& b : d->ballPool) names.insert(b->name);
    }
    EXPECT_EQ(names.size(), size_t(2 * Drone::PoolSize));
    // The last ball of a single drone is Ball_104, so a pool holds 105. Two pools make 210 names,
    // from Ball_0 to Ball_209.
    EXPECT_TRUE(names.count("Ball_0") && names.count("Ball_209"));
}

TEST_F(ActorTest, ADroneWaitsForTheSweeperToDrive) {
    engine::Object* o = world.CreateObject("Drone", levelObj);
    o->SetPosition({0, 3.5f, 3});
    Drone* d = o->AddComponent<Drone>();
    d->rndBody = o;
    // The drone is just 3 ahead, so nearness alone must not start it; the first run shows that
    // before the sweeper is set driving.
    sweeper->GetObject().SetPosition({0, 0.3f, 0});
    Run(10);
    EXPECT_FALSE(d->isRunning);
    SetDriving(*sweeper, true);
    Run(2);
    EXPECT_TRUE(d->isRunning);
}

TEST_F(ActorTest, EveryFlightPatternDropsItsStreamAheadAndEnds) {
    game.goal = 10;
    for (Drone::FlyMode mode : {Drone::FlyMode::Sinus, Drone::FlyMode::Line, Drone::FlyMode::Z,
                                Drone::FlyMode::Haci, Drone::FlyMode::Sinus2}) {
        auto t = engine::Resources::LoadTemplate("Stages/53");
        ASSERT_TRUE(t);
        engine::Object* piece = t->Instantiate(world, levelObj);
        Drone* d = piece->GetComponentInChildren<Drone>();
        ASSERT_TRUE(d);
        // Set before the piece's first frame, so the flight starts in this mode whatever the
        // template says.
        d->flyMode = mode;
        const Vec3 start = d->GetObject().Position();
        // Camera and sweeper are placed relative to where the drone hovers: the camera 8 behind
        // and 3 above it, the sweeper 6 behind and 3.2 below.
        cam->SetPosition(start + Vec3(0, 3, -8));
        sweeper->GetObject().SetPosition(start - Vec3(0, 3.2f, 6));
        SetDriving(*sweeper, true);
        // Where the stream is released, frame by frame: over the road, ahead of where it hovered.
        float maxAbsX = 0, minZ = 1e9f;
        engine::Object* fly = d->trnDrone.Get();
        ASSERT_TRUE(fly);
        for (int f = 0; f < 6 * 60; ++f) {
            Run(1);
            // Positions count only while ThrowBall is repeating; the flight before and after the
            // stream may leave the road.
            if (!d->IsInvoking("ThrowBall")) continue;
            maxAbsX = std::max(maxAbsX, std::abs(fly->Position().x));
            minZ = std::min(minZ, fly->Position().z);
        }
        EXPECT_TRUE(d->isRunning);
        // 55 is the count for a goal of 10, as in the stream size test. It also proves that the
        // stream ran, without which maxAbsX and minZ would still hold their starting values.
        EXPECT_NEAR(d->poolIndex, 55, 1) << int(mode);
        EXPECT_FALSE(d->GetObject().ActiveSelf()) << int(mode);  // the flight's end hides it
        // Taking the ball's radius of 0.25 off 2.5 keeps the whole ball inside x = 2.5, not just
        // its centre.
        EXPECT_LT(maxAbsX, 2.5f - 0.25f) << int(mode);
        EXPECT_GE(minZ, start.z) << int(mode);
        // Off again, so that the next mode's piece is also set up with an idle sweeper.
        SetDriving(*sweeper, false);
        world.Destroy(piece);
        Run(1);
    }
}

TEST_F(ActorTest, MoversStartingOutOfRangeHeadIntoIt) {
    struct Case {
        float start;
        float want;  // x after one second at 1 unit per second
    } cases[] = {{3, 2}, {-3, -2}, {0, 1}};
    // 50 steps of 0.02 s at speed 1 move a bumper by 1: from 3 down to 2, from -3 up to -2, each
    // still outside -1.5 to 1.5 but nearer to it. From 0, inside the range, it sets off to the
    // right.
    for (const Case& c : cases) {
        engine::Object* o = world.CreateObject("Bumper", levelObj);
        o->SetLocalPosition({c.start, 0.3f, 5});
        Moving* m = o->AddComponent<Moving>();
        m->move = Moving::Move::X;
        m->speed = 1;
        m->offsetStart = -1.5f;
        m->offsetEnd = 1.5f;
        Run(60);  // 50 physics steps
        EXPECT_NEAR(o->LocalPosition().x, c.want, 0.05f) << c.start;
    }
}

// The bot weighs a sliding saw by where it will sweep while the scoop passes, not by all it could
// reach: a window early in the slide, one across its turn, one long enough for the whole range,
// and a moment that the slide itself then reaches (the piece stands 0.5 to the right).
TEST_F(ActorTest, TheBotForeseesWhereASliderSweeps) {
    engine::Object* piece = world.CreateObject("Piece", levelObj);
    piece->SetPosition({0.5f, 0, 0});
    engine::Object* o = world.CreateObject("Saw", piece);
    o->SetLocalPosition({1, 0.45f, 5});
    Moving* m = o->AddComponent<Moving>();
    m->move = Moving::Move::X;
    m->speed = 1.5f;
    m->offsetStart = 0.4f;
    m->offsetEnd = 2.2f;
    struct Case {
        float t0, t1, lo, hi;  // world x
    } cases[] = {{0, 0.4f, 1.5f, 2.1f}, {1, 2, 0.96f, 2.46f}, {0, 5, 0.87f, 2.73f}, {1, 1, 2.46f, 2.46f}};
    for (const Case& c : cases) {
        const app::Sweep w = app::SlideSweep(*o, *m, c.t0, c.t1);
        // (the slide turns one step past each bound, 0.03 at this speed)
        EXPECT_NEAR(w.x - w.half, c.lo, 0.02f) << c.t0 << ".." << c.t1;
        EXPECT_NEAR(w.x + w.half, c.hi, 0.02f) << c.t0 << ".." << c.t1;
    }
    Run(60);  // one second of physics steps
    // With both times 0 the forecast must be the saw's present place, now on its way back from the
    // turn. The line after it checks that the simulation arrived where the last case foresaw.
    EXPECT_NEAR(o->Position().x, app::SlideSweep(*o, *m, 0, 0).x, 1e-4f);
    EXPECT_NEAR(o->Position().x, 2.46f, 0.02f);
}

TEST_F(ActorTest, ARandomPadNeverShowsALockedPowerUpBelowLevelFifty) {
    std::set<PowerUp::Type> seen;
    for (int level : {10, 60}) {
        game.level = level;
        seen.clear();
        // Enough draws to meet all five kinds: if they were equally likely, one would be missing
        // about once in 130,000 runs.
        for (int i = 0; i < 60; ++i) {
            PowerUp* p = world.CreateObject("PowerUp", levelObj)->AddComponent<PowerUp>();
            p->Choose();
            seen.insert(p->type);
        }
        if (level < 50)
            EXPECT_EQ(seen, std::set<PowerUp::Type>{PowerUp::Type::Blade2X});
        else
            EXPECT_EQ(seen.size(), 5u);
    }
    game.level = 10;
    game.unlocked->Set(std::string("Magnet"), nrbf::Value(true));
    EXPECT_TRUE(PowerUp::Allowed(PowerUp::Type::Magnet, 10, false, false, false, true));
    // 49 and 50 are the two sides of the limit: the Arm is refused at 49 even with flags set, and
    // allowed at 50 with all of them false.
    EXPECT_FALSE(PowerUp::Allowed(PowerUp::Type::Arm, 49, true, true, false, true));
    EXPECT_TRUE(PowerUp::Allowed(PowerUp::Type::Arm, 50, false, false, false, false));
}

TEST_F(ActorTest, KeysAndFruitsAreCollectedOnce) {
    game.level = 7;
    game.key = 1;
    engine::Object* k = game.preKey->Instantiate(world, levelObj);
    Key* key = k->GetComponent<Key>();
    // The second call must change nothing: the count goes from 1 to 2, not 3, and keyLevel takes
    // the level of the game, 7.
    key->Explode();
    key->Explode();
    EXPECT_EQ(game.key, 2);
    EXPECT_EQ(game.keyLevel, 7);
    engine::Object* f = game.preFruit->Instantiate(world, levelObj);
    Fruit* fruit = f->GetComponent<Fruit>();
    fruit->SetFruit(2);
    Run(2);
    fruit->Explode();
    fruit->Explode();
    // SetUp left the mission map empty, so the entry is made by the collection itself, and a value
    // of 1 after two calls shows that the second did not count.
    const nrbf::Value* v = game.mission->Find(Database::MissionKey(int32_t(Global::Mission::Fruit)));
    ASSERT_TRUE(v && v->As<int32_t>());
    EXPECT_EQ(*v->As<int32_t>(), 1);
    // Both rotations are taken after the collection, so the ten frames that follow compare how
    // each behaves once collected.
    const engine::Quat turned = f->LocalRotation();
    const engine::Quat keyTurn = k->LocalRotation();
    Run(10);
    EXPECT_EQ(f->LocalRotation(), turned);   // a fruit stops turning when collected
    EXPECT_NE(k->LocalRotation(), keyTurn);  // a key turns on until hidden
    Run(60);
    EXPECT_FALSE(k->ActiveSelf());
    EXPECT_FALSE(f->ActiveSelf());
}

TEST_F(ActorTest, WalkersWaitForPlayThenWalkAtTheSweeperAndDanceInTheScoop) {
    auto t = engine::Resources::LoadTemplate("Challenges/2");
    ASSERT_TRUE(t);
    engine::Object* piece = t->Instantiate(world, levelObj);
    Human* h = piece->GetComponentInChildren<Human>();
    ASSERT_TRUE(h);
    Run(20);
    EXPECT_NEAR(h->rigidbody->Velocity().z, 0, 0.05f);
    game.isPlaying = true;
    Run(20);
    EXPECT_FLOAT_EQ(h->rigidbody->Velocity().z, -Human::WalkSpeed);
    EXPECT_TRUE(h->anim->Enabled());
    h->InSweeper();
    // Stopped by hand: a walker that still walked would be back at -WalkSpeed within the next
    // frames, so a speed near 0 shows that InSweeper ended the walk.
    h->rigidbody->SetVelocity(Vec3(0));
    Run(5);
    EXPECT_NEAR(h->rigidbody->Velocity().z, 0, 0.2f);
}

TEST_F(ActorTest, ATruckDrivesOnceTheSweeperDrivesAndOpensItsTailgate) {
    auto t = engine::Resources::LoadTemplate("Challenges/6");
    ASSERT_TRUE(t);
    Truck* truck = t->Instantiate(world, levelObj)->GetComponentInChildren<Truck>();
    ASSERT_TRUE(truck);
    const float z0 = truck->GetObject().Position().z;
    const float arm0 = truck->arm->LocalPosition().z;
    Run(60);
    // One second with the sweeper idle; the truck must not have moved at all.
    EXPECT_FLOAT_EQ(truck->GetObject().Position().z, z0);
    SetDriving(*sweeper, true);
    Run(61);  // 50 physics steps
    EXPECT_NEAR(truck->GetObject().Position().z, z0 + Truck::Speed, 0.15f);
    // After one second the truck is Speed further on, and the arm has moved back by 1 / ArmTime,
    // the pace of one unit in ArmTime seconds.
    EXPECT_NEAR(truck->arm->LocalPosition().z, arm0 - 1 / Truck::ArmTime, 0.05f);
    // Ten more seconds: the arm must stop at ArmEnd and not slide past it.
    Run(600);
    EXPECT_NEAR(truck->arm->LocalPosition().z, Truck::ArmEnd, 0.05f);
}

TEST_F(ActorTest, ACityBlockGivesAllItsBuildingsOneModel) {
    engine::Object* block = world.CreateObject("City", levelObj);
    for (int i = 0; i < 3; ++i) world.CreateObject("Building", block)->AddComponent<engine::MeshRenderer>();
    City* c = block->AddComponent<City>();
    // With seven models, three buildings that each drew their own would agree about once in 49
    // runs if the draws were even, so a single shared mesh points to one draw for the block.
    c->mshModel = {"Cube", "Sphere", "Cylinder", "Capsule", "Cone", "Pyramid", "IcoSphere"};
    Run(2);
    std::set<engine::Mesh*> meshes;
    for (engine::Object* b : block->Children())
        meshes.insert(b->GetComponent<engine::MeshRenderer>()->mesh.get());
    EXPECT_EQ(meshes.size(), 1u);
    // Three buildings left without a mesh would also give a set of size one, holding null.
    EXPECT_NE(*meshes.begin(), nullptr);
}

}  // namespace
