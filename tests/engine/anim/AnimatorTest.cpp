/*
 * Plays animation controllers in a small world, frame by frame, and checks the states, poses,
 * events and warnings that come out. Playback tests share one fixture: a gate object carrying the
 * animator and an event receiver, with a tray child that the clips move. A test assigns a
 * controller, sets parameters or calls Play between frames, then runs frames so that transitions,
 * tracks and events take effect. Controllers are built in code or parsed from JSON, and the parser
 * and file loader are also tested on input they must refuse.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiReaders.h"

using namespace engine;

namespace {

// A power of two, so the step is exact in binary and frame counts come out whole: 0.25 s is
// exactly 16 frames.
constexpr float kFrame = 1 / 64.f;

// Receives animation events and notes when they came.
struct Receiver : ComponentOf<Receiver> {
    // Pairs the method's name with the world time of the call, so tests can check both how often
    // an event fired and when.
    std::vector<std::pair<std::string, double>> calls;
    std::vector<int> args;
    bool destroyOnOpen = false;
    int* openCount = nullptr;  // outlives the receiver
    Receiver() {
        // Clip events name their target by string; without this binding "OnOpen" would match no
        // method of the component.
        Bind("OnOpen", &Receiver::OnOpen);
        Bind("StartBall", &Receiver::StartBall);
    }
    void OnOpen(int arg) {
        calls.push_back({"OnOpen", GetTime().time});
        args.push_back(arg);
        // Counted through the pointer before Destroy is asked for, so the total can still be read
        // once the receiver is gone.
        if (openCount) ++*openCount;
        if (destroyOnOpen) GetWorld().Destroy(&GetObject());
    }
    void StartBall() { calls.push_back({"StartBall", GetTime().time}); }
};

// Idle --"Tray"--> Open (1 s: the tray rises, OnOpen(7) at 0.5 s) --end--> Done.
std::shared_ptr<AnimatorController> GateController() {
    auto open = std::make_shared<AnimClip>();
    open->name = "Open";
    open->length = 1;
    open->AddTrack("Tray", AnimTrack::Property::Position).Key(0, Vec3(0)).Key(1, Vec3(0, 2, 0));
    open->AddEvent(0.5f, "OnOpen", 7);
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddParameter("Tray", AnimParamType::Trigger);
    ctrl->AddState("Idle");
    ctrl->AddState("Open", open);
    // Done has no clip, so nothing writes the tray there and it keeps the height that Open left it
    // at.
    ctrl->AddState("Done");
    ctrl->AddTransition("Idle", "Open").When("Tray");
    ctrl->AddTransition("Open", "Done").ExitTime(1);
    return ctrl;
}

// The same controller as GateController builds, in text. The tray's two keys use the two accepted
// spellings on purpose: a flat array of time then values, and an object with "t" and "v".
const char* kGateJson = R"({
  "parameters": [{"name": "Tray", "type": "trigger"}],
  "defaultState": "Idle",
  "clips": [{"name": "Open", "length": 1,
             "tracks": [{"path": "Tray", "property": "position", "keys": [[0, 0, 0, 0], {"t": 1, "v": [0, 2, 0]}]}],
             "events": [{"time": 0.5, "method": "OnOpen", "arg": 7}]}],
  "states": [{"name": "Idle", "transitions": [{"to": "Open", "conditions": [{"param": "Tray"}]}]},
             {"name": "Open", "clip": "Open", "transitions": [{"to": "Done", "exitTime": 1}]},
             {"name": "Done"}]
})";

// Member order matters: the world must exist before the objects made in it, and the gate before
// its child and components. The tray's name is the path the clips' tracks use. The pointers do not
// own anything, and they must not be used after the gate is destroyed.
struct Gate {
    World w;
    Object* gate = w.CreateObject("gate");
    Object* tray = w.CreateObject("Tray", gate);
    Receiver* rx = gate->AddComponent<Receiver>();
    Animator* anim = gate->AddComponent<Animator>();

    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame. For example, 0.1 s is 6.4 frames and runs
        // 6, while 1.5 s runs 96.
        for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) w.Frame(kFrame);
    }
};

}  // namespace

TEST(Animator, TriggerTransitionAndEventOnceAtItsTime) {
    std::string error;
    auto fromJson = AnimatorController::FromJson(kGateJson, &error);
    ASSERT_TRUE(fromJson) << error;
    struct Case {
        std::shared_ptr<AnimatorController> ctrl;
        float speed;
    };
    // Code-built at normal and double speed, then parsed from JSON at normal speed: the same
    // checks must hold for the three.
    for (const Case& c : {Case{GateController(), 1}, Case{GateController(), 2}, Case{fromJson, 1}}) {
        SCOPED_TRACE(c.speed);
        Gate g;
        g.anim->controller = c.ctrl;
        g.anim->speed = c.speed;
        g.Run(0.25f);
        EXPECT_EQ(g.anim->CurrentStateName(), "Idle");
        g.anim->SetTrigger("Tray");
        // Read before the frame that acts on the trigger, so the delay checked below includes that
        // frame.
        double triggeredAt = g.w.GetTime().time;
        g.w.Frame(kFrame);
        EXPECT_EQ(g.anim->CurrentStateName(), "Open");
        EXPECT_FALSE(g.anim->GetBool("Tray"));  // used up by the transition
        // Dividing by the speed reaches the same clip time in both cases: at speed 2 it runs 8
        // frames, and 8 * 2/64 is again 0.25 s of clip, where the tray is at 0.5.
        g.Run(0.25f / c.speed);
        EXPECT_NEAR(g.tray->LocalPosition().y, 0.5f, 0.07f);
        // At speed 2 one frame advances 2/64 = 0.031, more than this tolerance, so the frame that
        // enters Open must not also advance its clip.
        EXPECT_NEAR(g.anim->NormalizedTime(), 0.25f, 0.02f);
        g.Run(1.5f / c.speed);
        // Stops the test here on a wrong count, since calls[0] is read below. One call also shows
        // that passing the clip's end does not repeat the event.
        ASSERT_EQ(g.rx->calls.size(), 1u);
        EXPECT_EQ(g.rx->args, std::vector<int>{7});
        // Entered one frame after the trigger; the event comes on the frame that reaches 0.5 s of clip.
        EXPECT_NEAR(g.rx->calls[0].second - triggeredAt, kFrame + 0.5 / c.speed, kFrame + 1e-6);
        EXPECT_EQ(g.anim->CurrentStateName(), "Done");
        EXPECT_FLOAT_EQ(g.tray->LocalPosition().y, 2);  // Done holds the pose
    }
}

TEST(Animator, IntegerParametersLoopingEventsAndPlay) {
    auto fly = std::make_shared<AnimClip>();
    fly->name = "Fly";
    fly->length = 0.5f;
    fly->loop = true;
    fly->AddTrack("", AnimTrack::Property::Rotation).Key(0, Vec3(0)).Key(0.5f, Vec3(0, 180, 0));
    fly->AddEvent(0, "StartBall");
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddParameter("FlyMode", AnimParamType::Int);
    ctrl->AddState("Hover");
    ctrl->AddState("Fly", fly);
    // The two conditions leave a gap: 2 enters Fly, 0 leaves it, and 1 satisfies neither, so it
    // keeps whichever state is current.
    ctrl->AddTransition("*", "Fly").When("FlyMode", AnimCondition::Op::Equals, 2);
    ctrl->AddTransition("Fly", "Hover").When("FlyMode", AnimCondition::Op::Less, 1);

    Gate g;
    g.anim->controller = ctrl;
    g.anim->SetInteger("FlyMode", 1);  // no transition for 1
    g.Run(0.25f);
    EXPECT_EQ(g.anim->CurrentStateName(), "Hover");
    g.anim->SetInteger("FlyMode", 2);
    EXPECT_EQ(g.anim->GetInteger("FlyMode"), 2);
    g.w.Frame(kFrame);
    ASSERT_EQ(g.anim->CurrentStateName(), "Fly");
    g.Run(1.25f);  // starts of loops at 0, 0.5 and 1.0 s
    EXPECT_EQ(g.rx->calls.size(), 3u);
    EXPECT_EQ(g.anim->CurrentStateName(), "Fly");  // the any-state transition does not restart its own target

    g.anim->SetInteger("FlyMode", 0);
    g.w.Frame(kFrame);
    EXPECT_EQ(g.anim->CurrentStateName(), "Hover");
    // Play switches state at once, with no frame needed. An unknown name returns false and leaves
    // the state alone, as the check after it shows.
    EXPECT_TRUE(g.anim->Play("Fly", 0.5f));
    EXPECT_FALSE(g.anim->Play("Nope"));
    EXPECT_EQ(g.anim->CurrentStateName(), "Fly");
}

// Speeds from data files or code can be anything a float holds: playback stays finite, a huge step
// replays a bounded number of loops' events, and a stopped or negative speed holds the pose.
TEST(Animator, ExtremeSpeedsKeepTimeFiniteAndEventsBounded) {
    auto blink = std::make_shared<AnimClip>();
    blink->name = "Blink";
    // Far shorter than a frame: even at speed 1, one frame of 1/64 s spans more than 15 loops, so
    // many starts fall within a single step.
    blink->length = 0.001f;
    blink->loop = true;
    blink->AddTrack("Tray", AnimTrack::Property::Position).Key(0, Vec3(0)).Key(0.001f, Vec3(0, 1, 0));
    blink->AddEvent(0, "StartBall");
    // Two huge finite speeds of opposite sign, the two values that are not finite, and a
    // standstill.
    for (float speed : {3e38f, -3e38f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), 0.f}) {
        SCOPED_TRACE(speed);
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->AddState("Blink", blink).speed = speed;
        Gate g;
        g.anim->controller = ctrl;
        // The animator's own speed is extreme as well as the state's. Multiplied as floats, 3e38
        // by 3e38 overflows to infinity, so a finite input alone does not keep the time finite.
        g.anim->speed = 3e38f;
        g.Run(0.25f);
        EXPECT_TRUE(std::isfinite(g.anim->NormalizedTime()));
        EXPECT_TRUE(std::isfinite(g.tray->LocalPosition().y));
        // 0.25 s is 16 frames, so this allows an average of 101 calls a frame, 1616 in all,
        // however many loops the speed would cover.
        EXPECT_LE(g.rx->calls.size(), 101u * 16);
        // A huge start position is accepted too, and the frame after it must still leave a finite
        // time.
        EXPECT_TRUE(g.anim->Play("Blink", 3e38f));
        g.w.Frame(kFrame);
        EXPECT_TRUE(std::isfinite(g.anim->NormalizedTime()));
    }
}

TEST(Animator, ColourAndActiveTracksAndResetWhenReactivated) {
    auto blink = std::make_shared<AnimClip>();
    blink->name = "Blink";
    blink->length = 1;
    blink->AddTrack("Tray", AnimTrack::Property::Active).Key(0, 1.f).Key(0.5f, 0.f);
    blink->AddTrack("Tray", AnimTrack::Property::Color).Key(0, Color(1, 1, 1, 1)).Key(1, Color(1, 0, 0, 0));
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddParameter("Go", AnimParamType::Trigger);
    ctrl->AddState("Idle");
    ctrl->AddState("Blink", blink);
    ctrl->AddTransition("Idle", "Blink").When("Go");

    Gate g;
    std::vector<Color> written;
    // Takes the place of a graphic on the tray: colours arrive here with the object the track's
    // path resolved to, so the target can be checked along with the value.
    g.anim->colorWriter = [&](Object& o, const Color& c) {
        EXPECT_EQ(&o, g.tray);
        written.push_back(c);
    };
    g.anim->controller = ctrl;
    g.anim->SetTrigger("Go");
    g.w.Frame(kFrame);
    g.Run(0.25f);
    EXPECT_TRUE(g.tray->ActiveSelf());
    // The clip is now at about 0.75 s, past the key at 0.5 s that turns the tray off.
    g.Run(0.5f);
    EXPECT_FALSE(g.tray->ActiveSelf());
    ASSERT_FALSE(written.empty());
    // Green falls from 1 to 0 over the second, so 0.75 s gives 0.25. The tray was switched off at
    // 0.5 s, so this value also shows that colours are still written for an inactive object.
    EXPECT_NEAR(written.back().g, 0.25f, 0.03f);

    // No frame runs between these calls and the check, so the reset has to happen in the switching
    // itself.
    g.gate->SetActive(false);
    g.gate->SetActive(true);
    EXPECT_EQ(g.anim->CurrentStateName(), "Idle");  // back to the default state, triggers cleared
    g.Run(0.25f);
    EXPECT_EQ(g.anim->CurrentStateName(), "Idle");
}

// A UI clip from a data file: a rect's anchored position, an image's fill, a graphic's colour and a
// group's alpha; a UI track on an object without the component is skipped.
TEST(Animator, UiTracksMoveRectsFillImagesAndFadeGraphics) {
    // The number of values after a key's time follows the property: two for a position, one for
    // fill or alpha, four for a colour. The fill rises to 1.5 on purpose, to go past a full image.
    const char* json = R"({
      "parameters": [{"name": "Go", "type": "trigger"}],
      "clips": [{"name": "Show", "length": 1, "tracks": [
        {"path": "Bar", "property": "anchoredPosition", "keys": [[0, 0, 0], [1, 100, -50]]},
        {"path": "Bar", "property": "fill", "keys": [[0, 0], [1, 1.5]]},
        {"path": "Bar", "property": "color", "keys": [[0, 1, 1, 1, 1], [1, 1, 0, 0, 1]]},
        {"path": "Label", "property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"path": "Group", "property": "alpha", "keys": [[0, 0], [1, 1]]},
        {"path": "Tray", "property": "fill", "keys": [[0, 0], [1, 1]]}]}],
      "states": [{"name": "Idle", "transitions": [{"to": "Show", "conditions": [{"param": "Go"}]}]},
                 {"name": "Show", "clip": "Show"}]
    })";
    std::string error;
    auto ctrl = AnimatorController::FromJson(json, &error);
    ASSERT_TRUE(ctrl) << error;
    RegisterUiComponents();  // installs the animator's UI writer
    Gate g;
    // The children's names must match the tracks' paths, which are looked up below the animator's
    // object.
    Object* bar = g.w.CreateObject("Bar", g.gate);
    auto* rt = bar->AddComponent<RectTransform>();
    rt->SetFixed({0.5f, 0.5f}, {10, 10}, {200, 40});
    auto* img = bar->AddComponent<Image>();
    // Differs from the track's first key of 0, so a write made while idle would show.
    img->fillAmount = 0.3f;
    auto* text = g.w.CreateObject("Label", g.gate)->AddComponent<Label>();
    auto* group = g.w.CreateObject("Group", g.gate)->AddComponent<CanvasGroup>();
    g.anim->controller = ctrl;
    g.Run(0.25f);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.3f);  // idle: nothing written
    g.anim->SetTrigger("Go");
    g.w.Frame(kFrame);  // into the state
    g.Run(0.5f);
    // Expected values come from the time the animator reports, not from an assumed 0.5, so a frame
    // more or less does not matter. At 0.5 the rect is at (50, -25) and the fill is 0.75.
    const float u = g.anim->NormalizedTime();
    EXPECT_NEAR(rt->AnchoredPosition().x, 100 * u, 0.5f);
    EXPECT_NEAR(rt->AnchoredPosition().y, -50 * u, 0.5f);
    EXPECT_NEAR(img->fillAmount, 1.5f * u, 0.01f);
    EXPECT_NEAR(img->color.g, 1 - u, 0.01f);
    EXPECT_NEAR(text->color.a, 1 - u, 0.01f);
    EXPECT_NEAR(group->alpha, u, 0.01f);
    // Runs past the end of the clip, which does not loop, so the last keys' values stay in place.
    g.Run(1);
    EXPECT_FLOAT_EQ(img->fillAmount, 1.f);  // clamped to a fill
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(100, -50));
    EXPECT_EQ(img->color.a, 1.f);
}

TEST(Animator, ResetTriggerWithdrawsATriggerNotYetUsed) {
    Gate g;
    g.anim->controller = GateController();
    g.Run(0.1f);
    g.anim->SetTrigger("Tray");
    g.anim->ResetTrigger("Tray");  // withdrawn before the animator saw it
    g.Run(0.5f);
    EXPECT_EQ(g.anim->CurrentStateName(), "Idle");

    // A trigger nobody can use yet waits; withdrawn, it is not used later either.
    g.anim->Play("Open");
    // Open leaves only by its exit time, so no transition here reads the trigger and it stays set.
    // The 0.1 s run ends well before the clip does.
    g.anim->SetTrigger("Tray");
    g.Run(0.1f);
    EXPECT_TRUE(g.anim->GetBool("Tray"));
    g.anim->ResetTrigger("Tray");
    // Idle is where the trigger is read, so one still set would open the gate during the next run.
    g.anim->Play("Idle");
    g.Run(0.5f);
    EXPECT_EQ(g.anim->CurrentStateName(), "Idle");

    // Withdrawing cancels only what was set before: a fresh trigger works as usual.
    g.anim->SetTrigger("Tray");
    g.Run(0.1f);
    EXPECT_EQ(g.anim->CurrentStateName(), "Open");
}

TEST(Animator, CopyFromATemplateStartsAfreshOnItsOwnTree) {
    Gate g;
    g.anim->controller = GateController();
    g.anim->Play("Open");
    g.Run(0.25f);
    float held = g.tray->LocalPosition().y;
    g.anim->speed = 0;  // the prototype holds where it is
    // Taken in the middle of Open with the tray partly raised, so a copy that shared playback
    // state would not start in Idle. It lives in the same world, so g.Run steps both animators.
    Object* copy = Template::FromObject(g.gate)->Instantiate(g.w);
    ASSERT_TRUE(copy);
    auto* anim = copy->GetComponent<Animator>();
    // The template was taken from an animator stopped at speed 0, so the copy is set running
    // explicitly.
    anim->speed = 1;
    g.Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetTrigger("Tray");
    g.Run(1.5f);
    EXPECT_FLOAT_EQ(copy->FindChild("Tray")->LocalPosition().y, 2);
    // Compared exactly: the copy's tray went all the way up while the prototype's did not move at
    // all.
    EXPECT_EQ(g.tray->LocalPosition().y, held);
}

TEST(Animator, EventThatDestroysItsObjectEndsPlaybackSafely) {
    Gate g;
    g.anim->controller = GateController();
    int opened = 0;
    g.rx->destroyOnOpen = true;
    g.rx->openCount = &opened;
    g.anim->Play("Open");
    // Keeps running long after the event at 0.5 s, so frames follow the destruction. Afterwards
    // only the world and the counter may be read, since the fixture's other pointers lead to
    // destroyed objects.
    g.Run(2);
    EXPECT_EQ(opened, 1);  // then the receiver went with its object; nothing dangled
    EXPECT_EQ(g.w.ObjectCount(), 0u);
    EXPECT_EQ(g.w.Sys<Animators>().Count(), 0u);
}

TEST(AnimatorController, MalformedJsonIsRefusedWithAReason) {
    // In order: cut-off text, a root that is not an object, a transition to an unknown state, an
    // unknown clip, an unknown property, an unknown parameter type, a repeated state name and a
    // key with no time.
    const char* bad[] = {
        "{",
        "[]",
        R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})",
        R"({"states": [{"name": "A", "clip": "Missing"}]})",
        R"({"clips": [{"name": "C", "tracks": [{"property": "wobble", "keys": []}]}], "states": []})",
        R"({"parameters": [{"name": "P", "type": "colour"}], "states": []})",
        R"({"states": [{"name": "A"}, {"name": "A"}]})",
        R"({"clips": [{"name": "C", "tracks": [{"property": "scale", "keys": [[]]}]}], "states": []})",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_EQ(AnimatorController::FromJson(text, &error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Controller files are read only when regular and small: a FIFO would block, a huge file be read whole.
TEST(AnimatorController, LoadFileReadsOnlySmallRegularFiles) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rs_anim_load";
    // A run stopped by a failed assertion leaves the folder behind, and mkfifo fails on a path
    // that already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.json").string(), fifo = (dir / "fifo.json").string(),
                      huge = (dir / "huge.json").string();
    // The temporary stream closes at the end of the statement, so the text is on file before
    // anything loads it.
    std::ofstream(good) << kGateJson;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(huge) << kGateJson;
    // Grown to 64 MiB with a valid controller at its front, so reading only the beginning would
    // find nothing wrong.
    std::filesystem::resize_file(huge, 64 << 20);  // sparse
    std::string error;
    EXPECT_NE(AnimatorController::LoadFile(good, &error), nullptr) << error;
    for (const std::string& path : {fifo, huge, (dir / "missing.json").string()}) {
        error.clear();
        EXPECT_EQ(AnimatorController::LoadFile(path, &error), nullptr) << path;
        // The message must name the file, so that a failed load can be traced to it.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

// A misspelt event method is reported when the controller first runs, long before its clip plays.
TEST(Animator, EventNamesAreCheckedWhenTheControllerFirstRuns) {
    Gate g;
    auto ctrl = GateController();
    // The clip has no name and no transition leads to its state, so the warning must come from a
    // check of the whole controller and identify the event by state. The misspelt name appears
    // twice but is to be reported once.
    auto pop = std::make_shared<AnimClip>();
    pop->length = 1;
    pop->AddEvent(0.2f, "OnOpen");
    pop->AddEvent(0.4f, "OnOpn");
    pop->AddEvent(0.6f, "OnOpn");
    ctrl->AddState("Pop", pop);
    g.anim->controller = ctrl;
    std::vector<std::string> warnings;
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l != LogLevel::Info) warnings.push_back(m);
    });
    g.Run(0.1f);
    g.anim->SetEnabled(false);  // and again: checked once per controller
    g.anim->SetEnabled(true);
    g.Run(0.1f);
    // Restored before the assertions, because a failed ASSERT returns at once and would leave the
    // log writing to a vector that no longer exists.
    SetLogSink(old);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "'gate' (Animator): animation event 'OnOpn' of state 'Pop' names no method of a "
              "component on this object");
}
