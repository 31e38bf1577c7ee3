/*
 * Drives tweens frame by frame through a simulated world and checks the values, callbacks and
 * live-tween counts they leave behind. The tests that need a world share a fixture: a tween is
 * started on its tween manager, time is advanced with Run or Frame, and the target is then read
 * back. Durations are mostly multiples of the 1/64 s frame, so expected values can be worked out
 * by hand at an exact frame. Changes made between two runs stand in for other code that moves,
 * recolours or destroys a target while it is being tweened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

// Frames of 1/64 s keep the clock exact in binary, so times land on frame boundaries.
constexpr float kFrame = 1 / 64.f;

// Members are built in declaration order: tw is looked up from w and obj is created in it, so w
// has to stay first. GoogleTest builds a new fixture for each test, so no tween or clock carries
// over.
struct TweenFixture : ::testing::Test {
    World w;
    Tweens& tw = Tweens::Of(w);
    Object* obj = w.CreateObject("obj");

    void Run(float seconds, float frame = kFrame) {
        // Rounding to the nearest count keeps a quotient just under a whole number from losing a
        // frame: 0.3125 s at 1/64 s is 20 frames. A time that is not a multiple of the frame is
        // run only approximately.
        int n = int(std::lround(seconds / frame));
        for (int i = 0; i < n; ++i) w.Frame(frame);
    }
};

float QuatAngleDeg(const Quat& a, const Quat& b) {
    // A quaternion and its negation are the same rotation, hence the absolute value. The cap at 1
    // keeps rounding from pushing the dot product outside the domain of acos, which would give
    // NaN.
    float d = std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2 * std::acos(d));
}

}  // namespace

TEST(Ease, EveryCurveRunsFromZeroToOne) {
    // Walks the enum by number, so a curve is covered only while its enumerator lies between
    // Linear and InOutBounce without gaps.
    for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(EaseValue(Ease(e), 0), 0, 1e-4);
        EXPECT_NEAR(EaseValue(Ease(e), 1), 1, 1e-4);
        EXPECT_NEAR(EaseValue(Ease(e), -3), 0, 1e-4);  // clamped input
        EXPECT_NEAR(EaseValue(Ease(e), 7), 1, 1e-4);
    }
    // Half way, the quadratic curves give 0.5 * 0.5 = 0.25 easing in and 1 - 0.25 = 0.75 easing
    // out.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
    // An in-out curve is symmetric about its middle, so it passes through 0.5 there whatever its
    // shape.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutBack, Ease::InOutBounce})
        EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-4);
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.f));
    EXPECT_NEAR(peak, 1.1f, 0.01f);  // the usual 10 % overshoot
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.f);
}

TEST_F(TweenFixture, LoopsRestartYoyoAndIncremental) {
    struct Case {
        int loops;
        LoopType type;
        float quarterIntoSecondRun;
        float end;
    };
    // A run of 0.25 s is 16 frames, so the first check at 20 frames falls a quarter into the
    // second run. There Restart is at 0.25, Yoyo is coming back at 1 - 0.25 = 0.75, and
    // Incremental has added a whole run and stands at 1.25. At the end, an even number of Yoyo
    // runs lands on the start and an odd number on the target.
    const Case cases[] = {
        {3, LoopType::Restart, 0.25f, 1},
        {2, LoopType::Yoyo, 0.75f, 0},
        {3, LoopType::Yoyo, 0.75f, 1},
        {3, LoopType::Incremental, 1.25f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type) * 10 + c.loops);
        // The previous case leaves the object at its own end value, and the tween reads its start
        // from the object.
        obj->SetLocalPosition(Vec3(0));
        int completions = 0;
        uint64_t completedAt = 0;
        tw.LocalMoveX(obj, 1, 0.25f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completions;
            completedAt = w.GetTime().frameCount;
        });
        uint64_t start = w.GetTime().frameCount;
        Run(0.3125f);
        EXPECT_NEAR(obj->LocalPosition().x, c.quarterIntoSecondRun, 1e-4);
        Run(2);
        EXPECT_NEAR(obj->LocalPosition().x, c.end, 1e-4);
        EXPECT_EQ(completions, 1);
        // Completion must fall on the exact frame that ends the last run, for example 48 frames
        // after the start for three loops. A run that lost or gained a frame at a loop boundary
        // would show here.
        EXPECT_EQ(completedAt - start, uint64_t(16 * c.loops));
        EXPECT_EQ(tw.Count(), 0u);
    }
}

TEST_F(TweenFixture, EndlessLoopsRunUntilKilled) {
    bool completed = false;
    TweenRef t = tw.Scale(obj, 2, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
    // This is 20 runs of 0.5 s and half of the next. Run 21 heads outwards again, so the scale is
    // between 1 and 2 and not back at its start.
    Run(10.25f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_GT(obj->LocalScale().x, 1.01f);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    Run(1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tw.Count(), 0u);
    t.SetDelay(1);  // a dead handle is harmless
}

TEST_F(TweenFixture, DelayReadsTheStartValueWhenItEnds) {
    obj->SetPosition({0, 0, 0});
    tw.Move(obj, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Run(0.125f);
    EXPECT_EQ(obj->Position().x, 0);
    obj->SetPosition({4, 1, 0});  // moved by someone else before the tween starts
    // After 0.375 s in all, 0.125 s of the 0.5 s move has passed. From the new start that gives x
    // = 5.5 and y = 0.75; a start read at creation would give x = 2.5.
    Run(0.25f);                   // the 0.25 s delay, then a quarter of the run
    EXPECT_NEAR(obj->Position().x, 4 + 6 * 0.25f, 1e-4);
    EXPECT_NEAR(obj->Position().y, 1 + -1 * 0.25f, 1e-4);
    Run(1);
    EXPECT_NEAR(obj->Position().x, 10, 1e-5);
}

TEST_F(TweenFixture, DestroyedTargetKillsItsTweensWithoutCallbacks) {
    Object* child = w.CreateObject("child", obj);
    int callbacks = 0;
    tw.Move(obj, {1, 0, 0}, 1).OnComplete([&] { ++callbacks; });
    tw.Scale(child, 3, 1).OnComplete([&] { ++callbacks; });
    float value = 0;
    // This tween writes to a local variable and not to the object, so nothing but its tie to child
    // can stop it when child goes.
    tw.Float(child, 0, 1, 1, [&](float v) { value = v; });
    Run(0.25f);
    float seen = value;
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(tw.IsTweening(child));
    w.Destroy(obj);  // takes the child with it at the end of the frame
    Run(2);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(value, seen);  // no update once destroyed, even before removal
    EXPECT_EQ(tw.Count(), 0u);

    // Removed at once: its tweens are gone at once too, before any advance.
    Object* other = w.CreateObject("other");
    TweenRef spin = tw.Scale(other, 2, 1).OnComplete([&] { ++callbacks; });
    w.DestroyImmediate(other);
    EXPECT_FALSE(spin.IsActive());
    EXPECT_EQ(tw.Count(), 0u);
    Run(2);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenFixture, CallbacksMayStartTweensAndDestroyObjects) {
    Object* other = w.CreateObject("other");
    std::vector<std::string> log;
    TweenRef second;
    // At 0.25 s this logs "first", and other is still half way through its 0.5 s scale, so "other"
    // must never be logged. The first LocalMoveY back to 0 is killed before it advances, which
    // leaves one "second" from its replacement. The lambda captures locals by reference, so they
    // have to outlive the run.
    tw.LocalMoveY(obj, 1, 0.25f).OnComplete([&] {
        log.push_back("first");
        w.Destroy(other);  // its tween must die quietly
        second = tw.LocalMoveY(obj, 0, 0.25f).OnComplete([&] { log.push_back("second"); });
        tw.Kill(obj);  // killing from inside a callback only stops the fresh tween, safely
        second = tw.LocalMoveY(obj, 0, 0.25f).OnComplete([&] { log.push_back("second"); });
    });
    tw.Scale(other, 2, 0.5f).OnComplete([&] { log.push_back("other"); });
    Run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_NEAR(obj->LocalPosition().y, 0, 1e-5);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenFixture, KillByTargetOrIdAndComplete) {
    int done = 0;
    TweenRef a = tw.LocalMoveX(obj, 5, 1).OnComplete([&] { ++done; });
    TweenRef b = tw.Scale(obj, 2, 1).OnComplete([&] { ++done; });
    Object* other = w.CreateObject("other");
    TweenRef c = tw.Scale(other, 2, 1);
    Run(0.25f);
    a.Complete();  // jumps to the end and calls back
    EXPECT_EQ(obj->LocalPosition().x, 5);
    EXPECT_EQ(done, 1);
    // The count covers the tweens still alive on that target: a has already completed, so b alone
    // is left.
    EXPECT_EQ(tw.Kill(obj), 1);  // b, without its callback
    EXPECT_FALSE(b.IsActive());
    EXPECT_TRUE(c.IsActive());
    Run(2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(other->LocalScale().x, 2);
}

TEST_F(TweenFixture, PhysicsStepTweensAdvanceWithStepsNotFrames) {
    Object* byFrame = w.CreateObject("byFrame");
    // The move lasts ten steps of 0.02 s, so each step adds 0.1 to x.
    tw.LocalMoveX(obj, 1, 0.2f).SetEase(Ease::Linear).SetUpdateOnPhysicsStep(true);
    tw.LocalMoveX(byFrame, 1, 0.2f).SetEase(Ease::Linear);
    w.Frame(1 / 60.f);  // shorter than one 0.02 s step: no step yet
    EXPECT_EQ(obj->LocalPosition().x, 0);
    EXPECT_GT(byFrame->LocalPosition().x, 0);
    for (int i = 0; i < 5; ++i) {
        w.Frame(1 / 60.f);
        // The expected value comes from the step counter and not from elapsed time, since 1/60 s
        // frames do not line up with 0.02 s steps and some frames may run no step.
        EXPECT_NEAR(obj->LocalPosition().x, w.GetTime().stepCount * 0.1f, 1e-5);
    }
    w.Frame(0.1f);  // one long frame: five steps
    EXPECT_NEAR(obj->LocalPosition().x, std::min(1.f, w.GetTime().stepCount * 0.1f), 1e-5);
}

TEST_F(TweenFixture, TimeScaleZeroHoldsTweensExceptThoseIgnoringIt) {
    Object* onStep = w.CreateObject("onStep");
    Object* ui = w.CreateObject("ui");
    tw.LocalMoveX(obj, 1, 0.5f);
    tw.LocalMoveX(onStep, 1, 0.5f).SetUpdateOnPhysicsStep();
    tw.LocalMoveX(ui, 1, 0.5f).SetIgnoreTimeScale();
    w.GetTime().timeScale = 0;
    Run(0.25f);
    EXPECT_EQ(obj->LocalPosition().x, 0);
    EXPECT_EQ(onStep->LocalPosition().x, 0);
    // Half the duration has passed and the value must already be beyond half way, so this also
    // relies on the default ease running ahead of linear.
    EXPECT_GT(ui->LocalPosition().x, 0.5f);
    w.GetTime().timeScale = 1;
    Run(1);
    EXPECT_EQ(obj->LocalPosition().x, 1);
    EXPECT_EQ(onStep->LocalPosition().x, 1);
}

TEST_F(TweenFixture, HookTweensWriteOnlyTheirChannels) {
    Color color{1, 0, 0, 0};
    Vec2 anchored{30, 0};
    auto getColor = [&] { return color; };
    auto setColor = [&](const Color& c) { color = c; };
    // The getter and setter work on the whole colour, so a fade has to read the current colour,
    // replace alpha and write it back. Writing back a colour remembered from the start would undo
    // the change to g made below.
    tw.Fade(obj, getColor, setColor, 1, 0.5f).SetEase(Ease::Linear);
    tw.AnchoredPosY(
        obj, [&] { return anchored; }, [&](const Vec2& p) { anchored = p; }, 250, 0.5f);
    Run(0.25f);
    EXPECT_NEAR(color.a, 0.5f, 1e-4);
    color.g = 1;  // another writer changes the colour mid-fade
    anchored.x = 40;
    Run(0.5f);
    EXPECT_EQ(color, Color(1, 1, 0, 1));
    EXPECT_EQ(anchored, Vec2(40, 250));

    tw.Color(obj, getColor, setColor, Color(0, 0, 1, 0.5f), 0.5f);
    std::vector<float> values;
    // A null target ties the tween to no object. It makes 0.5 s * 64 = 32 calls, the first after
    // one frame at 10.3125, so the start value itself is not reported, and the last is exactly 20.
    tw.Float(nullptr, 10, 20, 0.5f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
    Run(1);
    EXPECT_EQ(color, Color(0, 0, 1, 0.5f));
    ASSERT_EQ(values.size(), 32u);
    EXPECT_NEAR(values.front(), 10 + 10 / 32.f, 1e-4);
    EXPECT_EQ(values.back(), 20);
}

TEST_F(TweenFixture, RotationsFastAndBeyond360) {
    obj->SetLocalEuler({0, -180, 0});
    tw.LocalRotate(obj, {0, 0, 0}, 0.5f);
    Run(1);
    EXPECT_LT(QuatAngleDeg(obj->LocalRotation(), Quat(1, 0, 0, 0)), 0.01f);

    Object* spinner = w.CreateObject("spinner");
    // A 360 degree target is the same orientation as the start, so interpolating between the two
    // orientations would not move at all. Beyond360 has to interpolate the angle instead.
    tw.Rotate(spinner, {0, 0, 360}, 0.5f, RotateMode::Beyond360).SetEase(Ease::Linear);
    Run(0.25f);
    EXPECT_NEAR(QuatAngleDeg(spinner->Rotation(), EulerToQuat({0, 0, 180})), 0,
                0.01f);  // half way: a half turn
    Run(0.5f);
    EXPECT_NEAR(QuatAngleDeg(spinner->Rotation(), Quat(1, 0, 0, 0)), 0, 0.01f);

    Object* barrier = w.CreateObject("barrier");
    tw.Rotate(barrier, {150, -90, -90}, 1);
    Run(1.5f);
    // Compared as orientations because different Euler triples can describe the same rotation.
    EXPECT_LT(QuatAngleDeg(barrier->Rotation(), EulerToQuat({150, -90, -90})), 0.01f);
}

TEST_F(TweenFixture, PunchScaleSwingsAndSettlesAtTheStart) {
    obj->SetLocalScale(Vec3(2));
    int completions = 0;
    // One run lasts 2 s, which is the 128 frames sampled below, and the ten loops take 20 s.
    // OnComplete counts once for all of them.
    tw.PunchScale(obj, Vec3(0.2f), 2, 3, 1).SetLoops(10).OnComplete([&] { ++completions; });
    // Both seeds lie outside the range the scale can reach, so the first frame replaces them.
    float hi = 0, lo = 10;
    for (int i = 0; i < 128; ++i) {  // the first run
        w.Frame(kFrame);
        hi = std::max(hi, obj->LocalScale().x);
        lo = std::min(lo, obj->LocalScale().x);
    }
    // The outward peak is the start plus the whole punch, 2 + 0.2. The inward swing comes later
    // and is weaker, so it stays above 2 - 0.2.
    EXPECT_NEAR(hi, 2.2f, 0.01f);
    EXPECT_LT(lo, 1.95f);  // swings inwards with elasticity 1
    EXPECT_GT(lo, 1.8f);
    Run(20);
    EXPECT_FLOAT_EQ(obj->LocalScale().x, 2);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, SequencePartsStartFromWhereTheLastOneEnded) {
    // A bounce: 0.7 in 0.25 s, then 0.6, 0.65 and 0.6 in 0.125 s each.
    int done = 0;
    TweenRef seq = tw.Sequence(obj);
    // The parts are all created while the scale is still 1, yet each has to read its start when
    // its turn comes. The second, for example, runs from 0.7 and not from 1.
    seq.Append(tw.Scale(obj, 0.7f, 0.25f).SetEase(Ease::Linear))
        .Append(tw.Scale(obj, 0.6f, 0.125f).SetEase(Ease::Linear))
        .Append(tw.Scale(obj, 0.65f, 0.125f).SetEase(Ease::Linear))
        .Append(tw.Scale(obj, 0.6f, 0.125f).SetEase(Ease::Linear))
        .OnComplete([&] { ++done; });
    EXPECT_FLOAT_EQ(seq.Duration(), 0.625f);
    Run(0.125f);
    // Half way through the first part: 1 - 0.3 / 2 = 0.85.
    EXPECT_NEAR(obj->LocalScale().x, 0.85f, 1e-4);
    Run(0.1875f);  // half way through the second part
    EXPECT_NEAR(obj->LocalScale().x, 0.65f, 1e-4);
    // Now 0.4375 s in, half way through the third part, between 0.6 and 0.65.
    Run(0.125f);
    EXPECT_NEAR(obj->LocalScale().x, 0.625f, 1e-4);
    Run(1);
    EXPECT_NEAR(obj->LocalScale().x, 0.6f, 1e-5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tw.Count(), 0u);
}

TEST_F(TweenFixture, LoopingSequenceRewindsAndCallsBackEveryRun) {
    std::vector<double> calls;
    TweenRef seq = tw.Sequence();
    seq.Append(tw.LocalMoveX(obj, 1, 0.25f).SetEase(Ease::Linear))
        .AppendCallback([&] { calls.push_back(w.GetTime().time); })
        .Append(tw.LocalMoveX(obj, 3, 0.25f).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .SetLoops(3);
    // One run is 0.25 + 0.25 + 0.25 = 0.75 s. At 0.375 s the second part is half way from 1 to 3.
    Run(0.375f);
    EXPECT_NEAR(obj->LocalPosition().x, 2, 1e-4);
    Run(0.5f);  // 0.125 s into the second run: back on the first part
    // The new run must start from 0 again. Had the first part read its start afresh, it would be
    // on its way from 3 to 1 and show 2.
    EXPECT_NEAR(obj->LocalPosition().x, 0.5f, 1e-4);
    Run(2);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_NEAR(obj->LocalPosition().x, 3, 1e-5);
    EXPECT_FALSE(seq.IsActive());
}

// Colour tweens on a UI graphic, a shared material and a canvas group: each starts from the value its
// target has when it starts, and a graphic's or group's tween dies with its object.
TEST_F(TweenFixture, ColourTweensOnGraphicsMaterialsAndCanvasGroups) {
    auto* image = w.CreateObject("Panel")->AddComponent<Image>();
    auto* label = w.CreateObject("Title")->AddComponent<Label>();
    auto* group = w.CreateObject("Dialog")->AddComponent<CanvasGroup>();
    auto paint = MakeMaterial(Color(1, 1, 1, 1));
    tw.Color(image, Color(1, 0, 0, 1), 0.5f).SetEase(Ease::Linear);
    tw.Fade(label, 0, 0.5f).SetEase(Ease::Linear);
    tw.Color(obj, paint, Color(0, 0, 1, 1), 0.5f).SetEase(Ease::Linear);
    // Starts just as the colour tween on the same material ends, so it fades the alpha from 1 and
    // leaves the blue in place. The material is not an object, so obj is passed as the target for
    // both.
    tw.Fade(obj, paint, 0.5f, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
    tw.Fade(group, 0, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    group->alpha = 0.5f;  // changed before the fade starts: it fades from here
    Run(0.25f);
    EXPECT_NEAR(image->color.g, 0.5f, 1e-4);
    EXPECT_NEAR(label->color.a, 0.5f, 1e-4);
    EXPECT_NEAR(paint->color.r, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    Run(0.25f);
    // The fade began at 0.25 s from the changed alpha of 0.5 and is half way to 0.
    EXPECT_NEAR(group->alpha, 0.25f, 1e-4);
    w.Destroy(&label->GetObject());
    Run(0.5f);
    EXPECT_EQ(image->color, Color(1, 0, 0, 1));
    EXPECT_EQ(paint->color, Color(0, 0, 1, 0.5f));
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_EQ(tw.Count(), 0u);
}
