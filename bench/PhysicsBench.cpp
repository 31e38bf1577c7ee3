// Physics step cost: 300 balls on a walled road pushed into a heap by a kinematic U-shaped scoop.
// BM_PhysicsStepVsBareBullet steps the engine's PhysicsWorld and a bare Bullet world holding the same
// bodies (same shapes, friction, damping, sleep thresholds and solver settings) in turn, step by step,
// and reports both times per step and their ratio: the engine's own per-step overhead (transform
// sync, contact diffing, event delivery) on top of Bullet.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr int kSteps = 250;  // 5 s: the scoop gathers every ball into one pushed heap
constexpr int kRows = 30, kCols = 10;
constexpr float kRadius = 0.25f, kSpacing = 0.55f;
constexpr float kScoopSpeed = 4.f;
constexpr float kAngularDrag = 0.05f;
constexpr float kFriction = 0.6f;

struct Box {
    Vec3 centre, size;
};
// The road and its side walls.
const Box kStatics[] = {
    {{0, -0.5f, 50}, {6, 1, 100}}, {{-3.1f, 0.5f, 50}, {0.2f, 1, 100}}, {{3.1f, 0.5f, 50}, {0.2f, 1, 100}}};
// The scoop: back wall and two side walls, relative to its body, open towards +z.
const Box kScoop[] = {
    {{0, 0, 0}, {5.6f, 1, 0.3f}}, {{-2.7f, 0, 1.5f}, {0.2f, 1, 3}}, {{2.7f, 0, 1.5f}, {0.2f, 1, 3}}};
const Vec3 kScoopStart{0, 0.5f, 0};

Vec3 BallPosition(int i) {
    int row = i / kCols, col = i % kCols;
    return {(col - (kCols - 1) / 2.f) * kSpacing, kRadius, 3 + row * kSpacing};
}

// Counts the scoop's touches, as the game's balls do.
struct BallProbe : ComponentOf<BallProbe> {
    int touches = 0;
    void OnCollisionEnter(const Contact& c) override { touches += c.otherTag == "Sweeper"; }
};

struct EngineScene {
    World world;
    PhysicsWorld& phys = world.Sys<PhysicsWorld>();
    Rigidbody* scoop = nullptr;
    int step = 0;

    EngineScene() {
        phys.SetSleepThresholds(0.1f, 0.1f);
        Object* level = world.CreateObject("Level");
        for (const Box& b : kStatics) {
            Object* o = world.CreateObject("Road", level);
            o->tag = "Road";
            o->SetPosition(b.centre);
            o->AddComponent<BoxCollider>(b.size);
        }
        Object* s = world.CreateObject("Sweeper");
        s->tag = "Sweeper";
        s->SetPosition(kScoopStart);
        scoop = s->AddComponent<Rigidbody>();
        scoop->SetKinematic(true);
        for (const Box& b : kScoop) {
            Object* wall = world.CreateObject("Wall", s);
            wall->SetLocalPosition(b.centre);
            wall->AddComponent<BoxCollider>(b.size);
        }
        for (int i = 0; i < kRows * kCols; ++i) {
            Object* o = world.CreateObject("Ball" + std::to_string(i), level);
            o->tag = "Ball";
            o->SetPosition(BallPosition(i));
            o->AddComponent<SphereCollider>(kRadius);
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetAngularDrag(kAngularDrag);
            o->AddComponent<BallProbe>();
        }
        phys.SyncNow();
    }
    void Step() {
        ++step;
        scoop->MovePosition(kScoopStart + Vec3(0, 0, kScoopSpeed * kDt * float(step)));
        phys.FixedStep(kDt);
    }
};

struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* scoop = nullptr;
    int step = 0;

    btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& pos) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform.setIdentity();
        ci.m_startWorldTransform.setOrigin(pos);
        // Bullet multiplies the two frictions: this gives the engine's averaged 0.6 on every pair.
        ci.m_friction = std::sqrt(kFriction);
        bodies.emplace_back(new btRigidBody(ci));
        return bodies.back().get();
    }
    static btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }

    BareScene() {
        dyn.setGravity({0, -9.81f, 0});
        dyn.setForceUpdateAllAabbs(false);
        for (const Box& b : kStatics)
            dyn.addRigidBody(Add(new btBoxShape(Bt(b.size * 0.5f)), 0, Bt(b.centre)));
        auto* compound = new btCompoundShape(false);
        for (const Box& b : kScoop) {
            shapes.emplace_back(new btBoxShape(Bt(b.size * 0.5f)));
            btTransform t = btTransform::getIdentity();
            t.setOrigin(Bt(b.centre));
            compound->addChildShape(t, shapes.back().get());
        }
        scoop = Add(compound, 0, Bt(kScoopStart));
        scoop->setCollisionFlags((scoop->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
        scoop->setActivationState(DISABLE_DEACTIVATION);
        dyn.addRigidBody(scoop);
        // Bullet's damping keeps (1 − d)^dt per step; this d equals the engine's 1 / (1 + drag × dt).
        float angularDamping = 1 - std::pow(1 / (1 + kAngularDrag * kDt), 1 / kDt);
        for (int i = 0; i < kRows * kCols; ++i) {
            btRigidBody* b = Add(new btSphereShape(kRadius), 1, Bt(BallPosition(i)));
            b->setDamping(0, angularDamping);
            b->setSleepingThresholds(0.1f, 0.1f);
            dyn.addRigidBody(b);
        }
    }
    void Step() {
        ++step;
        btTransform t = scoop->getWorldTransform();
        t.setOrigin(Bt(kScoopStart + Vec3(0, 0, kScoopSpeed * kDt * float(step))));
        scoop->setWorldTransform(t);
        dyn.stepSimulation(kDt, 0, kDt);
    }
};

using Clock = std::chrono::steady_clock;

template <class F>
double Timed(F&& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Alternates one engine step and one bare step, so both see the same machine load.
void BM_PhysicsStepVsBareBullet(benchmark::State& state) {
    double engineUs = 0, bareUs = 0;
    int steps = 0, touches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<EngineScene>();
        auto bare = std::make_unique<BareScene>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            engineUs += Timed([&] { engine->Step(); });
            bareUs += Timed([&] { bare->Step(); });
        }
        steps += kSteps;
        state.PauseTiming();
        for (Object* root : engine->world.Roots())
            for (auto* probe : root->GetComponentsInChildren<BallProbe>(true)) touches += probe->touches;
        engine.reset();
        bare.reset();
        state.ResumeTiming();
    }
    state.counters["engine_us_per_step"] = engineUs / steps;
    state.counters["bare_us_per_step"] = bareUs / steps;
    state.counters["ratio"] = engineUs / bareUs;
    state.counters["scoop_touches_per_run"] = double(touches) / (steps / kSteps);
}
BENCHMARK(BM_PhysicsStepVsBareBullet)->Unit(benchmark::kMillisecond);

// The whole headless frame around one engine step (components' FixedUpdate/Update included).
void BM_PhysicsFrame(benchmark::State& state) {
    struct Drive : ComponentOf<Drive> {
        Rigidbody* rb = nullptr;
        int step = 0;
        void FixedUpdate() override {
            ++step;
            rb->MovePosition(kScoopStart + Vec3(0, 0, kScoopSpeed * kDt * float(step)));
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<EngineScene>();
        scene->scoop->GetObject().AddComponent<Drive>()->rb = scene->scoop;
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) scene->world.Frame(kDt);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["time_per_step"] = benchmark::Counter(
        double(state.iterations()) * kSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
