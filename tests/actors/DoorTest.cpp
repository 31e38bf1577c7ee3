// The stage gate of the first level: counting by name, the decision's timing, automatic difficulty
// and the counter.
#include "Play.h"
#include "actors/Ball.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Contact.h"

namespace {

struct Gate : Play {
    Door* door = nullptr;
    void Begin(const std::vector<std::string>& remote = {"happyEnding=false"}) {
        Start(remote);
        door = gm->currentLevel->GetDoor(0);
        ASSERT_NE(door, nullptr);
    }
    // A ball named `name` touches the gate at height `y`, `dz` past the pit's near edge.
    void Touch(const std::string& name, float y = -1.4f, const char* tag = "Ball", float dz = 2) {
        engine::Contact c;
        c.otherName = name;
        c.otherTag = tag;
        c.point = {0, y, door->GetObject().Position().z + dz};
        door->OnCollisionEnter(c);
    }
    // The top of the pit's back wall's collider, world height.
    float BackTop() const {
        engine::Object* back = door->trnBack.Get();
        EXPECT_NE(back, nullptr);
        auto* box = back ? back->GetComponent<engine::BoxCollider>() : nullptr;
        if (!box) return 1e9f;
        return back->TransformPoint(box->Center() + engine::Vec3(0, box->Size().y / 2, 0)).y;
    }
    void SweeperArrives() {
        engine::Contact c;
        c.other = gm->sweeper->GetObject().Children().front();  // a part of the sweeper
        door->OnTriggerEnter(c);
    }
};

}  // namespace

TEST_F(Gate, CountsEachBallOnceByNameAndOnlyInThePit) {
    Begin();
    const int score = gm->levelScore;
    Touch("Ball 1");
    Touch("Ball 1");
    Touch("Walker", -1.4f, "Human");
    Touch("Ball 2", 0.3f, "Ball", 4.5f);  // touching the back wall from the road beyond
    Touch("Ball 3", 0.5f);                // kicked against the pit's side or its back wall's face
    Touch("Tree", -1.4f, "Untagged");     // not a ball
    EXPECT_EQ(door->collected, 3);
    EXPECT_EQ(gm->levelScore, score + 3);
    EXPECT_TRUE(door->isRunning);
    Frames(1);
    EXPECT_EQ(door->lblGoal->text, "3 / " + std::to_string(door->goal));
    door->noGoal = true;
    Frames(1);
    EXPECT_EQ(door->lblGoal->text, "3");
}

TEST_F(Gate, DecidesAfterTheGoalOrAfterTheSweeperArrives) {
    struct Case {
        bool goalMet;
        bool challenge;
        double decidesAfter;
    };
    for (const Case& c : {Case{true, false, 1.2}, Case{false, false, 3.0}, Case{false, true, 4.0}}) {
        SCOPED_TRACE(c.decidesAfter);
        TearDown();
        SetUp();
        Begin();
        Seconds(1.1);                // automatic difficulty has run
        EXPECT_GE(BackTop(), 2.5f);  // the back wall's guard stands well above a hard kick's load
        if (c.challenge) gm->currentLevel->type = Level::Type::Challenge;
        if (c.goalMet)
            for (int i = 0; i < door->goal; ++i) Touch("Ball " + std::to_string(i));
        else
            SweeperArrives();
        Seconds(c.decidesAfter - 0.1);
        EXPECT_FALSE(door->isEnded);
        Seconds(0.2);
        EXPECT_TRUE(door->isEnded);
        if (c.goalMet) {
            Seconds(1);
            EXPECT_EQ(gm->stage, 2);      // the tray's animation ended and the next stage began
            EXPECT_LE(BackTop(), 0.01f);  // the back wall sank: the sweeper drives on over the pit
            Touch("Late ball");           // still counted after the decision
            EXPECT_EQ(door->collected, door->goal + 1);
        } else {
            EXPECT_TRUE(gm->isDied);
            EXPECT_EQ(Up(), "UIGameOver");
            door->Close();  // as a continue does: shown passed, nothing stands in the sweeper's way
            EXPECT_LE(BackTop(), 0.01f);
        }
    }
}

TEST_F(Gate, AutomaticDifficultyFollowsTheStreak) {
    struct Case {
        int withoutFail, withFail;
        Level::Type type;
        int goal, expected;
    };
    // successCount 7 and failCount 2 by default; stage 1 caps ordinary gates at 60.
    const Case cases[] = {
        {7, 0, Level::Type::Level, 20, 27},    {7, 0, Level::Type::Level, 58, 60},
        {7, 0, Level::Type::Wide, 58, 65},     {0, 2, Level::Type::Level, 20, 10},
        {0, 2, Level::Type::Challenge, 20, 5},  // 0 is below 1: 5
        {0, 2, Level::Type::Level, 4, 5},      {6, 1, Level::Type::Level, 20, 20},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        gm->levelWithoutFail = c.withoutFail;
        gm->levelWithFail = c.withFail;
        gm->currentLevel->type = c.type;
        door->goal = c.goal;
        door->AI();
        EXPECT_EQ(door->goal, c.expected);
    }
}

// Through the physics: balls of the stage dropped into the gate's pit land on its tray and walls,
// bounce and touch several of them, and each name is counted once.
TEST_F(Gate, BallsDroppedIntoThePitCountOnceEachByName) {
    Begin();
    std::vector<Ball*> balls = gm->currentLevel->GetObject().GetComponentsInChildren<Ball>();
    ASSERT_GE(balls.size(), 3u);
    balls.resize(3);
    balls[1]->GetObject().name = balls[0]->GetObject().name;  // two balls of one name
    const engine::Vec3 pit = door->GetObject().Position() + engine::Vec3(0, -0.6f, 2);
    float x = -0.8f;
    for (Ball* b : balls) {
        b->GetObject().SetPosition(pit + engine::Vec3(x, 0, 0));
        x += 0.8f;
        auto* rb = b->GetObject().GetComponent<engine::Rigidbody>();
        ASSERT_NE(rb, nullptr);
        rb->SetUseGravity(true);
        rb->SetVelocity({0, -2, 0});
    }
    Seconds(1.5);
    EXPECT_EQ(door->collected, 2);
}
