// The sweeper in the main scene: starting and steering by the finger, the lateral limits, the
// markers on the road, the kick at a gate and the power-up triggers.
#include "Play.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Stands in for a ball: counts the kicks it is given.
class KickCounter : public engine::ComponentOf<KickCounter> {
  public:
    int kicks = 0;
    KickCounter() { Bind("Kick", &KickCounter::Kick); }
    const char* TypeName() const override { return "Ball"; }
    void Kick() { ++kicks; }
};

// One physics step a frame, so each frame's finger movement is one step's.
struct Steer : Play {
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world->Frame(0.02f);
    }
    // Holds the finger and moves it `dx` pixels each step for `steps` steps (the press is a step).
    void Move(float dx, int steps) {
        held = true;
        Step();
        for (int i = 0; i < steps; ++i) {
            finger.x += dx;
            Step();
        }
    }
    float X() const { return S()->GetObject().Position().x; }
};

}  // namespace

TEST_F(Steer, ADragStartsOnlyBeyondFivePixelsAStepAndOnlySideways) {
    Start({"happyEnding=false"});
    Move(5, 10);  // 5 pixels a step: never enough
    EXPECT_FALSE(S()->play);
    EXPECT_FALSE(gm->isPlaying);
    EXPECT_GT(X(), 0);  // steering works before the start
    const float x0 = X();
    held = false;
    Step();
    finger = {300, 800};
    held = true;
    Step();
    for (int i = 0; i < 10; ++i) {  // vertical only
        finger.y -= 40;
        Step();
    }
    EXPECT_FALSE(S()->play);
    EXPECT_FLOAT_EQ(X(), x0);
    held = false;
    Step();
    Move(6, 1);
    EXPECT_TRUE(S()->play);
    EXPECT_TRUE(gm->isPlaying);
    EXPECT_EQ(gm->uiGame->type, UIGame::Type::Game);
}

TEST_F(Steer, TheFirstStepOfADragMovesNothingAndAFastSwipeIsCapped) {
    Start({"happyEnding=false"});
    Move(20, 2);  // starts play
    held = false;
    Step();
    const float x0 = X();
    finger.x = 500;  // a press far from where the last drag ended
    held = true;
    Step();
    EXPECT_FLOAT_EQ(X(), x0);
    EXPECT_EQ(S()->deltaPos, engine::Vec2(0));
    // 300 pixels in one step at any thrust is still 10 units/s: 0.2 units.
    finger.x -= 300;
    Step();
    EXPECT_NEAR(X(), x0 - 10 * 0.02f, 1e-4);
    // The worked rate: thrust × pixels × 100 / width per second.
    const float thrust = S()->thrust, width = float(gm->screenWidth);
    const float x1 = X();
    finger.x += 3;
    Step();
    EXPECT_NEAR(X(), x1 + thrust * 3 * 100 / width * 0.02f, 1e-4);
}

TEST_F(Steer, LateralLimitsHoldAndTheCameraSlidesOnAtTheLimit) {
    struct Case {
        const char* movingCamera;
        float scale;  // the body's scale x; above 0.45 is enlarged
        float
            limit;  // the level's 1.8 (1.6 enlarged), but the scoop's sides stop 0.4 short of the kerbs (2.5)
        float cameraShare;
    };
    for (const Case& c : {Case{"false", 0.4f, 1.1f, 0}, Case{"true", 0.56f, 0.7f, 0.5f}}) {
        SCOPED_TRACE(c.movingCamera);
        TearDown();
        SetUp();
        Start({"happyEnding=false", std::string("movingCamera=") + c.movingCamera});
        S()->GetObject().SetLocalScale(engine::Vec3(c.scale));
        Move(10, 60);
        finger.x = 100;
        held = false;
        Step();
        Move(20, 60);  // far past the limit
        EXPECT_NEAR(X(), c.limit, 1e-4);
        EXPECT_NEAR(X() + S()->HalfWidth(), 2.1f, 1e-4);  // a ball's width short of the kerb
        const float camX = gm->camera->Position().x;
        const float step = std::min(S()->thrust * 20 * 100 / float(gm->screenWidth), 10.f) * 0.02f;
        finger.x += 20;
        Step();
        EXPECT_NEAR(X(), c.limit, 1e-4);
        EXPECT_NEAR(gm->camera->Position().x - camX, c.cameraShare * step, 1e-4);
    }
}

TEST_F(Steer, MarkersFireOnceExceptTheKeptTagsAndNames) {
    Start({"happyEnding=false"});
    engine::Object* level = &gm->currentLevel->GetObject();
    auto marker = [&](const char* name, const char* tag, float z) {
        engine::Object* o = world->CreateObject(name, level);
        o->tag = tag;
        o->SetPosition({0, 0.5f, z});
        o->AddComponent<engine::BoxCollider>(engine::Vec3(5, 2, 0.5f))->SetTrigger(true);
        return o;
    };
    engine::Object* finish = marker("FinishLevel", "", 6);
    engine::Object* hole = marker("Pothole", "Hole", 7);
    engine::Object* base = marker("Base", "", 8);
    engine::Object* prize = marker("StartPrize", "", 9);
    engine::Object* prize2 = marker("StartPrize", "", 10.5f);
    gm->energyCount = 1000;  // the prize stretch drains it
    Move(10, 1);
    ASSERT_TRUE(S()->play);
    Step(60);
    EXPECT_FALSE(finish->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_TRUE(hole->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_TRUE(base->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_FALSE(prize->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_FALSE(prize2->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_TRUE(S()->isInPrize);
    EXPECT_FLOAT_EQ(S()->speed, 12 * 3.5f);  // the second prize marker changed nothing
}

TEST_F(Steer, TheKickReachesBallsAroundTheSweeperAtRoadLevelWhateverItsHeight) {
    Start({"happyEnding=false"});
    engine::Object* level = &gm->currentLevel->GetObject();
    S()->GetObject().SetPosition({0, 3, 20});  // high above the road
    auto ball = [&](float x, float z) {
        engine::Object* o = world->CreateObject("Ball", level);
        o->tag = "Ball";
        o->SetPosition({x, 0.25f, z});
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetUseGravity(false);
        o->AddComponent<engine::SphereCollider>(0.25f);
        return o->AddComponent<KickCounter>();
    };
    KickCounter* near = ball(0, 21.2f);   // 1.2 away at road level, 3 below the sweeper
    KickCounter* edge = ball(1.45f, 20);  // within 1.3 of the centre only at its own near side
    KickCounter* far = ball(0, 21.8f);
    Step();
    S()->KickBalls();
    EXPECT_EQ(near->kicks, 1);
    EXPECT_EQ(edge->kicks, 1);
    EXPECT_EQ(far->kicks, 0);
    S()->id = 3;  // other models reach 1.6
    S()->KickBalls();
    EXPECT_EQ(far->kicks, 1);
}

TEST_F(Steer, PowerUpsPlayOnTheBodyAndTheGateResetsThem) {
    Start({"happyEnding=false"});
    Sweeper* s = S();
    s->SetPowerUp(4);
    EXPECT_TRUE(s->isMagnetize);
    EXPECT_TRUE(s->isPowerUp);
    Step(30);
    EXPECT_TRUE(s->GetObject().FindChild("PowerUps")->FindChild("Magnet")->ActiveSelf());
    gm->stage = 2;
    s->SetScale();
    Step(60);
    EXPECT_GT(s->GetObject().LocalScale().x, 0.45f);
    EXPECT_FLOAT_EQ(s->LateralLimit(), std::min(1.6f, 2.1f - s->HalfWidth()));
    s->play = true;
    engine::Object* door = &gm->currentLevel->GetDoor(0)->GetObject();
    s->GetObject().SetPosition(door->Position() + engine::Vec3(0, 0.3f, -3));
    Step(40);
    EXPECT_FALSE(s->play);
    EXPECT_FALSE(s->isMagnetize);
    EXPECT_FALSE(s->isPowerUp);
    Step(30);
    EXPECT_FLOAT_EQ(s->GetObject().LocalScale().x, 0.4f);
    EXPECT_FALSE(s->GetObject().FindChild("PowerUps")->FindChild("Magnet")->ActiveSelf());
    // A start power-up survives gates: the next stage plays it again.
    s->SetFixPowerUp(1);
    s->resetPowerUp();
    EXPECT_TRUE(s->isFixPowerUp);
    gm->stage = 4;
    s->SetScale();
    EXPECT_FALSE(s->isFixPowerUp);
}

TEST_F(Steer, AScoopThatReachesAGateAlreadyPlainStillGrowsForTheNextStage) {
    // A level played on from the last one, with no power-up on its first stage: the body is already
    // plain when the gate resets it, and the size-up at the next stage must hold all the same.
    Start({"happyEnding=false"});
    Sweeper* s = S();
    for (size_t gate = 0; gate < 2; ++gate) {
        engine::Object* door = &gm->currentLevel->GetDoor(gate)->GetObject();
        s->play = true;
        s->GetObject().SetPosition(door->Position() + engine::Vec3(0, 0.3f, -3));
        Step(40);
        ASSERT_FALSE(s->play);
        Step(30);
        EXPECT_TRUE(s->anim->IsInState("Reset"));
    }
    gm->stage = 2;
    s->SetScale();
    Step(60);
    EXPECT_FLOAT_EQ(s->GetObject().LocalScale().x, 0.48f);
    // So does a magnet taken by a plain body.
    s->SetPowerUp(4);
    Step(30);
    EXPECT_TRUE(s->anim->IsInState("Magnet"));
}

TEST_F(Steer, TheHeadlightShinesOnlyOnTheDarkRoad) {
    Start({"levelOrder=C2,C1"});
    gm->StartChallenge(0);  // the dark road's day
    Frames(2);
    ASSERT_TRUE(S()->headlight);
    EXPECT_TRUE(S()->headlight->ActiveSelf());
    gm->ChallengeCompleted(true);
    Frames(2);
    for (int level : {1, 2}) {  // the level order's running people (lit), then its dark road
        gm->level = level;
        gm->RestartGame(false);
        Frames(2);
        EXPECT_EQ(S()->headlight->ActiveSelf(), level == 2) << level;
    }
}
