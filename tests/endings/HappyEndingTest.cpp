// The prize drive in the headless game: markers, energy, lanes, the stop and the payment, and its
// bounded end whatever the finger does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "actors/Play.h"
#include "bot/Bot.h"
#include "core/Global.h"
#include "endings/HappyClaim.h"
#include "endings/HappyEnding.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Assets.h"
#include "screens/UIGame.h"

namespace {

struct Drive : Play {
    HappyEnding* e = nullptr;
    float startZ = 0;

    // The first level's drive, its next level built, the sweeper at the start of the run with
    // `energy`, and the ending playing.
    void StartDrive(float energy) {
        Start();
        e = gm->currentLevel->happyEnding.Get();
        ASSERT_NE(e, nullptr);
        Level* first = gm->currentLevel.Get();
        engine::Object* intro = first->GetObject().FindChild("GoToRamp");
        ASSERT_NE(intro, nullptr);
        // The gates are behind: the sweeper drives on into the level's end.
        for (const auto& d : first->doors)
            if (Door* door = d.Get())
                if (engine::BoxCollider* b = door->cllDoor.Get()) b->SetEnabled(false);
        gm->PlayGame();
        Sweeper* s = S();
        engine::Object& so = s->GetObject();
        so.SetPosition({0, so.Position().y, intro->Position().z - 3.2f});
        Frames(1);
        s->Play();
        ASSERT_EQ(gm->level, 1);
        gm->energyCount = energy;
        ASSERT_TRUE(Until([&] { return e->sweeper.Get() != nullptr; }, 3));
        ASSERT_EQ(gm->oldLevel.Get(), first);  // the level intro came first
        ASSERT_FALSE(gm->isPlaying);
        startZ = so.Position().z;
    }
    std::vector<HappyClaim*> Markers() const {
        std::vector<HappyClaim*> out;
        for (engine::Object* m : e->lyrClaimItems->Children())
            if (auto* c = m->GetComponent<HappyClaim>()) out.push_back(c);
        return out;
    }
    bool LevelCompleteUp() const { return Up().find("UILevelComplete") != std::string::npos; }
};

}  // namespace

TEST_F(Drive, ThirtyNineMarkersInThreeLanesCarryTheTableAndTheirBand) {
    StartDrive(0);
    auto markers = Markers();
    ASSERT_EQ(markers.size(), 39u);
    std::set<float> lanes;
    for (size_t i = 0; i < markers.size(); ++i) {
        const HappyClaim* c = markers[i];
        EXPECT_EQ(c->value, HappyEnding::claimDiamonds[i]);
        EXPECT_EQ(c->label->text, std::to_string(c->value));
        const engine::Vec3 p = c->GetObject().LocalPosition();
        EXPECT_NEAR(p.z, 2.1f * float(i), 1e-4f);
        EXPECT_FLOAT_EQ(p.y, -1.11f);
        lanes.insert(p.x);
        EXPECT_EQ(c->meshRenderer->sharedMaterial, c->materials[size_t(HappyClaim::Band(c->value))]);
    }
    EXPECT_EQ(lanes, (std::set<float>{-2.1f, 0.f, 2.1f}));  // 39 draws leave no lane out
    EXPECT_EQ(markers.front()->value, 0);
    EXPECT_EQ(markers.back()->value, 500);
    for (auto [v, band] :
         {std::pair{0, 0}, {199, 0}, {200, 1}, {299, 1}, {300, 2}, {399, 2}, {400, 3}, {500, 3}})
        EXPECT_EQ(HappyClaim::Band(v), band) << v;
    // The run lengthened the level, and the next level was built beyond it.
    EXPECT_FLOAT_EQ(e->zPos, gm->oldLevel->zScale);
    EXPECT_FLOAT_EQ(gm->currentLevel->GetObject().Position().z, gm->oldLevel->zScale);
    // Its road reaches the next level's start, with no gap.
    const engine::Object* next = gm->oldLevel->GetObject().FindChild("NextRoad");
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->Position().z + next->LocalScale().z / 2, gm->oldLevel->zScale, 1e-3f);
}

// With energy E the run covers about 18 E / 40 units at full speed and 10.8 slowing down; the
// marker under the sweeper when it stops is paid, once, and the level completes once.
TEST_F(Drive, TheEnergyDecidesHowFarTheRunGoesAndTheMarkerUnderTheStopIsPaid) {
    for (float energy : {0.f, 24.f, 80.f}) {
        SCOPED_TRACE(energy);
        StartDrive(energy);
        const int score = gm->score;
        double seconds = 0;
        while (!e->isEnded && seconds < 30) Frames(1), seconds += 1 / 60.;
        ASSERT_TRUE(e->isEnded);
        EXPECT_NEAR(seconds, energy / 40 + 1.2, 0.1);
        const float travelled = S()->GetObject().Position().z - startZ;
        EXPECT_NEAR(travelled, 18 * energy / 40 + 10.8f, 0.6f);
        EXPECT_EQ(gm->energyCount, 0.f);
        const HappyClaim* win = e->lastClaim.Get();
        EXPECT_EQ(e->paid, win ? win->value : 0);
        if (win) {
            EXPECT_EQ(win->meshRenderer->sharedMaterial,
                      win->onMaterials[size_t(HappyClaim::Band(win->value))]);
        }
        ASSERT_TRUE(Until([&] { return LevelCompleteUp(); }, 6));
        EXPECT_EQ(gm->score, score + e->paid);  // the diamonds arrived before the screen
        EXPECT_EQ(gm->level, 2);
        Seconds(3);
        EXPECT_EQ(gm->score, score + e->paid);
        // The next level waits at the origin with the sweeper and the camera at its start.
        EXPECT_EQ(gm->currentLevel->GetObject().Position(), engine::Vec3(0));
        EXPECT_EQ(S()->GetObject().Position(), Global::sweeperPos);
        EXPECT_EQ(gm->camera->Position(), Global::sweeperPos + gm->cameraDist);
        TearDown();
        SetUp();
    }
}

TEST_F(Drive, SteeringIsCappedAndAStepPastTheLaneLimitIsDropped) {
    StartDrive(200);
    engine::Object& so = S()->GetObject();
    // One physics step a frame, so each frame's finger movement is one step's whatever the frame count.
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) world->Frame(0.02f);
    };
    // A whole screen width in one frame moves the sweeper by at most 10 units/s for one step.
    held = true;
    step(2);
    const float x0 = so.Position().x;
    finger.x += float(gm->screenWidth);
    step(1);
    EXPECT_GT(so.Position().x - x0, 0.f);
    EXPECT_LE(so.Position().x - x0, 10 * 0.02f + 1e-4f);
    // At x = 1.5 a step of 0.2 would leave the lane limit of 1.6: the sweeper stays.
    const float thrust = S()->thrust;
    so.SetPosition({1.5f, so.Position().y, so.Position().z});
    step(1);
    finger.x += 10.f * float(gm->screenWidth) / (100.f * thrust);  // 10 units/s: 0.2 a step
    step(1);
    EXPECT_FLOAT_EQ(so.Position().x, 1.5f);
    // The other way the same step is taken.
    finger.x -= 10.f * float(gm->screenWidth) / (100.f * thrust);
    step(1);
    EXPECT_NEAR(so.Position().x, 1.3f, 1e-4f);
}

// However much energy and however wild the finger, the run stops on the markers and ends the level.
TEST_F(Drive, TheRunEndsOnTheMarkersWhateverTheEnergyAndTheSteering) {
    StartDrive(100000);
    float lastRow = -1e9f;
    for (const HappyClaim* c : Markers()) lastRow = std::max(lastRow, c->GetObject().Position().z);
    held = true;
    float maxZ = 0;
    const bool done = Until(
        [&] {
            finger.x = 300 + 280 * std::sin(float(world->GetTime().frameCount) * 0.7f);
            maxZ = std::max(maxZ, S()->GetObject().Position().z);
            return LevelCompleteUp() || e->completed;
        },
        20);
    EXPECT_TRUE(done);
    EXPECT_LE(maxZ, gm->oldLevel.Get() ? gm->oldLevel->zScale : 1e9f);
    EXPECT_TRUE(e->paid >= 0);
    EXPECT_TRUE(e->completed);
}

TEST_F(Drive, StoppingBetweenMarkersPaysNothingAndTheLevelStillCompletes) {
    StartDrive(0);
    const int score = gm->score;
    while (!e->isEnded) {
        e->lastClaim = {};  // the sweeper left the marker for the gap
        Frames(1);
        if (e->isEnded) break;
    }
    EXPECT_EQ(e->paid, 0);
    ASSERT_TRUE(Until([&] { return LevelCompleteUp(); }, 4));
    EXPECT_EQ(gm->score, score);
}

TEST_F(Drive, AZeroMarkerLightsUpAndReadsPlusZero) {
    StartDrive(0);
    Frames(1);
    HappyClaim* zero = Markers().front();
    e->isEnded = true;  // take the stop into our hands
    e->lastClaim = zero;
    e->AnimateClaim();
    Seconds(0.2);
    EXPECT_EQ(zero->meshRenderer->sharedMaterial, zero->onMaterials[0]);
    EXPECT_EQ(e->label->text, " + 0");
    EXPECT_TRUE(e->label->GetObject().ActiveSelf());
    ASSERT_TRUE(Until([&] { return LevelCompleteUp(); }, 6));
}

// The autoplay bot reads where the run will stop and slides the finger over that row's tile.
TEST_F(Drive, TheBotSteersOverTheTileTheRunStopsOn) {
    for (float energy : {10.f, 45.f, 90.f}) {
        SCOPED_TRACE(energy);
        auto bot = std::make_shared<app::Bot>();
        StartDrive(energy);
        world->GetInput().SetScript([this, bot](uint64_t, engine::Input::PointerSample& s) {
            bot->Sample(*world, s);
            return true;
        });
        ASSERT_TRUE(Until([&] { return e->isEnded; }, 10));
        EXPECT_GT(e->paid, 0);
        // Paid the best tile within the scoop's reach where it stopped (the frontmost row, as
        // values grow along the run): the bot took that row's lane.
        const engine::Object* g = S()->goCollider.Get();
        ASSERT_NE(g, nullptr);
        const float centre =
            S()->GetObject().Position().z + (g->LocalPosition().z * S()->GetObject().LossyScale().z);
        const float reach = S()->GetObject().LossyScale().z * g->LocalScale().z / 2 + 0.75f;
        int best = 0;
        for (const HappyClaim* c : Markers())
            if (std::abs(c->GetObject().Position().z - centre) < reach) best = std::max(best, c->value);
        EXPECT_EQ(e->paid, best);
        TearDown();
        SetUp();
    }
}
