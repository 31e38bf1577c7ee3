// The ramp ending in the main scene: the climb, the throw, the landing on the runway and the end of
// the level, in both variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "actors/Play.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "endings/RampClaim.h"
#include "endings/RampEnding.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextLabel3D.h"

namespace {

struct Ramp : Play {
    RampEnding* ramp = nullptr;
    // Starts the game with the ramp switched on.
    void StartRamp(const char* variant) {
        Start({std::string(variant) + "=true"});
        Level* l = gm->currentLevel.Get();
        ASSERT_NE(l, nullptr);
        ramp = l->rampEnding.Get();
        ASSERT_NE(ramp, nullptr);
    }
    // The sweeper drives on from the last gate: past "GoToRamp" (the level's end) onto "RampStart".
    void Climb() {
        Level* l = gm->currentLevel.Get();
        for (size_t i = 0; i < l->trnDoors.size(); ++i) l->GetDoor(i)->isEnded = true;  // stages done
        S()->GetObject().SetPosition({0, 0.3f, 155.f});
        S()->Play();
        ASSERT_TRUE(Until([&] { return ramp->isClimbing; }, 3));
    }
    // The marker index of the prize paid, -1 when none.
    int Claimed() const {
        if (!ramp->lastClaim.Get()) return -1;
        for (size_t i = 0; i < ramp->claims.size(); ++i)
            if (ramp->claims[i].Get() == ramp->lastClaim.Get()) return int(i);
        return -1;
    }
    // Climbs to the top, sets the power and throws; runs until the prize is claimed.
    int ThrowWith(float power) {
        if (!ramp->isClimbing) Climb();
        ramp->CancelInvoke("ReducePower");  // the power stays as set through the last step
        ramp->power = power;
        ramp->dstTravelled = float(ramp->pathCreator.Length());
        const bool claimed = Until([&] { return ramp->isLanded && !ramp->IsInvoking("AnimateClaim"); }, 15);
        EXPECT_TRUE(claimed);
        return Claimed();
    }
};

}  // namespace

// The headless sweep of the throw across the power range; prints the power -> marker table.
TEST_F(Ramp, EveryPowerLandsOnTheRunwayAndTheRangeReachesEveryBand) {
    for (const char* variant : {"rampEndingWithPower", "rampEndingWithTap"}) {
        std::array<bool, 4> bands{};
        std::string table;
        for (int p = 0; p <= 100; p += 10) {
            TearDown();
            SetUp();
            StartRamp(variant);
            const int m = ThrowWith(float(p));
            table += "  power " + std::to_string(p) + " -> marker " + std::to_string(m) + " (" +
                     std::to_string(m >= 0 ? RampEnding::kClaimDiamonds[size_t(m)] : 0) + ")\n";
            ASSERT_GE(m, 0) << variant << " power " << p;
            bands[size_t(RampClaim::Band(RampEnding::kClaimDiamonds[size_t(m)]))] = true;
        }
        std::printf("%s:\n%s", variant, table.c_str());
        for (int b = 0; b < 4; ++b)
            EXPECT_TRUE(bands[size_t(b)]) << variant << " band " << b << "\n" << table;
    }
}
TEST_F(Ramp, TapsAddFourteenUpToAHundredAndThePowerDecaysToNothing) {
    StartRamp("rampEndingWithTap");
    Climb();
    EXPECT_EQ(gm->energyMax, 100);
    EXPECT_EQ(ramp->power, 0);  // the first decay at Play finds nothing to take
    ramp->CancelInvoke("ReducePower");
    for (int tap = 1; tap <= 8; ++tap) {
        held = true;
        Frames(2);
        Release();
        Frames(1);
        EXPECT_FLOAT_EQ(ramp->power, std::min(14.f * float(tap), 100.f)) << tap;
        EXPECT_FLOAT_EQ(gm->energyCount, ramp->power);
    }
    ramp->power = 10;
    ramp->InvokeRepeating("ReducePower", 0.1, 0.1);
    Seconds(0.32);
    EXPECT_FLOAT_EQ(ramp->power, 1);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(ramp->power, 0);
}

TEST_F(Ramp, WithoutTapsTheClimbIsSlowAndTheThrowWeakest) {
    StartRamp("rampEndingWithTap");
    Climb();
    Seconds(1);
    EXPECT_EQ(ramp->power, 0);
    EXPECT_NEAR(ramp->dstTravelled, 5.f, 0.15f);
    EXPECT_EQ(ramp->ThrowImpulse(), engine::Vec3(0, 900, 800));
    ramp->Throw(S());
    Frames(1);
    EXPECT_NEAR(S()->rb->Velocity().z, 16.f, 0.5f);
    EXPECT_NEAR(S()->rb->Velocity().y, 18.f, 0.6f);
    EXPECT_FALSE(S()->rb->IsKinematic());
    EXPECT_FLOAT_EQ(S()->rb->Mass(), 50);
}

TEST_F(Ramp, EnergyVariantPowerIsTheShareOfBallsScooped) {
    struct Case {
        float max, count, power, speed, impulseZ;
        bool praise;
    };
    const Case cases[] = {
        {30, 30, 100, 65, 3150, true},   // every ball: full power, the praise word
        {100, 80, 80, 53, 2750, false},  // exactly 80: no praise
        {1000, 801, 80.1f, 53.06f, 2752, true},
        {0, 0, 0, 5, 1150, false},  // a level without balls: power 0, not a division by zero
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        StartRamp("rampEndingWithPower");
        gm->energyMax = c.max;
        gm->energyCount = c.count;
        Climb();
        EXPECT_NEAR(ramp->power, c.power, 1e-3) << c.count << "/" << c.max;
        EXPECT_NEAR(ramp->ClimbSpeed(), c.speed, 1e-2);
        EXPECT_NEAR(ramp->ThrowImpulse().z, c.impulseZ, 0.5f);
        ramp->Throw(S());
        Seconds(0.5);
        EXPECT_EQ(ramp->lyrWarning->LocalScale().x > 0.1f, c.praise) << c.count << "/" << c.max;
    }
}

TEST_F(Ramp, ThePrizeIsTheMarkerLastTouchedAndIsPaidOnce) {
    StartRamp("rampEndingWithPower");
    Climb();
    ramp->Throw(S());
    const int before = gm->score;
    ramp->lastClaim = ramp->claims[12];
    Seconds(0.4);
    ramp->lastClaim = ramp->claims[14];  // rolled on within 0.7 s
    ASSERT_TRUE(Until([&] { return !ramp->IsInvoking("AnimateClaim"); }, 1));
    Seconds(0.2);
    EXPECT_EQ(ramp->claimedValue, 140);
    EXPECT_EQ(ramp->label->text, " + 140");
    Seconds(2);
    EXPECT_EQ(gm->score, before + 140);
    Seconds(3);
    EXPECT_EQ(gm->score, before + 140);
}

TEST_F(Ramp, AZeroMarkerReadsPlusZero) {
    StartRamp("rampEndingWithTap");
    Climb();
    ramp->Throw(S());
    ramp->lastClaim = ramp->claims[0];
    Seconds(1);
    EXPECT_EQ(ramp->label->text, " + 0");
    EXPECT_TRUE(ramp->label->GetObject().ActiveSelf());
}

// The level ends once, the next level was built while the ending played, and play resumes on it.
TEST_F(Ramp, TheEndingCompletesTheLevelOnceAndTheNextLevelIsPlayedFromItsStart) {
    StartRamp("rampEndingWithPower");
    Climb();
    Level* next = gm->currentLevel.Get();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(gm->oldLevel.Get(), ramp->level.Get());
    EXPECT_EQ(gm->lyrLevel->Children().size(), 2u);
    ThrowWith(50);
    ASSERT_TRUE(Until([&] { return ramp->isEnded; }, 10));
    Frames(2);
    EXPECT_NE(Up().find("UILevelComplete"), std::string::npos) << Up();
    EXPECT_EQ(Up().find("UIGameOver"), std::string::npos) << Up();
    EXPECT_EQ(gm->currentLevel.Get(), next);
    EXPECT_NEAR(S()->GetObject().Position().z, Global::sweeperPos.z, 0.1f);
    Seconds(8);
    gm->StartNextLevel();
    Frames(2);
    Drag(12, 6);
    Seconds(1);
    EXPECT_TRUE(S()->play);
    EXPECT_EQ(gm->lyrLevel->Children().size(), 1u);  // the ramp's level went once the new one began
    EXPECT_LT(S()->GetObject().Position().z, 20.f);
}

// A throw that touches no marker, or a climb that never meets "RampEnd", still ends the level.
TEST_F(Ramp, AStrayThrowOrAMissedTopStillEndsTheLevelOnce) {
    for (bool stuck : {false, true}) {
        TearDown();
        SetUp();
        StartRamp("rampEndingWithPower");
        int completed = 0;
        const int before = gm->levelWithoutFail;
        if (stuck) {
            // The top's marker is gone: the climb throws by itself once it stands at the top.
            for (engine::Object* o : ramp->level->GetObject().Children())
                if (o->name == "RampEnd") o->SetActive(false);
        } else {
            // No marker can be touched: the flight is ended and the nearest marker (or none) paid.
            for (auto& c : ramp->claims)
                c->GetObject().GetComponent<engine::BoxCollider>()->SetEnabled(false);
            ramp->flightLimit = 3;
        }
        Climb();
        ramp->power = 60;
        ramp->dstTravelled = float(ramp->pathCreator.Length());
        ASSERT_TRUE(Until([&] { return ramp->isThrown; }, 3)) << stuck;
        ASSERT_TRUE(Until([&] { return ramp->isEnded; }, 20)) << stuck;
        completed = gm->levelWithoutFail - before;
        Seconds(3);
        EXPECT_EQ(gm->levelWithoutFail - before, 1) << stuck;
        EXPECT_EQ(completed, 1);
        if (!stuck) {
            EXPECT_EQ(ramp->claimedValue, ramp->lastClaim ? ramp->lastClaim->value : 0);
        }
    }
}

// A level taken down mid-flight (a restart) leaves a sweeper that drives, not a thrown body.
TEST_F(Ramp, ALevelRemovedMidFlightGivesTheSweeperBackItsBody) {
    StartRamp("rampEndingWithPower");
    Climb();
    ramp->dstTravelled = float(ramp->pathCreator.Length());
    ASSERT_TRUE(Until([&] { return ramp->isThrown; }, 3));
    Seconds(0.5);
    gm->RemoveAllLevels();
    gm->AddLevel(false);
    Frames(2);
    EXPECT_TRUE(S()->rb->IsKinematic());
    EXPECT_FALSE(S()->rb->UseGravity());
    EXPECT_TRUE(S()->isPlayable);
    for (auto& c : S()->colliders) EXPECT_TRUE(c->Enabled());
    EXPECT_FALSE(S()->goCollider->ActiveSelf());
}
