// The screens' animator clips in the main scene: each screen's animator knows the triggers its code
// sets and plays them, the clips' events drive the chest and the unlock reveal, and a screen closed
// while its clips run leaves no animator and calls nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/UiModel.h"
#include "engine/ui/UiSystem.h"
#include "screens/ScreenFixture.h"
#include "screens/UIChest.h"
#include "screens/UIChestItem.h"
#include "screens/UILevelComplete.h"
#include "screens/UIStore.h"
#include "screens/UIStoreItem.h"
#include "screens/UIUnlock.h"

using engine::Animator;
using engine::AnimParamType;
using engine::Object;

namespace {

struct Anims : ScreenFixture {
    Anims() : ScreenFixture("anims") {}
    std::vector<std::string> faults;
    engine::LogSink previous;

    void SetUp() override {
        ScreenFixture::SetUp();
        previous = engine::SetLogSink([this](engine::LogLevel level, const std::string& m) {
            // Animators and screen templates (pictures missing from a test's atlas are not the point).
            if (level >= engine::LogLevel::Warn &&
                (m.find("nimat") != std::string::npos || m.find("template") != std::string::npos))
                faults.push_back(m);
        });
    }
    void TearDown() override {
        engine::SetLogSink(previous);
        ScreenFixture::TearDown();
    }
    size_t AnimatorCount() { return world->Sys<engine::Animators>().Count(); }
    UIChest* Room() {
        Ui().HideAll();
        Frames(1);
        gm->level = 5;
        gm->key = 3;
        EXPECT_TRUE(gm->ShowReward());
        Frames(1);
        return Screen<UIChest>("UIChest");
    }
    // The unlock offer of a level, shown on its own.
    UIUnlock* Offer(int level) {
        Ui().HideAll();
        Frames(1);
        gm->level = level;
        Ui().ShowUnlock();
        Frames(2);
        return Screen<UIUnlock>("UIUnlock");
    }
};

// The controller knows every trigger the screen's code sets (a misspelt one would wait forever).
void ExpectTriggers(const Animator* a, std::vector<std::string> names) {
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->controller) << a->GetObject().name;
    for (const std::string& n : names) {
        const auto& ps = a->controller->parameters;
        EXPECT_TRUE(
            std::any_of(ps.begin(), ps.end(),
                        [&](const auto& p) { return p.name == n && p.type == AnimParamType::Trigger; }))
            << a->GetObject().name << " lacks trigger " << n;
    }
}

}  // namespace

TEST_F(Anims, EveryScreenAnimatorKnowsTheTriggersItsCodeSets) {
    gm->levelScore = 20;
    Ui().ShowLevelComplete();
    Frames(1);
    ExpectTriggers(Screen<UILevelComplete>("UILevelComplete")->anim.Get(), {"LevelScore", "Score"});
    UIChest* room = Room();
    ASSERT_NE(room, nullptr);
    ExpectTriggers(room->anim.Get(), {"Star"});
    for (UIChestItem* c : room->Chests()) ExpectTriggers(c->anim.Get(), {"Play", "Best"});
    Ui().ShowUnlock();
    Frames(1);
    ExpectTriggers(Screen<UIUnlock>("UIUnlock")->anim.Get(), {"SunRotate"});
    Ui().ShowStore();
    Frames(2);
    auto* store = Screen<UIStore>("UIStore");
    ASSERT_NE(store, nullptr);
    ExpectTriggers(store->anim.Get(), {"Score"});
    for (const auto& item : store->items) {
        ASSERT_TRUE(item.Get());
        ExpectTriggers(item.Get()->anim.Get(), {"Scale"});
    }
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(Anims, TheChestOpensByItsClipAndTheCountersPop) {
    UIChest* room = Room();
    ASSERT_NE(room, nullptr);
    UIChestItem* chest = room->Chests()[0];
    const int before = gm->score;
    chest->OnClick();
    Frames(2);
    EXPECT_EQ(chest->anim->CurrentStateName(), "Open");
    Seconds(0.3);  // the lid is not open yet: nothing is paid
    EXPECT_EQ(gm->score, before);
    Seconds(0.5);
    // The clip's event sent the first diamond; the counter popped when it arrived.
    Seconds(1.5);
    EXPECT_EQ(gm->score, before + chest->value);
    EXPECT_EQ(chest->anim->CurrentStateName(), "Opened");
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(Anims, TheUnlockRevealFillsTheBarThenTurnsTheSun) {
    auto* offer = Offer(4);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->anim->CurrentStateName(), "Reveal");
    EXPECT_LT(offer->BarFill(), 0.05f);
    Seconds(0.8);
    EXPECT_GT(offer->BarFill(), 0.2f);
    EXPECT_LT(offer->BarFill(), 1.f);
    // The percentage follows the fill (written before the animator's step, so a frame behind).
    const int shown = std::stoi(offer->lblBar->text.substr(1));
    EXPECT_NEAR(shown, 100 * offer->BarFill(), 4);
    Seconds(1.5);
    EXPECT_EQ(offer->BarFill(), 1.f);
    EXPECT_EQ(offer->lblBar->text, "%100");
    EXPECT_EQ(offer->anim->CurrentStateName(), "SunRotate");  // asked for by the reveal's event
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// Chest room, unlock offer and level-complete screen taken away while their clips run: their
// animators go with them, no clip event reaches a removed screen, and what was won is paid once.
TEST_F(Anims, AScreenClosedWhileItsClipsRunLeavesNothingBehind) {
    Ui().ShowStart();
    Frames(2);
    const size_t baseline = AnimatorCount();

    UIChest* room = Room();
    ASSERT_NE(room, nullptr);
    UIChestItem* chest = room->Chests()[0];
    int before = gm->score;
    chest->OnClick();
    const int value = chest->value;
    Seconds(0.1);  // shaking: the lid opens (and the diamonds leave) only later in the clip
    Ui().ShowStart();
    Seconds(2);
    EXPECT_EQ(gm->score, before + value);  // paid as the room went, not again by a late event
    EXPECT_EQ(AnimatorCount(), baseline);

    Ui().HideAll();
    Frames(1);
    gm->level = 4;
    Ui().ShowUnlock();
    Seconds(0.5);  // mid-reveal
    Ui().ShowStart();
    Seconds(2.5);
    EXPECT_EQ(AnimatorCount(), baseline);

    gm->levelScore = 40;
    before = gm->score;
    Ui().ShowLevelComplete();
    Frames(1);
    Screen<UILevelComplete>("UILevelComplete")->OnClickClaim(false);
    Seconds(0.7);  // the claim's pop has played, the first diamonds are flying
    Ui().ShowStart();
    Seconds(2);
    EXPECT_EQ(gm->score, before + 40);
    EXPECT_EQ(AnimatorCount(), baseline);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// A hero offer shows the live figure (a copy of the game's hero, pushing at 1.6 times the speed) in
// place of its picture, drawn by the UI; it goes with the screen.
TEST_F(Anims, AHeroOfferShowsTheLiveFigureInsteadOfItsPicture) {
    **gm->crm->Find(std::string("AskUnlockCount"))->As<nrbf::IntArray>() = {2, 0, 0, 0, 0};
    auto* offer = Offer(10);
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->type, UIUnlock::Type::Hero);
    Object* figure = offer->HeroFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->Parent(), offer->lyrAnimal.Get());
    auto* anim = figure->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->speed, 1.6f);
    EXPECT_EQ(anim->CurrentStateName(), "Push");
    EXPECT_FALSE(offer->lyrAnimal->GetComponent<engine::Image>()->Enabled());
    Seconds(2);  // the stage has grown (OnAnimalTrigger): the UI draws the figure there
    const auto& models = world->Sys<engine::UiSystem>().DrawList().models;
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(&models[0].model->GetObject(), offer->lyrAnimal.Get());
    engine::Ref<Object> kept = figure;
    Ui().ShowStart();
    Frames(2);
    EXPECT_FALSE(kept.Get());
    EXPECT_TRUE(world->Sys<engine::UiSystem>().DrawList().models.empty());
    // Other offers keep their pictures and make no figure.
    Ui().HideAll();
    Frames(1);
    gm->level = 4;
    Ui().ShowUnlock();
    Frames(2);
    offer = Screen<UIUnlock>("UIUnlock");
    ASSERT_NE(offer, nullptr);
    EXPECT_NE(offer->type, UIUnlock::Type::Hero);
    EXPECT_EQ(offer->HeroFigure(), nullptr);
    EXPECT_TRUE(faults.empty()) << faults.front();
}
