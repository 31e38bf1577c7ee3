#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(Euler, AppliesZThenXThenYInTheLeftHandedFrame) {
    // Yaw +90 turns forward (+z) to the right (+x); pitch +90 turns forward down (-y).
    Vec3 f = EulerToQuat({0, 90, 0}) * kForward;
    EXPECT_NEAR(f.x, 1, 1e-6);
    f = EulerToQuat({90, 0, 0}) * kForward;
    EXPECT_NEAR(f.y, -1, 1e-6);
    // Order: roll first, then pitch, then yaw. Up vector after (pitch 90, yaw 90, roll 0): forward of yaw.
    Quat q = EulerToQuat({30, 40, 50});
    Quat manual = glm::angleAxis(glm::radians(40.f), kUp) * glm::angleAxis(glm::radians(30.f), kRight) *
                  glm::angleAxis(glm::radians(50.f), kForward);
    EXPECT_NEAR(std::abs(glm::dot(q, manual)), 1, 1e-6);
}

TEST(Euler, RoundTripsAwayFromGimbalLock) {
    const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30}, {350, 180, 5},
                          {45, 270, 300}, {80, 1, 359}, {300, 90, 90}};
    for (Vec3 e : cases) {
        Vec3 back = QuatToEuler(EulerToQuat(e));
        Quat a = EulerToQuat(e), b = EulerToQuat(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
    }
    Vec3 plain = QuatToEuler(EulerToQuat({10, 20, 30}));
    EXPECT_NEAR(plain.x, 10, 1e-3);
    EXPECT_NEAR(plain.y, 20, 1e-3);
    EXPECT_NEAR(plain.z, 30, 1e-3);
}

TEST(Random, IntegerRangeIncludesBothEnds) {
    Random r(7);
    bool seen[4] = {};
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

// Bounds written as doubles (or mixed with whole numbers) give the float draw, not an ambiguity or
// an integer range.
TEST(Random, FloatRangeTakesDoubleAndMixedBounds) {
    Random a(3), b(3);
    for (int i = 0; i < 50; ++i) {
        float d = a.Range(0.5, 1.5);
        EXPECT_EQ(d, b.Range(0.5f, 1.5f));
        EXPECT_GE(d, 0.5f);
        EXPECT_LE(d, 1.5f);
        float mixed = a.Range(0, 2.5);
        EXPECT_EQ(mixed, b.Range(0.f, 2.5f));
    }
    static_assert(std::is_same_v<decltype(a.Range(1, 2)), int>);
    static_assert(std::is_same_v<decltype(a.Range(1.0, 2)), float>);
}

#include "engine/input/Input.h"

TEST(Input, ClicksBetweenFramesAndScriptedPointer) {
    Input in;
    in.FeedPointer(true, {10, 20});
    in.FeedPointer(false, {10, 20});  // pressed and released before the frame sampled it
    in.Sample(1);
    EXPECT_TRUE(in.PointerDown());
    EXPECT_TRUE(in.PointerHeld());
    in.Sample(2);
    EXPECT_TRUE(in.PointerReleased());
    EXPECT_FALSE(in.PointerHeld());

    // A script drives the pointer exactly as a finger does.
    in.SetScript([](uint64_t frame, Input::PointerSample& s) {
        s.held = frame >= 5 && frame < 8;
        s.pos = {100.f + float(frame) * 10, 500};
        return true;
    });
    std::vector<int> held;
    for (uint64_t f = 3; f < 10; ++f) {
        in.Sample(f);
        held.push_back(in.PointerHeld());
    }
    EXPECT_EQ(held, (std::vector<int>{0, 0, 1, 1, 1, 0, 0}));
    EXPECT_FLOAT_EQ(in.PointerPosition().x, 190);
}

TEST(Input, SteeringAxisDrivesAVirtualDrag) {
    Input in;
    in.SetScreenSize({600, 1000});
    in.FeedSteerAxis(1);
    in.Sample(1);
    ASSERT_TRUE(in.PointerHeld());
    float x0 = in.PointerPosition().x;
    in.Sample(2);
    EXPECT_GT(in.PointerPosition().x, x0);
    in.FeedSteerAxis(0);
    in.Sample(3);
    in.Sample(4);
    EXPECT_FALSE(in.PointerHeld());
}
