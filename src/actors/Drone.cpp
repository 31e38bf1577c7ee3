/*
 * Runs a drone from first sight to its last ball. Update waits until the body has been visible,
 * lets SetUp choose the random options and fill the ball pool, then sets the animator's flight
 * mode once the driving sweeper is near. StartBall works out the drop interval and repeats
 * ThrowBall, which activates pool entries in order through poolIndex until StopBall, the drop cap
 * or the end of the pool stops it. The pool has to exist before StartBall, because ThrowBall
 * creates nothing itself.
 */
#include "actors/Drone.h"

#include "actors/SweeperView.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

using engine::Vec3;

const std::initializer_list<std::pair<const char*, Drone::FlyMode>> Drone::flyModeNames = {
    {"Random", Drone::FlyMode::Random}, {"Sinus", Drone::FlyMode::Sinus}, {"Line", Drone::FlyMode::Line},
    {"Z", Drone::FlyMode::Z},           {"Haci", Drone::FlyMode::Haci},   {"Sinus2", Drone::FlyMode::Sinus2}};

namespace {

void Paint(engine::Object* o, const engine::Color& c) {
    if (!o) return;
    for (auto* r : o->GetComponentsInChildren<engine::MeshRenderer>(true))
        if (engine::MaterialPtr m = r->material()) m->color = c;
}

// A missing body, or one without renderers, counts as seen. Otherwise such a drone would wait
// forever in Update and never make its balls.
bool Seen(const engine::Object* o) {
    if (!o) return true;
    const auto renderers = o->GetComponentsInChildren<engine::MeshRenderer>();
    for (const auto* r : renderers)
        if (r->IsVisible()) return true;
    return renderers.empty();
}

}  // namespace

// These names must match the strings given to InvokeRepeating and CancelInvoke, and the events in
// the flight clips.
Drone::Drone() {
    Bind("StartDrone", &Drone::StartDrone);
    Bind("StartBall", &Drone::StartBall);
    Bind("StopBall", &Drone::StopBall);
    Bind("EndDrone", &Drone::EndDrone);
    Bind("ThrowBall", &Drone::ThrowBall);
}

// These references are not described in Fields, so a clone has to have them redirected here to its
// own parts.
void Drone::RemapRefs(const engine::CloneMap& map) {
    animator = map.Map(animator);
    for (auto& b : ballPool) b = map.Map(b);
    rdrBall = map.Map(rdrBall);
}

engine::Object& Drone::Flyer() const {
    engine::Object* f = trnDrone.Get();
    return f ? *f : GetObject();
}

void Drone::SetUp() {
    // Set before anything can return early, so a drone without a ball template is not set up again
    // on every frame.
    setUp_ = true;
    GameManager* gm = GameManager::Instance;
    engine::Random& rnd = GetWorld().GetRandom();
    if (!animator) animator = GetObject().GetComponent<engine::Animator>();
    // The drawn value replaces Random in the field, so StartDrone and SetBall later see a concrete
    // choice.
    if (flyMode == FlyMode::Random) flyMode = FlyMode(rnd.Range(0, 4));
    if (ballType == Ball::Type::Random) ballType = Ball::Type(rnd.Range(0, 6));
    const int level = gm ? gm->level : 1;
    // Integer division keeps one colour for five levels, and the modulo wraps round the table:
    // levels 10 to 14 all give 2 before the modulo.
    Paint(rndBody.Get(), Global::droneColors[size_t(level / 5) % Global::droneColors.size()]);
    Paint(rndPropeller.Get(), Global::propellerColors[size_t(level / 5) % Global::propellerColors.size()]);
    if (!preBall && gm) preBall = gm->preBall;
    // Without a template the pool stays empty, and ThrowBall then cancels its own repetition.
    if (!preBall) return;
    const int t = int(ballType);
    // A ball type outside the scale table uses entry 1.
    const Vec3 fact = Global::ballScaleFact[size_t(t >= 0 && t < int(Global::ballScaleFact.size()) ? t : 1)];
    engine::Object* parent = GetObject().Parent();
    // The gate counts a ball once by its name, so the drones of one piece number their balls on
    // from one another: the first drone's are "Ball_0".."Ball_104", the next one's from "Ball_105".
    int earlier = 0;
    if (parent)
        for (engine::Object* c : parent->Children()) {
            // Stopping at this drone counts only the siblings before it. With two earlier drones
            // the names start at 2 * 105, "Ball_210".
            if (c == &GetObject()) break;
            if (!c->IsDestroyed() && c->GetComponent<Drone>()) ++earlier;
        }
    for (int i = 0; i < PoolSize; ++i) {
        // Balls are siblings of the drone rather than its children, so they stay active when
        // EndDrone switches the drone off.
        engine::Object* b = preBall->Instantiate(GetWorld(), parent, Vec3(0), engine::Quat(1, 0, 0, 0));
        if (!b) break;
        b->name = "Ball_" + std::to_string(earlier * PoolSize + i);
        b->SetActive(false);
        Vec3 s = b->LocalScale();
        // Random draws one uniform scale per ball and Big uses 1, while Normal keeps the
        // template's scale. The type's factor is applied on top in each case.
        if (ballSize == BallSize::Random) s = Vec3(rnd.Range(0.2f, 0.5f));
        if (ballSize == BallSize::Big) s = Vec3(1);
        b->SetLocalScale(s * fact);
        if (Ball* ball = b->GetComponent<Ball>()) ball->SetBall(ballType, false, explode, false, 1);
        ballPool.push_back(b);
    }
}

void Drone::Awake() {
    // Update reads whether the body has been seen.
    if (engine::Object* body = rndBody.Get()) engine::WatchVisibilityBelow(*body);
}

void Drone::Update() {
    // Until the body is seen the drone neither spins nor reacts to the sweeper.
    if (!setUp_) {
        // Switched on once first seen: the balls are made then.
        if (!Seen(rndBody.Get())) return;
        SetUp();
    }
    const GameManager* gm = GameManager::Instance;
    // The sweeper is dereferenced without another check, so Driving must be tested first.
    // isRunning is not cleared in this class, so the flight starts once.
    if (!isRunning && sweeper_view::Driving(gm)) {
        const Vec3 s = gm->sweeper->GetObject().Position();
        // Measured from the drone's own object, not from Flyer, so when trnDrone is a separate
        // part the clip's motion does not affect the wake-up distance.
        if (glm::distance(s, GetObject().Position()) < Global::DroneWakeUp) {
            isRunning = true;
            StartDrone();
        }
    }
    engine::Object& f = Flyer();
    // Multiplying on the right turns the flyer about its own y axis. A frame of 0.02 s adds 14
    // degrees.
    f.SetLocalRotation(f.LocalRotation() * engine::EulerToQuat({0, SpinSpeed * GetTime().deltaTime, 0}));
}

// The enum's numeric values are the animator's FlyMode values, so renumbering FlyMode would select
// other clips.
void Drone::StartDrone() {
    if (engine::Animator* a = animator.Get()) a->SetInteger("FlyMode", int(flyMode));
}

// Goal 10 at level 1 gives 55, or 5.5 for bursting balls. The fraction is kept because StartBall
// divides by this number to get an interval.
float Drone::DropCount(int goal, int level, bool explode) {
    float n = float(goal + 45 + (level >= 51 ? 5 : 0));
    return explode ? n / 10 : n;
}

void Drone::StartBall() {
    poolIndex = 0;
    const GameManager* gm = GameManager::Instance;
    const float n = DropCount(gm ? gm->goal : Global::StartGoal, gm ? gm->level : 1, explode);
    // For 55 balls this is 3.2 / 55, about 0.058 s. Above 100 the interval keeps shrinking while
    // the cap holds, so the stream ends early: 130 gives 100 drops in about 2.5 s.
    throwTimer = DropTime / n;
    // The first ball falls at once, so the repetition begins one interval later.
    ThrowBall();
    InvokeRepeating("ThrowBall", throwTimer, throwTimer);
}

void Drone::ThrowBall() {
    if (size_t(poolIndex) >= ballPool.size()) {
        CancelInvoke("ThrowBall");
        return;
    }
    engine::Object* b = ballPool[size_t(poolIndex)].Get();
    // A ball that no longer exists still uses up its turn, because poolIndex advances either way.
    if (b) {
        if (auto* r = b->GetComponent<engine::MeshRenderer>()) {
            const GameManager* gm = GameManager::Instance;
            const int skin = gm ? gm->ballSkin : 0;
            engine::Random& rnd = GetWorld().GetRandom();
            // Skin 0, or one outside the table, gives each ball a random colour; other skins give
            // all balls the same one. VipRandom balls keep their own colour.
            const engine::Color c = skin > 0 && skin < int(Global::ballSkinColors.size())
                                        ? Global::ballSkinColors[size_t(skin)]
                                        : Global::ballColors[size_t(rnd.Range(0, 5))];
            if (Ball* ball = b->GetComponent<Ball>(); !ball || ball->type != Ball::Type::VipRandom)
                r->material()->color = c;
            rdrBall = r;
        }
        const Vec3 p = Flyer().Position();
        // The ball is placed before it is activated, so it does not appear first at its creation
        // point. Its x scale lowers the release height: 3.5 with scale 0.4 gives 3.1.
        b->SetPosition({p.x, droneY - b->LocalScale().x, p.z});
        b->SetActive(true);
    }
    poolIndex += 1;
    // The cap is below PoolSize, so a full pool keeps its last five balls unused.
    if (poolIndex >= MaxDrops) CancelInvoke("ThrowBall");
}

// poolIndex is left as it is; only StartBall rewinds it to the first ball.
void Drone::StopBall() {
    CancelInvoke("ThrowBall");
}

void Drone::EndDrone() {
    GetObject().SetActive(false);
}

const engine::FieldList* Drone::Fields() const {
    static const auto fields = engine::FieldSet<Drone>()
                                   .Enum("flyMode", &Drone::flyMode, flyModeNames)
                                   .Enum("ballType", &Drone::ballType, Ball::typeNames)
                                   .Enum("ballSize", &Drone::ballSize,
                                         {{"Normal", Drone::BallSize::Normal},
                                          {"Big", Drone::BallSize::Big},
                                          {"Random", Drone::BallSize::Random}})
                                   .Value("explode", &Drone::explode)
                                   .Value("droneY", &Drone::droneY)
                                   .Path("rndPropeller", &Drone::rndPropeller)
                                   .Path("rndBody", &Drone::rndBody)
                                   .Path("trnDrone", &Drone::trnDrone);
    return &fields;
}
