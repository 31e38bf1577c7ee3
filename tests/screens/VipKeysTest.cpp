// The VIP screen's tabs step with the arrow keys and Page Up/Down (the gamepad's shoulder buttons);
// the steering keys there never press an item under a virtual finger.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "screens/ScreenFixture.h"
#include "screens/ScrollSanp.h"
#include "screens/UI.h"
#include "screens/UIVip.h"

using engine::Input;

namespace {

struct VipKeys : ScreenFixture {
    VipKeys() : ScreenFixture("vipkeys") {}
    void Press(int32_t key) {
        world->GetInput().FeedKey(key, true);
        world->GetInput().FeedSteerAxis(key == Input::kKeyLeft ? -1.f : key == Input::kKeyRight ? 1.f : 0.f);
        Frames(1);
        world->GetInput().FeedKey(key, false);
        world->GetInput().FeedSteerAxis(0);
        Frames(90);  // the page eases into place
    }
};

}  // namespace

TEST_F(VipKeys, ArrowsAndPageKeysStepThroughTabsWithinBounds) {
    gm->ui->ShowVip();
    Frames(3);
    UIVip* vip = Screen<UIVip>("UIVip");
    ASSERT_NE(vip, nullptr);
    const int sweeper = gm->sweeperId;
    struct Step {
        int32_t key;
        int tab;
    };
    const Step steps[] = {{Input::kKeyLeft, 0},  {Input::kKeyRight, 1}, {Input::kKeyPageDown, 2},
                          {Input::kKeyRight, 3}, {Input::kKeyRight, 3}, {Input::kKeyPageUp, 2},
                          {Input::kKeyLeft, 1}};
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(vip->ActiveTab(), s.tab) << "key " << s.key;
    }
    EXPECT_EQ(gm->sweeperId, sweeper);  // no item was picked on the way
    EXPECT_FALSE(world->GetInput().PointerHeld());
}
