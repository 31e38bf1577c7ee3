// The autoplay bot on level 1's road with the lane piece of level 28's first stage: a rich lane and a
// thin one split by a kerb, and a saw guarding the rich lane's outer edge. The bot weighs a hazard
// by the ground it really sweeps, so it takes the rich lane along the kerb, clear of the saw.
#include <cmath>
#include <memory>
#include <vector>

#include "Play.h"
#include "bot/Bot.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Template.h"

namespace {

using engine::Vec3;

struct BotLane : Play {
    engine::Object* piece = nullptr;

    void Build(const char* path) {
        Start({"happyEnding=false"});
        engine::Object* slot = gm->currentLevel->trnBalls[0].Get();
        for (engine::Object* c : slot->Children()) world->Destroy(c);
        Frames(1);
        engine::TemplatePtr t = engine::Resources::LoadTemplate(path);
        ASSERT_TRUE(t);
        piece = t->Instantiate(*world, slot);
        ASSERT_NE(piece, nullptr);
        if (engine::Object* road = piece->FindChild("Road")) road->SetActive(false);  // the level has its own
        auto bot = std::make_shared<app::Bot>();
        world->GetInput().SetScript([this, bot](uint64_t, engine::Input::PointerSample& s) {
            bot->Sample(*world, s);
            return true;
        });
    }
    int InScoop() const {
        const Vec3 s = S()->GetObject().Position();
        int n = 0;
        for (engine::Object* b : piece->Children()) {
            const Vec3 p = b->Position();
            if (b->tag == "Ball" && b->ActiveSelf() && std::abs(p.x - s.x) < 1.f && p.z > s.z - 0.3f &&
                p.z < s.z + 3.f && p.y > -0.2f)
                ++n;
        }
        return n;
    }
};

}  // namespace

TEST_F(BotLane, TakesTheRichLaneClearOfItsGuard) {
    Build("Stages/23");  // 31 balls in the rich lane, 8 in the thin one; the gate wants 20
    ASSERT_TRUE(Until([&] { return S()->GetObject().Position().z > 30; }, 12));
    EXPECT_GE(InScoop(), 20);
}

// The third stage's big scoop slides only a little either way and its load spans most of the road: a
// hole near the middle takes the share of the load it touches, so the bot passes it as far off as the
// scoop goes instead of anywhere at all.
TEST_F(BotLane, PassesAHoleWithTheLeastOfItsLoadOverIt) {
    Build("Stages/1");
    // The piece's balls in one block ahead of the scoop, then the hole a little left of the middle,
    // and nothing else on the road (the piece's own kerb and saw go).
    int k = 0;
    std::vector<engine::Object*> others;
    for (engine::Object* b : piece->Children())
        if (b->tag == "Ball") {
            b->SetLocalPosition({-0.8f + 0.4f * float(k % 5), 0.18f, 14.f + 0.45f * float(k / 5)});
            ++k;
        } else if (b->name == "Divider" || b->tag == "Enemy" || b->tag == "Hole") {
            others.push_back(b);
        }
    for (engine::Object* o : others) world->Destroy(o);
    ASSERT_GE(k, 25);
    engine::TemplatePtr t = engine::Resources::LoadTemplate("Stages/48");
    ASSERT_TRUE(t);
    engine::Object* donor = t->Instantiate(*world, piece);
    engine::Object* hole = donor ? donor->FindChild("Hole") : nullptr;
    ASSERT_NE(hole, nullptr);
    hole->SetParent(piece, false);
    hole->SetLocalPosition({-0.25f, 0.01f, 30.f});
    world->Destroy(donor);
    gm->stage = 3;
    S()->SetScale();
    const float holeZ = hole->Position().z;
    ASSERT_TRUE(Until([&] { return S()->GetObject().Position().z > holeZ - 6; }, 12));
    const int before = InScoop();
    ASSERT_GE(before, 20);
    ASSERT_TRUE(Until([&] { return S()->GetObject().Position().z > holeZ + 1.5f; }, 4));
    EXPECT_GT(S()->GetObject().Position().x, 0.5f);
    EXPECT_GE(InScoop(), before * 2 / 3);
}

// Level 2's first stage lays blocks of nine at the edge of the scoop's reach, by one kerb and then
// the other: the bot rides the scoop out to its limit, so the outer columns go in with the rest.
TEST_F(BotLane, GathersABlockAtTheEdgeOfItsReachWhole) {
    Build("Stages/2");
    const float last = piece->Position().z + 17.5f;  // the third block's far row
    ASSERT_TRUE(Until([&] { return S()->GetObject().Position().z > last; }, 12));
    EXPECT_GE(InScoop(), 19);  // of 27; a scoop that passes the outer columns a little in gathers 17
}
