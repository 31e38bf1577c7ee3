// The autoplay bot on level 1's road with the lane piece of level 28's first stage: a rich lane and a
// thin one split by a kerb, and a saw guarding the rich lane's outer edge. The bot weighs a hazard
// by the ground it really sweeps, so it takes the rich lane along the kerb, clear of the saw.
#include <cmath>
#include <memory>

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
    Build("Stages/23");  // 30 balls in the rich lane, 9 in the thin one; the gate wants 20
    ASSERT_TRUE(Until([&] { return S()->GetObject().Position().z > 30; }, 12));
    EXPECT_GE(InScoop(), 20);
}
