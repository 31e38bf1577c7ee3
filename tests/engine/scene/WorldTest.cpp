#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Records the lifecycle calls it receives into a shared log.
struct Probe : ComponentOf<Probe> {
    std::vector<std::string>* log = nullptr;
    std::string id;
    Probe(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
    void Awake() override { log->push_back(id + ".Awake"); }
    void Start() override { log->push_back(id + ".Start"); }
    void Update() override { log->push_back(id + ".Update"); }
    void FixedUpdate() override { log->push_back(id + ".FixedUpdate"); }
    void OnDisable() override { log->push_back(id + ".OnDisable"); }
    void OnDestroy() override { log->push_back(id + ".OnDestroy"); }
};

struct StepCounter : ComponentOf<StepCounter> {
    int steps = 0, frames = 0;
    void FixedUpdate() override { ++steps; }
    void Update() override { ++frames; }
};

}  // namespace

TEST(World, PhysicsStepsFollowTheAccumulator) {
    // 60 frames of 1/60 s make 50 steps of 0.02 s; partial steps carry over between frames.
    struct Case {
        int frames;
        float frameTime;
        float timeScale;
        int steps;
    } cases[] = {{1, 1 / 60.f, 1, 0},   {2, 1 / 60.f, 1, 1},  {3, 1 / 60.f, 1, 2},    {6, 1 / 60.f, 1, 5},
                 {60, 1 / 60.f, 1, 50}, {60, 1 / 60.f, 0, 0}, {60, 1 / 60.f, 2, 100}, {1, 1.f, 1, 12}};
    for (const Case& c : cases) {
        World w;
        w.GetTime().timeScale = c.timeScale;
        auto* sc = w.CreateObject("counter")->AddComponent<StepCounter>();
        for (int i = 0; i < c.frames; ++i) w.Frame(c.frameTime);
        EXPECT_EQ(sc->steps, c.steps)
            << c.frames << " frames of " << c.frameTime << " at scale " << c.timeScale;
        EXPECT_EQ(sc->frames, c.frames);
        EXPECT_EQ(w.GetTime().frameCount, uint64_t(c.frames));
    }
}

TEST(World, LifecycleOrderAndStartBeforeFirstStep) {
    std::vector<std::string> log;
    World w;
    w.CreateObject("a")->AddComponent<Probe>(&log, "a");
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake"}));
    w.Frame(0.02f);  // one step, then the frame
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.Start", "a.FixedUpdate", "a.Update"}));
}

TEST(World, ExecutionOrderRunsLowerTypesFirstThenCreationOrder) {
    struct Early : Probe {
        using Probe::Probe;
        int ExecutionOrder() const override { return -5; }
    };
    struct Late : Probe {
        using Probe::Probe;
        int ExecutionOrder() const override { return 10; }
    };
    std::vector<std::string> log;
    World w;
    Object* o = w.CreateObject("o");
    o->AddComponent<Late>(&log, "late");
    o->AddComponent<Probe>(&log, "a");
    w.CreateObject("p")->AddComponent<Early>(&log, "early");
    o->AddComponent<Probe>(&log, "b");
    w.Frame(0.02f);
    log.erase(log.begin(), log.begin() + 4);  // the Awakes, in creation order
    EXPECT_EQ(
        log, (std::vector<std::string>{"early.Start", "a.Start", "b.Start", "late.Start", "early.FixedUpdate",
                                       "a.FixedUpdate", "b.FixedUpdate", "late.FixedUpdate", "early.Update",
                                       "a.Update", "b.Update", "late.Update"}));
}

TEST(World, TheLoopCallsWhatEachTypeOverridesHoweverItIsDeclared) {
    // The loop passes over types that override none of its calls; these each override a few.
    struct OnlyLate : ComponentOf<OnlyLate> {
        std::vector<std::string>* log = nullptr;
        void LateUpdate() override { log->push_back("late.LateUpdate"); }
    };
    class Hidden : public ComponentOf<Hidden> {
      public:
        std::vector<std::string>* log = nullptr;

      private:
        void FixedUpdate() override { log->push_back("hidden.FixedUpdate"); }
    };
    struct Plain : ComponentOf<Plain> {};
    struct Grown : Plain {  // derived from a type that overrides nothing
        std::vector<std::string>* log = nullptr;
        void Update() override { log->push_back("grown.Update"); }
    };
    std::vector<std::string> log;
    World w;
    Object* o = w.CreateObject("o");
    o->AddComponent<OnlyLate>()->log = &log;
    o->AddComponent<Plain>();
    o->AddComponent<Hidden>()->log = &log;
    o->AddComponent<Grown>()->log = &log;
    w.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"hidden.FixedUpdate", "grown.Update", "late.LateUpdate"}));
    EXPECT_EQ(o->GetComponent<Plain>()->LoopPhases(), 0);
}

TEST(World, WhatJoinsDuringAPassWaitsForTheNextAndWhatIsSwitchedOffWaitsToStart) {
    // A script makes a piece during its Update: the piece wakes at once but starts only at the next
    // pass (here the next frame's step). A component switched off before its start starts once switched on.
    struct Spawner : ComponentOf<Spawner> {
        std::vector<std::string>* log = nullptr;
        bool spawn = false;
        void Update() override {
            if (std::exchange(spawn, false))
                GetWorld().CreateObject("made")->AddComponent<Probe>(log, "made");
        }
    };
    std::vector<std::string> log;
    World w;
    auto* spawner = w.CreateObject("spawner")->AddComponent<Spawner>();
    spawner->log = &log;
    auto* off = w.CreateObject("off")->AddComponent<Probe>(&log, "off");
    off->SetEnabled(false);
    w.Frame(1 / 60.f);
    log.clear();
    spawner->spawn = true;
    w.Frame(1 / 60.f);  // no step in this frame
    EXPECT_EQ(log, (std::vector<std::string>{"made.Awake"}));
    log.clear();
    off->SetEnabled(true);
    w.Frame(1 / 60.f);  // one step
    EXPECT_EQ(log, (std::vector<std::string>{"off.Start", "made.Start", "off.FixedUpdate", "made.FixedUpdate",
                                             "off.Update", "made.Update"}));
}

TEST(World, InactiveObjectsWakeOnFirstActivation) {
    std::vector<std::string> log;
    World w;
    Object* parent = w.CreateObject("p");
    parent->SetActive(false);
    Object* child = w.CreateObject("c", parent);
    child->AddComponent<Probe>(&log, "c");
    w.Frame(1 / 60.f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake"}));
}

TEST(World, DestructionTakesEffectAtTheEndOfTheFrame) {
    std::vector<std::string> log;
    World w;
    Object* root = w.CreateObject("UI");
    Object* screen = w.CreateObject("Store", root);
    Object* inner = w.CreateObject("Button", screen);
    inner->AddComponent<Probe>(&log, "button");
    Ref<Object> screenRef(screen), innerRef(inner);

    w.Destroy(screen);
    EXPECT_EQ(root->FindChild("Store"), screen);  // still found by name until the frame ends
    EXPECT_TRUE(screenRef);
    EXPECT_TRUE(screen->IsDestroyed());
    w.Frame(1 / 60.f);
    EXPECT_FALSE(screenRef);
    EXPECT_FALSE(innerRef);
    EXPECT_EQ(root->FindChild("Store"), nullptr);
    // A destroyed object gets no more Start/Update, only its teardown.
    EXPECT_EQ(log, (std::vector<std::string>{"button.Awake", "button.OnDisable", "button.OnDestroy"}));

    // A new object reusing the freed slot is not reachable through the old handle.
    Object* again = w.CreateObject("Store", root);
    EXPECT_FALSE(screenRef);
    EXPECT_EQ(Ref<Object>(again).Get(), again);
}

TEST(World, HierarchyVersionMovesWithEveryChangeAWalkOfTheTreeWouldSee) {
    World w;
    Object* a = w.CreateObject("A");
    Object* b = w.CreateObject("B", a);
    Object* c = w.CreateObject("C", a);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"create", [&] { w.CreateObject("D", a); }},
        {"reparent", [&] { c->SetParent(b); }},
        {"reorder", [&] { b->SetAsLastSibling(); }},
        {"deactivate", [&] { b->SetActive(false); }},
        {"activate", [&] { b->SetActive(true); }},
        {"add a component", [&] { c->AddComponent<StepCounter>(); }},
        {"remove a component", [&] { w.Destroy(c->GetComponent<StepCounter>()), w.Frame(1 / 60.f); }},
        {"mark for removal", [&] { w.Destroy(c); }},
        {"remove", [&] { w.Frame(1 / 60.f); }},
    };
    for (const auto& [what, change] : changes) {
        const uint64_t before = w.HierarchyVersion();
        change();
        EXPECT_NE(w.HierarchyVersion(), before) << what;
    }
    // What a walk does not see leaves it: moves, names, frames without changes.
    const uint64_t steady = w.HierarchyVersion();
    b->SetPosition({1, 2, 3});
    b->SetActive(true);
    w.Frame(1 / 60.f);
    EXPECT_EQ(w.HierarchyVersion(), steady);
    // Another world never shows a version of this one.
    World other;
    EXPECT_NE(other.HierarchyVersion(), w.HierarchyVersion());
    other.CreateObject("A");
    EXPECT_NE(other.HierarchyVersion(), steady);
}

TEST(World, DestroyImmediateRemovesAtOnceEvenFromInsideTheLoop) {
    // A script removes a piece mid-frame; the piece's later Update never comes and nothing dangles.
    struct Remover : ComponentOf<Remover> {
        Object* victim = nullptr;
        void Update() override {
            if (victim) GetWorld().DestroyImmediate(std::exchange(victim, nullptr));
        }
    };
    std::vector<std::string> log;
    World w;
    auto* remover = w.CreateObject("remover")->AddComponent<Remover>();
    Object* piece = w.CreateObject("piece");
    Object* part = w.CreateObject("part", piece);
    auto* probe = piece->AddComponent<Probe>(&log, "piece");
    part->AddComponent<Probe>(&log, "part");
    probe->BindRaw("Tick", [](Component&, const MethodArg&) {});
    probe->InvokeRepeating("Tick", 0.01, 0.01);
    w.Frame(1 / 60.f);
    log.clear();
    Ref<Object> pieceRef(piece), partRef(part);
    size_t before = w.ObjectCount();

    remover->victim = piece;
    w.Frame(0.02f);
    EXPECT_FALSE(pieceRef);
    EXPECT_FALSE(partRef);
    EXPECT_EQ(w.Find("piece"), nullptr);
    EXPECT_EQ(w.ObjectCount(), before - 2);
    EXPECT_EQ(w.GetScheduler().CallCount(), 0u);
    // Children first; an object removed now has no Update left in this frame.
    EXPECT_EQ(log, (std::vector<std::string>{"piece.FixedUpdate", "part.FixedUpdate", "part.OnDisable",
                                             "part.OnDestroy", "piece.OnDisable", "piece.OnDestroy"}));

    // Removing now what is already marked for the end of the frame tears it down once.
    Object* marked = w.CreateObject("marked");
    marked->AddComponent<Probe>(&log, "marked");
    w.Destroy(marked);
    w.DestroyImmediate(marked);
    Object* next = w.CreateObject("next");  // may well take the freed memory
    auto* nextProbe = next->AddComponent<Probe>(&log, "next");
    w.Destroy(nextProbe);
    w.DestroyImmediate(next);
    Object* last = w.CreateObject("last");
    last->AddComponent<Probe>(&log, "last");
    log.clear();
    w.Frame(1 / 60.f);
    EXPECT_EQ(w.Find("last"), last);  // untouched by the removals queued for what is gone
    EXPECT_EQ(std::count(log.begin(), log.end(), "last.OnDestroy"), 0);
}

TEST(World, SendMessageCallsTheNamedMethodOnEveryComponentThatHasIt) {
    struct Counter : ComponentOf<Counter> {
        int hits = 0;
        Counter() { Bind("Hit", &Counter::Hit); }
        void Hit() { ++hits; }
    };
    World w;
    Object* o = w.CreateObject("ball");
    auto* a = o->AddComponent<Counter>();
    auto* b = o->AddComponent<Counter>();
    b->SetEnabled(false);  // switched off, still answers by name
    o->AddComponent<StepCounter>();
    auto* child = w.CreateObject("child", o)->AddComponent<Counter>();
    EXPECT_TRUE(o->SendMessage("Hit"));
    EXPECT_EQ(a->hits, 1);
    EXPECT_EQ(b->hits, 1);
    EXPECT_EQ(child->hits, 0);  // this object only
    EXPECT_FALSE(o->SendMessage("Miss"));
}

TEST(World, ThrowingComponentIsLoggedAndTheLoopGoesOn) {
    struct Thrower : ComponentOf<Thrower> {
        void Update() override { throw std::runtime_error("boom"); }
    };
    World w;
    w.CreateObject("Bomb")->AddComponent<Thrower>();
    auto* sc = w.CreateObject("counter")->AddComponent<StepCounter>();
    std::vector<std::string> lines;
    auto old = SetLogSink([&](LogLevel, const std::string& m) { lines.push_back(m); });
    w.Frame(1 / 60.f);
    w.Frame(1 / 60.f);
    SetLogSink(old);
    EXPECT_EQ(sc->frames, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("'Bomb'"), std::string::npos);
    EXPECT_NE(lines[0].find("Thrower.Update"), std::string::npos) << lines[0];  // the type, without naming it
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST(World, TransformsComposeThroughParents) {
    World w;
    Object* p = w.CreateObject("p");
    p->SetPosition({10, 0, 0});
    p->SetEuler({0, 90, 0});
    Object* c = w.CreateObject("c", p);
    c->SetLocalPosition({0, 0, 1});  // one unit forward of the parent, which faces +x
    Vec3 pos = c->Position();
    EXPECT_NEAR(pos.x, 11, 1e-5);
    EXPECT_NEAR(pos.z, 0, 1e-5);
    c->SetParent(nullptr);  // keeps its world placement
    EXPECT_NEAR(c->Position().x, 11, 1e-5);
    EXPECT_NEAR(c->Euler().y, 90, 1e-3);
    EXPECT_EQ(w.Find("p/c"), nullptr);
    EXPECT_EQ(w.Find("c"), c);
    // World rotations, once read, follow every later turn of the object or of any parent above it.
    c->SetParent(p, false);
    Object* g = w.CreateObject("g", c);
    EXPECT_NEAR(g->Euler().y, 180, 1e-3);
    p->SetEuler({0, 30, 0});
    EXPECT_NEAR(g->Euler().y, 120, 1e-3);
    c->SetLocalEuler({0, 10, 0});
    EXPECT_NEAR(g->Euler().y, 40, 1e-3);
    c->SetParent(nullptr, false);
    EXPECT_NEAR(g->Euler().y, 10, 1e-3);
    EXPECT_EQ(g->Rotation(), c->Rotation() * g->LocalRotation());
}

TEST(World, SceneLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    World w;
    int built = 0;
    w.RegisterScene("Main", [&](World& world) {
        ++built;
        world.CreateObject("GameManager");
    });
    Object* boot = w.CreateObject("Loader");
    Object* kept = w.CreateObject("Kept");
    w.KeepOnLoad(kept);
    auto load = w.LoadSceneAsync("Main", false);
    for (int i = 0; i < 10; ++i) w.Frame(1 / 60.f);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(w.Find("Loader"), boot);
    load->allowSceneActivation = true;
    w.Frame(1 / 60.f);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(w.Find("Loader"), nullptr);  // the boot scene went away
    EXPECT_EQ(w.Find("Kept"), kept);
    EXPECT_TRUE(w.Find("GameManager"));
    EXPECT_EQ(w.SceneName(), "Main");
}

TEST(World, ManyObjectsDestroyedInOneFrameTearDownInOrderAndLeaveTheRestInPlace) {
    // An old level's balls go at once, between pieces that stay: teardown in the order they were
    // destroyed (children first), survivors keep their order, and an object already removed reads
    // as empty from the teardown of those after it.
    struct Hook : ComponentOf<Hook> {
        std::function<void()> onDestroy;
        void OnDestroy() override {
            if (onDestroy) onDestroy();
        }
    };
    std::vector<std::string> log;
    World w;
    Object* level = w.CreateObject("Level");
    std::vector<Object*> balls;
    for (int i = 0; i < 6; ++i) {
        Object* keep = w.CreateObject("Piece" + std::to_string(i), level);
        keep->AddComponent<Probe>(&log, keep->name);
        Object* ball = w.CreateObject("Ball" + std::to_string(i), level);
        ball->AddComponent<Probe>(&log, ball->name);
        balls.push_back(ball);
    }
    Object* shell = w.CreateObject("Shell", balls[2]);
    shell->AddComponent<Probe>(&log, "Shell");
    Ref<Object> first(balls[0]);
    bool firstGoneForTheLast = false;
    Object* firstBall = balls[0];
    balls[5]->AddComponent<Hook>()->onDestroy = [&] {
        firstGoneForTheLast = !first;
        firstBall->AddComponent<Probe>(&log, "Late");  // on an object already removed: never runs
        w.CreateObject("Spark", balls[5]);             // made during teardown: goes with it
        w.CreateObject("Smoke", level);                // made under a survivor: stays
    };
    w.Frame(1 / 60.f);
    log.clear();
    std::vector<Ref<Object>> refs(balls.begin(), balls.end());
    const size_t handles = HandleTable::LiveCount();
    for (int i : {3, 0, 5, 2, 1, 4}) w.Destroy(balls[size_t(i)]);
    EXPECT_EQ(level->FindChild("Ball3"), balls[3]);  // found by name until the frame ends
    EXPECT_TRUE(refs[3]);
    w.Frame(1 / 60.f);

    std::vector<std::string> teardown;
    for (const std::string& line : log)
        if (line.find(".On") != std::string::npos) teardown.push_back(line);
    std::vector<std::string> expected;
    for (const char* name : {"Ball3", "Ball0", "Ball5", "Shell", "Ball2", "Ball1", "Ball4"})
        for (const char* call : {".OnDisable", ".OnDestroy"}) expected.push_back(std::string(name) + call);
    EXPECT_EQ(teardown, expected);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Late.Awake"), 0);
    EXPECT_TRUE(firstGoneForTheLast);
    for (const auto& r : refs) EXPECT_FALSE(r);
    std::vector<std::string> left;
    for (Object* o : level->Children()) left.push_back(o->name);
    EXPECT_EQ(left, (std::vector<std::string>{"Piece0", "Piece1", "Piece2", "Piece3", "Piece4", "Piece5",
                                              "Smoke"}));
    EXPECT_EQ(w.ObjectCount(), 8u);
    // Each handle given back once: 7 objects and 8 components went, Spark came and went, Smoke stays.
    EXPECT_EQ(HandleTable::LiveCount(), handles - 15 + 1);
    EXPECT_EQ(w.Find("Level/Spark"), nullptr);
    w.Frame(1 / 60.f);  // the survivors go on
    EXPECT_EQ(std::count(log.begin(), log.end(), "Piece5.Update"), 2);
}
