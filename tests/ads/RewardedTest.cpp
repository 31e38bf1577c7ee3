/*
 * Drives the ad wrapper against the simulated SDK frame by frame and checks when, how often and
 * with what outcome a rewarded request ends. A request names a component and a callback bound on
 * it; the SDK reports its outcome to the wrapper, which passes it on to that callback. The SDK is
 * one instance shared by the whole process, so it is reset around each test and pointed at the
 * fixture's own world. The notice on the ad screen is checked beside the callback, since it
 * changes as the request goes on.
 */
#include <gtest/gtest.h>

#include "ads/OrvexAdaptor.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "screens/UI.h"
#include "screens/UIAd.h"

using engine::Object;
using engine::World;
using Result = Global::RewardedResult;

namespace {

// A screen asking for videos: records each outcome with the frame it arrived in.
class Asker : public engine::ComponentOf<Asker> {
  public:
    // The frame number lets a test tell an outcome delivered later from one delivered inside the
    // request itself.
    std::vector<std::pair<Result, uint64_t>> got;
    Asker() { BindRewardedCallback(*this, "RewardCallback", &Asker::RewardCallback); }
    void RewardCallback(Result r) { got.emplace_back(r, GetTime().frameCount); }
};

struct Rewarded : ::testing::Test {
    World world;
    UI* ui = nullptr;
    OrvexAdaptor* ads = nullptr;
    Asker* asker = nullptr;
    OXAdvertisementManager& sdk = OXAdvertisementManager::Instance();

    // Resetting first keeps a mode chosen by an earlier test from leaking into this one through
    // the shared SDK.
    void SetUp() override {
        sdk.Reset();
        sdk.SetWorld(&world);
        ui = world.CreateObject("Canvas")->AddComponent<UI>();
        ads = world.CreateObject("Ads")->AddComponent<OrvexAdaptor>();
        asker = world.CreateObject("Screen")->AddComponent<Asker>();
        Frame();  // first frame: the wrapper finds the screen manager
    }
    // Runs before the fixture's members are destroyed, so the SDK is reset while the world it was
    // given still exists.
    void TearDown() override { sdk.Reset(); }
    void Frame() { world.Frame(1.f / 60.f); }
    // Gives "-" for no notice, both when the screen was never opened and when it is found but
    // already destroyed.
    std::string Notice() const {
        Object* o = ui->FindScreen("UIAd");
        return o && !o->IsDestroyed() ? o->GetComponent<UIAd>()->lblTitle->text : "-";
    }
};

}  // namespace

TEST_F(Rewarded, EachShowEndsOnceOnALaterFrameWithTheSdkOutcome) {
    struct Case {
        OXAdvertisementManager::Mode mode;
        Result expected;
        const char* noticeAfter;
    };
    const Case cases[] = {
        {OXAdvertisementManager::Mode::Finished, Result::Finished, "-"},
        {OXAdvertisementManager::Mode::Skipped, Result::Skipped, "-"},
        {OXAdvertisementManager::Mode::Failed, Result::Failed, "AD FAILED TO LOAD \n:("},
    };
    for (const Case& c : cases) {
        sdk.SetMode(c.mode);
        asker->got.clear();
        ASSERT_TRUE(ads->IsRewardedAvailable());
        ads->ShowRewarded(24, asker, "RewardCallback");
        // No frame has run since the request, so an outcome stamped with a greater number must
        // have come in a later frame.
        const uint64_t asked = world.GetTime().frameCount;
        EXPECT_EQ(ads->lastRewardedPlacement, 24);
        EXPECT_EQ(Notice(), "LOADING AD...");
        EXPECT_TRUE(asker->got.empty());
        // More frames than one delivery needs, so a second callback would show up as a size of 2.
        for (int i = 0; i < 5; ++i) Frame();
        ASSERT_EQ(asker->got.size(), 1u) << int(c.mode);
        EXPECT_EQ(asker->got[0].first, c.expected);
        EXPECT_GT(asker->got[0].second, asked);
        EXPECT_EQ(Notice(), c.noticeAfter);
        // 90 frames are 1.5 seconds. The cases share one world, so a notice still up would spoil
        // the next case's check.
        for (int i = 0; i < 90; ++i) Frame();  // the failure notice has gone by now
    }
}

// With no video to wait for, the callback runs before ShowRewarded returns. The frame afterwards
// checks that the failure is not reported a second time.
TEST_F(Rewarded, NoVideoReadyFailsAtOnceWithoutPlaying) {
    sdk.SetMode(OXAdvertisementManager::Mode::Unavailable);
    EXPECT_FALSE(ads->IsRewardedAvailable());
    ads->ShowRewarded(9, asker, "RewardCallback");
    ASSERT_EQ(asker->got.size(), 1u);
    EXPECT_EQ(asker->got[0].first, Result::Failed);
    EXPECT_FALSE(sdk.IsShowing());
    Frame();
    EXPECT_EQ(asker->got.size(), 1u);
}

TEST_F(Rewarded, AnOutcomeWithoutARequestSinceStartIsIgnored) {
    // Straight from the SDK (a show the wrapper never asked for) and from the handler itself.
    sdk.showRewardedVideo();
    Frame();
    ads->RewardedAdResultCallback(OXRewardedAdResult::Finished);
    EXPECT_TRUE(asker->got.empty());
    EXPECT_EQ(Notice(), "-");
    // A screen that is gone by the time the video ends gets nothing either.
    ads->ShowRewarded(13, asker, "RewardCallback");
    // The recorder goes with its object, so it must not be read from here on; the check left is
    // that the SDK has finished its show.
    world.Destroy(&asker->GetObject());
    Frame();
    Frame();
    EXPECT_FALSE(sdk.IsShowing());
}

TEST_F(Rewarded, TheVideoOverlayEndsByItsCloseButtonOrAfterFiveSeconds) {
    sdk.SetMode(OXAdvertisementManager::Mode::Interactive);
    ads->ShowRewarded(14, asker, "RewardCallback");
    Frame();
    Object* close = world.Find("OXRewardedVideo/btnClose");
    ASSERT_NE(close, nullptr);
    // The click delivers the outcome within the call, with no frame in between; the overlay itself
    // is looked for only after the next frame.
    close->GetComponent<engine::Button>()->Click();
    ASSERT_EQ(asker->got.size(), 1u);
    EXPECT_EQ(asker->got[0].first, Result::Skipped);
    Frame();
    EXPECT_EQ(world.Find("OXRewardedVideo"), nullptr);

    asker->got.clear();
    ads->ShowRewarded(14, asker, "RewardCallback");
    // 298 frames at 1/60 are about 4.97 seconds, and the 4 below make 302, about 5.03. The two
    // frames on each side leave room for rounding in the summed time.
    for (int i = 0; i < 60 * 5 - 2; ++i) Frame();
    EXPECT_TRUE(asker->got.empty());
    for (int i = 0; i < 4; ++i) Frame();
    ASSERT_EQ(asker->got.size(), 1u);
    EXPECT_EQ(asker->got[0].first, Result::Finished);
}
