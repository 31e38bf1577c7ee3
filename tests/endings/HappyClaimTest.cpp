// The prize tiles' contacts: the ending always knows the tile the sweeper is over, and none between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "endings/HappyClaim.h"
#include "endings/HappyEnding.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace {

struct Tiles : ::testing::Test {
    engine::World w;
    HappyEnding* ending = w.CreateObject("HappyEnding")->AddComponent<HappyEnding>();

    void Tile(int value, float z) {
        engine::Object* o = w.CreateObject("HappyClaim");
        o->tag = "RampClaim";
        o->SetPosition({0, 0, z});
        o->AddComponent<engine::BoxCollider>(engine::Vec3(1, 1, 1.5f))->SetTrigger(true);
        auto* c = o->AddComponent<HappyClaim>();
        c->happyEnding = ending;
        c->value = value;
    }
    // A scoop (its root tagged, its collider on a part) driven along z; the tile it is over, or -1,
    // each time that changes.
    std::vector<int> Drive(float from, float to, float depth) {
        engine::Object* s = w.CreateObject("Sweeper");
        s->tag = "Sweeper";
        auto* rb = s->AddComponent<engine::Rigidbody>();
        rb->SetKinematic(true);
        engine::Object* part = w.CreateObject("RampCollider", s);
        part->AddComponent<engine::BoxCollider>(engine::Vec3(1, 1, depth));
        s->SetPosition({0, 0, from});
        std::vector<int> seen{-1};
        for (float z = from; z < to; z += 0.1f) {
            rb->MovePosition({0, 0, z});
            w.Frame(0.02f);
            const HappyClaim* c = ending->lastClaim.Get();
            const int now = c ? c->value : -1;
            if (now != seen.back()) seen.push_back(now);
        }
        return seen;
    }
};

}  // namespace

TEST_F(Tiles, LeavingATileForTheGapClearsItAndTheNextTileTakesOver) {
    Tile(120, 0);
    Tile(130, 3);
    EXPECT_EQ(Drive(-3, 6, 1), (std::vector<int>{-1, 120, -1, 130, -1}));
}

TEST_F(Tiles, LeavingAnEarlierTileDoesNotClearTheOneRolledOntoSince) {
    Tile(120, 0);
    Tile(130, 1.6f);
    // The scoop is long enough to touch both: the later tile stays once the earlier one is left.
    EXPECT_EQ(Drive(-3, 2.2f, 2.4f), (std::vector<int>{-1, 120, 130}));
}
