/*
 * Drives a World with fixed steps of 1/60 s and checks when its scheduler runs named delayed calls
 * and coroutines. Small components append what they did, often with the frame number, to a log or
 * counter, and each test compares that record with the expected one. A world starts at frame 0 and
 * the first step is frame 1, so a call due at t seconds is expected on the first frame n with n/60
 * >= t. The tests also cover what ends pending work: cancelling, stopping, deactivating and
 * destroying.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Bind ties a string to a member function, which is how Invoke finds A, B and Again; Blink is not
// bound and is started through StartRoutine instead. The log belongs to the test and has to
// outlive the component.
struct Caller : ComponentOf<Caller> {
    std::vector<std::string>* log;
    explicit Caller(std::vector<std::string>* l) : log(l) {
        Bind("A", &Caller::A);
        Bind("B", &Caller::B);
        Bind("Again", &Caller::Again);
    }
    void A() { log->push_back("A@" + std::to_string(GetTime().frameCount)); }
    void B() { log->push_back("B@" + std::to_string(GetTime().frameCount)); }
    // Re-schedules itself, like a coasting slow-down.
    void Again() {
        log->push_back("Again");
        // The limit counts all entries in the log, not just those of this method, so the chain
        // ends after three calls only if the log was empty at the start.
        if (log->size() < 3) Invoke("Again", 0.05);
    }
    Routine Blink() {
        log->push_back("blink0");
        co_await WaitSeconds(0.1);
        log->push_back("blink1@" + std::to_string(GetTime().frameCount));
        co_await WaitFrames(2);
        log->push_back("blink2@" + std::to_string(GetTime().frameCount));
        co_await WaitEndOfFrame();
        log->push_back("blink3");
    }
};

// Keeps the step constant, so frame numbers in the expectations can be worked out by hand: 0.05 s
// is 3 steps, 0.1 s is 6.
void RunFrames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Frame(1 / 60.f);
}

}  // namespace

TEST(Scheduler, DelayedCallsRunInDueOrderOnce) {
    std::vector<std::string> log;
    World w;
    auto* c = w.CreateObject("c")->AddComponent<Caller>(&log);
    // B is queued before A though it is due later, so the expected log shows order by due time,
    // not by order of insertion.
    c->Invoke("B", 0.1);
    c->Invoke("A", 0.05);
    EXPECT_TRUE(c->IsInvoking("A"));
    RunFrames(w, 10);
    // A is due at 0.05 s (frame 3), B at 0.1 s (frame 6).
    EXPECT_EQ(log, (std::vector<std::string>{"A@3", "B@6"}));
    EXPECT_FALSE(c->IsInvoking());
}

TEST(Scheduler, RepeatingCallsAndCancelByName) {
    std::vector<std::string> log;
    World w;
    auto* c = w.CreateObject("c")->AddComponent<Caller>(&log);
    // The period counts from the due time, not from the frame that ran the call: counting from
    // frame 1 would give 4 and 7 instead of 3 and 6.
    c->InvokeRepeating("A", 0, 3.0 / 60);  // due at 0, 0.05, 0.1 s: frames 1, 3 and 6
    c->Invoke("B", 0.5);
    RunFrames(w, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"A@1", "A@3", "A@6"}));
    c->CancelInvoke("A");
    EXPECT_FALSE(c->IsInvoking("A"));
    EXPECT_TRUE(c->IsInvoking("B"));  // cancelling by name leaves other names alone
    // Runs on to frame 37, past B at 0.5 s (frame 30). The log then holds the three earlier A
    // entries and B, so A did not run again.
    RunFrames(w, 30);
    EXPECT_EQ(log.back(), "B@30");
    EXPECT_EQ(log.size(), 4u);
}

TEST(Scheduler, DelayedCallsByNameReachTheCopyAndUnknownNamesAreReported) {
    std::vector<std::string> protoLog, copyLog, lines;
    LogSink old = SetLogSink([&](LogLevel, const std::string& m) { lines.push_back(m); });
    World w;
    Object* proto = w.CreateObject("proto");
    proto->SetActive(false);
    proto->AddComponent<Caller>(&protoLog);
    Object* copy = Template::FromObject(proto)->Instantiate(w);
    auto* c = copy->GetComponent<Caller>();
    // The copy gets its own log, so a call that reached the prototype's component instead would
    // show up in protoLog.
    c->log = &copyLog;
    // 0.02 s is 1.2 steps, so the call comes on frame 2.
    c->Invoke("A", 0.02);
    c->Invoke("Missing", 0.02);
    c->SetEnabled(false);  // switched off: a delayed call still comes, as for a ball not yet seen
    RunFrames(w, 3);
    // The sink writes to the local vector, so the old one is put back before that vector goes out
    // of scope.
    SetLogSink(old);
    EXPECT_EQ(copyLog, (std::vector<std::string>{"A@2"}));
    EXPECT_TRUE(protoLog.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'proto'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("'Missing'"), std::string::npos) << lines[0];
}

TEST(Scheduler, SelfReschedulingAndTimeScaleZero) {
    std::vector<std::string> log;
    World w;
    auto* c = w.CreateObject("c")->AddComponent<Caller>(&log);
    c->Invoke("Again", 0.05);
    // Half a second leaves room for far more than three calls 0.05 s apart, so it is the limit in
    // Again that ends the chain.
    RunFrames(w, 30);
    EXPECT_EQ(log.size(), 3u);

    log.clear();
    w.GetTime().timeScale = 0;
    c->Invoke("A", 0.01);
    RunFrames(w, 30);
    EXPECT_TRUE(log.empty());  // a stopped clock holds every delayed call
    w.GetTime().timeScale = 1;
    RunFrames(w, 2);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Scheduler, CallsAndRoutinesDieWithTheirOwner) {
    std::vector<std::string> log;
    World w;
    Object* o = w.CreateObject("c");
    auto* c = o->AddComponent<Caller>(&log);
    c->InvokeRepeating("A", 0, 0.02);
    c->StartRoutine(c->Blink());
    RunFrames(w, 1);
    w.Destroy(o);  // a destroyed object gets no more calls, even before it is removed
    RunFrames(w, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"blink0", "A@1"}));
    // The counts show that the entries are really removed from the scheduler, not just skipped
    // when due.
    EXPECT_EQ(w.GetScheduler().CallCount(), 0u);
    EXPECT_EQ(w.GetScheduler().RoutineCount(), 0u);
}

TEST(Scheduler, RoutinesWaitSecondsFramesAndEndOfFrame) {
    std::vector<std::string> log;
    World w;
    auto* c = w.CreateObject("c")->AddComponent<Caller>(&log);
    c->StartRoutine(c->Blink());
    EXPECT_EQ(log, (std::vector<std::string>{"blink0"}));  // runs to its first wait at once
    RunFrames(w, 12);
    // 0.1 s after frame 0 is reached on frame 6; two frames later, frame 8; then the end of frame 8.
    EXPECT_EQ(log, (std::vector<std::string>{"blink0", "blink1@6", "blink2@8", "blink3"}));
    EXPECT_EQ(w.GetScheduler().RoutineCount(), 0u);
}

TEST(Scheduler, AZeroWaitStartedDuringAFrameEndsOnALaterFrame) {
    struct Starter : ComponentOf<Starter> {
        std::vector<uint64_t> ranAt;
        bool started = false;
        Routine After(double s) {
            co_await WaitSeconds(s);
            ranAt.push_back(GetTime().frameCount);
        }
        void Update() override {
            if (started) return;
            started = true;
            // The wait is already over when it starts in frame 1, yet the routine may resume only
            // on frame 2; otherwise a routine that keeps waiting zero seconds could loop within
            // one frame.
            StartRoutine(After(0));
            EXPECT_TRUE(ranAt.empty());  // never during the call
        }
    };
    World w;
    auto* s = w.CreateObject("s")->AddComponent<Starter>();
    RunFrames(w, 3);
    EXPECT_EQ(s->ranAt, (std::vector<uint64_t>{2}));
}

TEST(Scheduler, DeactivatingTheObjectStopsItsRoutines) {
    std::vector<std::string> log;
    World w;
    Object* o = w.CreateObject("c");
    auto* c = o->AddComponent<Caller>(&log);
    c->StartRoutine(c->Blink());
    o->SetActive(false);
    // The 0.1 s wait would have ended on frame 6, so 20 frames are enough to show that the routine
    // is gone.
    RunFrames(w, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"blink0"}));
}

TEST(Scheduler, StoppingAndCancellingReachOnlyWhatWasThereBefore) {
    // A routine that starts many others while it runs (the list grows under it) keeps its own place;
    // stopping or cancelling everything of a component spares what it starts afterwards.
    struct Spawner : ComponentOf<Spawner> {
        std::vector<std::string> log;
        int children = 0;
        Spawner() { Bind("A", &Spawner::A); }
        void A() { log.push_back("A@" + std::to_string(GetTime().frameCount)); }
        Routine Child() {
            co_await WaitFrames(1);
            ++children;
        }
        Routine Parent() {
            for (int i = 0; i < 64; ++i) StartRoutine(Child());
            co_await WaitFrames(1);
            log.push_back("parent@" + std::to_string(GetTime().frameCount));
            co_await WaitFrames(1);
            log.push_back("parent@" + std::to_string(GetTime().frameCount));
        }
        // The name is taken by value so that the coroutine holds its own copy across the wait; a
        // reference to the caller's temporary would dangle by then.
        Routine Tag(std::string name) {
            co_await WaitFrames(1);
            log.push_back(name);
        }
    };
    World w;
    auto* s = w.CreateObject("s")->AddComponent<Spawner>();
    s->StartRoutine(s->Parent());
    RunFrames(w, 3);
    EXPECT_EQ(s->children, 64);
    EXPECT_EQ(s->log, (std::vector<std::string>{"parent@1", "parent@2"}));

    s->log.clear();
    // The clock stands at frame 3 here. Had they survived, "old" and the first A would both log on
    // frame 4, next to "new".
    s->StartRoutine(s->Tag("old"));
    s->Invoke("A", 0);
    s->StopAllRoutines();
    s->CancelInvoke();
    EXPECT_FALSE(s->IsInvoking());
    s->StartRoutine(s->Tag("new"));
    // Due at 0.05 + 0.02 = 0.07 s, which is 4.2 steps, hence frame 5.
    s->Invoke("A", 0.02);
    EXPECT_TRUE(s->IsInvoking("A"));
    RunFrames(w, 3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"new", "A@5"}));
    EXPECT_EQ(w.GetScheduler().RoutineCount(), 0u);
    EXPECT_EQ(w.GetScheduler().CallCount(), 0u);
}

TEST(Scheduler, ARoutineOfAnObjectDestroyedThisFrameNoLongerResumes) {
    struct Waiter : ComponentOf<Waiter> {
        // Points to a counter outside the component, so the test can still read it once the object
        // has been removed.
        int* resumed = nullptr;
        Routine AtEnd() {
            co_await WaitEndOfFrame();
            ++*resumed;
        }
        void Update() override {
            StartRoutine(AtEnd());
            GetWorld().Destroy(&GetObject());
        }
    };
    World w;
    int resumed = 0;
    w.CreateObject("w")->AddComponent<Waiter>()->resumed = &resumed;
    RunFrames(w, 1);  // destroyed in Update: it gets no more calls, its routines included
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(w.Find("w"), nullptr);
}
