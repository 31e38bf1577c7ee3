/*
 * Runs one ball from placement to its end: it takes a shape, may sleep until the sweeper comes
 * near, and then rolls, bursts, falls into the pit or shrinks into a hole. Awake gathers the parts
 * and calls SetBall, which picks mesh and collider from the type; Start finds the sweeper and
 * prepares the shatter effect. Update does its distance checks on every tenth frame, while
 * contacts lead to Explode, ExplodeOnTray or ScaleDown. InSweeper, OutSweeper and Kick swap the
 * surface as the ball is gathered and released. The flags isSleep, isScaling and isExploded tie
 * these steps together, so a change to one usually touches several methods.
 */
#include "actors/Ball.h"

#include <algorithm>
#include <cmath>

#include "actors/BallKit.h"
#include "actors/Door.h"
#include "actors/SweeperView.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Device.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "level/Level.h"

using engine::Vec3;

// Fields() matches "ballType" against these spellings, so a name such as "IcoSpehere" has to stay
// exactly as data files write it.
const std::initializer_list<std::pair<const char*, Ball::Type>> Ball::typeNames = {
    {"None", Ball::Type::None},          {"Random", Ball::Type::Random},
    {"Sphere", Ball::Type::Sphere},      {"Cube", Ball::Type::Cube},
    {"Cylinder", Ball::Type::Cylinder},  {"Pyramid", Ball::Type::Pyramid},
    {"Capsule", Ball::Type::Capsule},    {"IcoSpehere", Ball::Type::IcoSpehere},
    {"Cone", Ball::Type::Cone},          {"Truck", Ball::Type::Truck},
    {"Duck", Ball::Type::Duck},          {"Heart", Ball::Type::Heart},
    {"Emoji", Ball::Type::Emoji},        {"Color", Ball::Type::Color},
    {"Apple", Ball::Type::Apple},        {"Pineapple", Ball::Type::Pineapple},
    {"Orange", Ball::Type::Orange},      {"Gift", Ball::Type::Gift},
    {"VipRandom", Ball::Type::VipRandom}};

namespace {

// Lowers the case first, so a system name such as "iOS" is found by the search for "ios". The
// unsigned char parameter keeps tolower defined for bytes above 127.
bool IsIos() {
    std::string os = engine::Device::OperatingSystem();
    std::transform(os.begin(), os.end(), os.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return os.find("ios") != std::string::npos;
}

// Loaded on first use and then shared by all balls that bring no shatter template of their own.
const engine::TemplatePtr& ShatterTemplate() {
    static const engine::TemplatePtr t = engine::Resources::LoadTemplate("Pickups/Shattered");
    return t;
}

// Gives null both without a game manager and without a level, so a non-null result also proves
// that gm can be used.
Level* CurrentLevel(const GameManager* gm) {
    return gm ? gm->currentLevel.Get() : nullptr;
}

engine::Color RandomBallColor(engine::Random& r) {
    return Global::ballColors[size_t(r.Range(0, int(Global::ballColors.size()) - 1))];
}

}  // namespace

// The bound strings are how methods are reached by name: OnCollisionEnter passes "ExplodeOnTray"
// to Invoke, so renaming it means changing both places.
Ball::Ball() {
    mtrPhysic = BallKit::Outside();
    mtrPhysic2 = BallKit::Inside();
    mtrPhysic3 = BallKit::InsideWide();
    Bind("ExplodeOnTray", &Ball::ExplodeOnTray);
    Bind("Kick", &Ball::Kick);
    Bind("InSweeper", &Ball::InSweeper);
    Bind("OutSweeper", &Ball::OutSweeper);
}

// After a copy the references still name the source's parts; each is swapped for its counterpart
// in the copy. A new reference to something inside the copied tree needs a line here, or the copy
// would act on the original.
void Ball::RemapRefs(const engine::CloneMap& map) {
    cllBox = map.Map(cllBox);
    cllSphere = map.Map(cllSphere);
    cllCapsule = map.Map(cllCapsule);
    cllMesh = map.Map(cllMesh);
    cllTruck = map.Map(cllTruck);
    cllGift = map.Map(cllGift);
    cllCylinder = map.Map(cllCylinder);
    cllCone = map.Map(cllCone);
    rigidbody = map.Map(rigidbody);
    renderer = map.Map(renderer);
    asBall = map.Map(asBall);
    for (auto& p : ballPool) p = map.Map(p);
    ballShattered = map.Map(ballShattered);
}

// Fills in only what is still unset, so parts and assets given beforehand win over the BallKit
// defaults. The references must be in place before SetBall at the end, which works through them.
void Ball::Awake() {
    game = GameManager::Instance;
    // Zero means that no full size has been recorded yet; Sleep tests for it.
    initScale = Vec3(0);
    // Minus one means that no VIP shape has been drawn yet, which lets SetBall draw one.
    vipType = -1;
    if (mshBall.empty()) mshBall = BallKit::Meshes();
    if (mtrBall.empty()) mtrBall = BallKit::Materials();
    if (txtEmoji.empty()) txtEmoji = BallKit::EmojiFaces();
    if (!goShattered) goShattered = ShatterTemplate();
    engine::Object& o = GetObject();
    if (!rigidbody) rigidbody = o.GetComponent<engine::Rigidbody>();
    if (!renderer) renderer = o.GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* r = renderer.Get()) r->WatchVisibility();  // read when it wakes or waits
    if (!asBall) asBall = o.GetComponent<engine::AudioSource>();
    if (!asBall) {
        asBall = o.AddComponent<engine::AudioSource>();
        asBall->SetClip("contact");
        asBall->volume = 0.5f;
    }
    // Colliders the object brings stand for the alternative of their kind.
    for (const auto& c : o.Components()) {
        // The first collider of each kind is kept unless the reference is already set. A box found
        // here becomes cllBox, never cllTruck or cllGift; SetCollider adds those two when their
        // shape is needed.
        if (auto* b = dynamic_cast<engine::BoxCollider*>(c.get()); b && !cllBox) cllBox = b;
        if (auto* s = dynamic_cast<engine::SphereCollider*>(c.get()); s && !cllSphere) cllSphere = s;
        if (auto* k = dynamic_cast<engine::CapsuleCollider*>(c.get()); k && !cllCapsule) cllCapsule = k;
        if (auto* m = dynamic_cast<engine::MeshCollider*>(c.get()); m && !cllMesh) cllMesh = m;
        if (auto* y = dynamic_cast<engine::CylinderCollider*>(c.get()); y && !cllCylinder) cllCylinder = y;
        if (auto* k = dynamic_cast<engine::ConeCollider*>(c.get()); k && !cllCone) cllCone = k;
    }
    // Discrete until kicked: a swept ball stops short of whatever it would touch within the step, so a
    // ball the scoop pushes into another would stay put while the blade moves through it.
    if (engine::Rigidbody* rb = rigidbody.Get())
        rb->SetCollisionDetection(engine::CollisionDetection::Discrete);
    SetBall(type, sleep, explode, attack, emoji);
    // Stays off until OnBecameVisible turns it on, so a ball that has not yet been seen does no
    // work in Update.
    SetEnabled(false);
}

void Ball::OnBecameVisible() {
    if (!Enabled()) SetEnabled(true);
}

// The component stays enabled here; leaving the view only prompts a check whether the body can
// leave the simulation too.
void Ball::OnBecameInvisible() {
    FollowPlay();
}

void Ball::FollowPlay() {
    // The physics step costs what can still move near the sweeper, not the whole level: a ball left
    // behind out of sight waits outside the simulation. Only once it rests, so it stays where it fell
    // on the road (never hanging in the air) should it be seen again.
    engine::Rigidbody* rb = rigidbody.Get();
    if (!rb) return;
    engine::Object& o = GetObject();
    const Vec3 at = o.Position();
    // Tested before anything else about the sweeper: a ball that has dropped out of the level is
    // switched off for good, wherever the sweeper is.
    if (at.y < FallenBelow) {
        o.SetActive(false);
        return;
    }
    if (!sweeper && game && game->sweeper) sweeper = &game->sweeper->GetObject();
    const engine::Object* s = sweeper.Get();
    const engine::MeshRenderer* r = renderer.Get();
    // All three must hold: a known sweeper, a gap along z larger than LeftBehind, and no visible
    // renderer. A ball without a renderer counts as unseen.
    const bool behind = s && at.z < s->Position().z - LeftBehind && !(r && r->IsVisible());
    if (!behind) {
        // Also brings back a ball that was taken out earlier, for instance once it is visible
        // again.
        rb->SetSimulated(true);
        return;
    }
    // Low speed alone is not enough, since a ball at the top of its flight is slow for a moment.
    // At speed 0.2 and height 3 it goes on being simulated; at height 0.5 it counts as resting.
    const bool rests = rb->IsSleeping() || (glm::length(rb->Velocity()) < 0.5f && at.y < 1.f);
    if (rb->IsSimulated() && rests) rb->SetSimulated(false);
}

// Sets the behaviour flags and rebuilds the look and collider for a type. Awake calls it with the
// ball's own fields, Explode calls it on each piece with all three flags off.
void Ball::SetBall(Type t, bool sleep_, bool explode_, bool attack_, int emoji_) {
    emoji = emoji_;
    sleep = sleep_;
    explode = explode_;
    attack = attack_;
    engine::Random& rnd = GetWorld().GetRandom();
    // Drawn once and kept, so a later call with VipRandom shows the same shape again.
    if (t == Type::VipRandom && vipType == -1) vipType = rnd.Range(0, BallKit::VipCount - 1);
    // On level skin 6 the requested type gives way to Gift until the game has marked its gift ball
    // as shown.
    type = (game && game->levelSkin == 6 && !game->showedGiftBall) ? Type::Gift : t;
    if (t != Type::None) {
        // The mesh comes first because SetMesh replaces Random with a concrete type, and
        // SetCollider switches on that result.
        SetMesh();
        SetCollider();
    }
    // Sleep wins over attack: a ball with both flags set waits here and is launched later by
    // WakeUp.
    if (sleep)
        Sleep();
    else if (attack)
        Attack();
    // The ten pieces are made ahead and kept inactive, so the burst itself only has to switch them
    // on. The test for an empty pool stops a repeated call from making ten more.
    if (explode && ballPool.empty() && game && game->preBall) {
        engine::Object* parent = GetObject().Parent();
        for (int i = 0; i < 10; ++i) {
            engine::Object* piece =
                game->preBall->Instantiate(GetWorld(), parent, Vec3(0), engine::Quat(1, 0, 0, 0));
            if (!piece) break;
            piece->name = Name() + "_Clone_" + std::to_string(i);
            if (game->isRewardedLevel)
                if (auto* r = piece->GetComponent<engine::MeshRenderer>(); r && renderer)
                    r->sharedMaterial = renderer->sharedMaterial;
            piece->SetActive(false);
            ballPool.push_back(piece);
        }
    }
}

void Ball::SetMesh() {
    engine::Random& rnd = GetWorld().GetRandom();
    // Written back to the field, so the collider and a later burst use the shape that was drawn.
    if (type == Type::Random) type = Type(rnd.Range(0, 6));
    engine::MeshRenderer* r = renderer.Get();
    if (!r) return;
    if (type == Type::VipRandom) {
        // The clamp keeps the index inside both VIP tables: an undrawn vipType of -1 would give
        // entry 0.
        const int v = std::clamp(vipType, 0, BallKit::VipCount - 1);
        r->mesh = BallKit::VipMeshes()[size_t(v)];
        r->sharedMaterial = BallKit::VipMaterials()[size_t(v)];
        GetObject().SetLocalRotation(GetObject().LocalRotation() * engine::EulerToQuat({0, 180, 0}));
        return;
    }
    const int t = int(type);
    // Types without an entry in mshBall, such as a negative value, leave the renderer as it is.
    if (t < 0 || size_t(t) >= mshBall.size()) return;
    r->mesh = mshBall[size_t(t)];
    // A missing or null entry keeps the current material instead of clearing it.
    auto material = [&](size_t i) {
        if (i < mtrBall.size() && mtrBall[i]) r->sharedMaterial = mtrBall[i];
    };
    switch (type) {
        case Type::Truck:
            material(1);
            break;
        case Type::Duck:
            material(2);
            break;
        case Type::Heart:
            if (engine::MaterialPtr m = r->material()) m->color = RandomBallColor(rnd);
            break;
        case Type::Emoji:
            material(0);
            // Faces are numbered from 1, so emoji 3 takes txtEmoji[2]. Zero or a number past the
            // end keeps the material's own texture.
            if (emoji >= 1 && size_t(emoji) <= txtEmoji.size())
                if (engine::MaterialPtr m = r->material()) m->mainTexture = txtEmoji[size_t(emoji - 1)];
            GetObject().SetLocalEuler({-4, 86, 40});
            break;
        case Type::Color:
            material(3);
            break;
        case Type::Gift:
            material(5);
            break;
        default:
            break;
    }
}

// Switches off all the alternatives, then enables the one that fits the type. Colliders are added
// when first needed and kept in their references, so changing shape back and forth reuses them.
void Ball::SetCollider() {
    engine::Object& o = GetObject();
    for (engine::Collider* c : std::initializer_list<engine::Collider*>{
             cllBox.Get(), cllSphere.Get(), cllCapsule.Get(), cllMesh.Get(), cllTruck.Get(), cllGift.Get(),
             cllCylinder.Get(), cllCone.Get()})
        if (c) c->SetEnabled(false);
    // Taking the reference by address of the field lets a new box be remembered for the next call.
    // The size applies only when the box is created; an existing one keeps its own.
    auto box = [&](engine::Ref<engine::BoxCollider>& ref, Vec3 size) {
        if (!ref) ref = o.AddComponent<engine::BoxCollider>(size);
        ref->SetEnabled(true);
    };
    // Radius and height are set on every call because one collider serves several types: Capsule
    // uses 0.5 and 2, Heart and VipRandom use 0.45 and 1.
    auto capsule = [&](float radius, float height) {
        if (!cllCapsule) cllCapsule = o.AddComponent<engine::CapsuleCollider>(radius, height);
        cllCapsule->SetRadius(radius);
        cllCapsule->SetHeight(height);
        cllCapsule->SetEnabled(true);
        o.SetLocalScale(o.LocalScale() - Vec3(0, 0.03f, 0));
    };
    auto mesh = [&] {
        if (!cllMesh) cllMesh = o.AddComponent<engine::MeshCollider>();
        // The collider takes the same mesh that SetMesh puts on the renderer, so what is seen and
        // what is hit agree.
        cllMesh->SetSharedMesh(mshBall[size_t(type)]);
        cllMesh->SetEnabled(true);
    };
    switch (type) {
        case Type::Sphere:
        case Type::IcoSpehere:
        case Type::Duck:
        case Type::Emoji:
        case Type::Color:
            if (!cllSphere) cllSphere = o.AddComponent<engine::SphereCollider>(0.5f);
            cllSphere->SetEnabled(true);
            break;
        case Type::Cube:
            box(cllBox, Vec3(1));
            break;
        case Type::Cylinder:  // the shape of its mesh: radius 0.5, height 2
            if (!cllCylinder) cllCylinder = o.AddComponent<engine::CylinderCollider>(0.5f, 2.f);
            cllCylinder->SetEnabled(true);
            o.SetLocalScale(o.LocalScale() - Vec3(0, 0.07f, 0));
            break;
        case Type::Cone:  // radius 0.5, height 1
            if (!cllCone) cllCone = o.AddComponent<engine::ConeCollider>(0.5f, 1.f);
            cllCone->SetEnabled(true);
            break;
        case Type::Pyramid:
            mesh();
            break;
        case Type::Capsule:
            capsule(0.5f, 2.f);
            break;
        case Type::Heart:
        case Type::VipRandom:
            capsule(0.45f, 1.f);
            break;
        case Type::Truck:
            box(cllTruck, Vec3(0.8f, 0.8f, 1.4f));
            break;
        case Type::Gift:
            box(cllGift, Vec3(BallKit::GiftSide));
            // An absolute scale, unlike the trims for cylinder and capsule: whatever size the
            // object had before is replaced.
            o.SetLocalScale(Vec3(0.2f, 0.18f, 0.2f));
            break;
        default:
            break;
    }
    // The fruit shapes stay solid through a round collider of their own.
    const bool fruit = type == Type::Apple || type == Type::Pineapple || type == Type::Orange;
    // Looks for a sphere other than cllSphere, which was switched off above and belongs to the
    // round types. If there is none, a fruit gets one; any other type has it disabled, so it does
    // not linger after a change of shape.
    engine::SphereCollider* solid = nullptr;
    for (auto* s : o.GetComponents<engine::SphereCollider>())
        if (s != cllSphere.Get()) solid = s;
    if (fruit && !solid) solid = o.AddComponent<engine::SphereCollider>(0.5f);
    if (solid) solid->SetEnabled(fruit);
}

// Remembers the sweeper's model so Update can notice a change, and creates the shatter effect
// hidden, ready for ExplodeOnTray to place.
void Ball::Start() {
    isSleep = isExploded = isPlayedSweeperSound = isScaling = false;
    if (game && game->sweeper) {
        sweeperId = sweeper_view::Model(game);
        sweeper = &game->sweeper->GetObject();
    }
    if (sleep) Sleep();
    if (attack && !sleep) Attack();
    if (goShattered)
        if (engine::Object* s = goShattered->Instantiate(GetWorld(), GetObject().Parent(), Vec3(0),
                                                         engine::Quat(1, 0, 0, 0))) {
            s->SetActive(false);
            ballShattered = s;
        }
}

// Without gravity or speed the ball hangs where it was placed until WakeUp gives it gravity again.
void Ball::Sleep() {
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->SetUseGravity(false);
        rb->SetVelocity(Vec3(0));
    }
    isSleep = true;
    // Both SetBall and Start can call Sleep. The zero test lets only the first call record the
    // size; a second would otherwise store the shrunken zero as the size to grow back to.
    if (scale && initScale == Vec3(0)) {
        initScale = GetObject().LocalScale();
        GetObject().SetLocalScale(Vec3(0));
    }
}

// Pushes toward negative z, opposite to the direction in which Kick sends a ball.
void Ball::Attack() {
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->AddForce({0, 0, -7}, engine::ForceMode::Impulse);
        rb->SetUseGravity(true);
    }
}

// Clears isSleep first, so the distance check in Update does not wake the ball again. An attacking
// ball gets only its launch; others get a slight push down and a spin so they start to tumble.
void Ball::WakeUp() {
    isSleep = false;
    if (scale) isScaling = true;
    if (attack) {
        Attack();
        return;
    }
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->AddForce({0, -0.3f, 0}, engine::ForceMode::Impulse);
        rb->AddTorque({0.5f, 0.5f, 0.5f}, engine::ForceMode::Impulse);
        rb->SetUseGravity(true);
    }
}

// Starts from the ball's own distance if it is positive, else from the global one; challenge rules
// then replace either.
float Ball::WakeUpThreshold() const {
    float threshold = wakeUpDist > 0 ? wakeUpDist : Global::BallWakeUp;
    const Level* level = CurrentLevel(game);
    if (level && level->type == Level::Type::Challenge) {
        // The day of a daily challenge counts only while one runs: the game manager keeps the last
        // day after it, and a challenge of the level order must not take that day's rule.
        const int day = game->isChallenging ? game->challengeId : -1;
        if (day == 2 || level->id == 3) threshold = Global::RainyWakeUp;
        // Checked last, so it wins when both rules match: day 2 on a level with id 5 ends with
        // HiddenWakeUp.
        if (day == 4 || level->id == 5) threshold = Global::HiddenWakeUp;
    }
    return threshold;
}

void Ball::Update() {
    engine::Object& o = GetObject();
    const engine::MeshRenderer* r = renderer.Get();
    // Runs on frames 5, 15, 25 and so on, while the wake check below uses 0, 10, 20, so the two
    // never fall on the same frame.
    if (GetTime().frameCount % 10 == 5) {
        FollowPlay();
        // FollowPlay may just have switched off a fallen ball, and nothing below should touch it
        // then.
        if (!o.ActiveInHierarchy()) return;
    }
    if (GetTime().frameCount % 10 == 0 && r && r->IsVisible() && sleep && isSleep) {
        // A changed model, or a sweeper reference that no longer resolves, means the distance must
        // be measured from the game's present sweeper.
        if (game && game->sweeper && (sweeper_view::Model(game) != sweeperId || !sweeper)) {
            sweeperId = sweeper_view::Model(game);
            sweeper = &game->sweeper->GetObject();
        }
        if (const engine::Object* s = sweeper.Get())
            if (glm::distance(s->Position(), o.Position()) < WakeUpThreshold()) WakeUp();
    }
    if (isScaling) {
        const float x = o.LocalScale().x;
        // Each frame covers a share of the gap that is left. At 60 frames a second the share is
        // 8/60, so a ball growing from 0 to 0.3 reaches 0.04 after one frame. Such steps shrink
        // and might never meet the target, hence the snap below, which lets the equality test end
        // the growth.
        float s = engine::Lerp(x, initScale.x, 8 * GetTime().deltaTime);
        if (std::abs(s - initScale.x) < 1e-4f) s = initScale.x;  // the last step lands exactly
        o.SetLocalScale(Vec3(s));
        if (s == initScale.x) isScaling = false;
    }
}

engine::Routine Ball::ScaleDown() {
    engine::Object& o = GetObject();
    while (true) {
        o.SetLocalScale(engine::Lerp(o.LocalScale(), Vec3(0), 4 * GetTime().deltaTime));
        co_await engine::WaitEndOfFrame();
        // The scale approaches zero in ever smaller steps, so the loop ends at a small cutoff
        // rather than at zero itself.
        if (o.LocalScale().x <= 0.001f) {
            o.SetActive(false);
            SetEnabled(false);
            co_return;
        }
    }
}

void Ball::OnTriggerEnter(const engine::Contact& c) {
    // While isScaling is set, another hole contact starts no second routine; a ball still growing
    // after WakeUp ignores the hole as well.
    if (c.otherTag == "Hole" && !isScaling) {
        isScaling = true;
        StartRoutine(ScaleDown());
    } else if (c.otherTag == "Enemy") {
        ExplodeOnTray();
    }
}

void Ball::OnCollisionEnter(const engine::Contact& c) {
    if (explode && !isExploded) {
        // An attacking ball bursts only against the sweeper, any other explosive one also on the
        // road.
        const bool bursts =
            attack ? c.otherTag == "Sweeper" : (c.otherTag == "Road" || c.otherTag == "Sweeper");
        // Until it bursts, an explosive ball ignores all other contacts, including the pit and
        // sound checks below.
        if (!bursts) return;
        // Set before the burst, so a further contact cannot set it off twice.
        isExploded = true;
        Explode();
    }
    if (IsPit(c)) {
        Invoke("ExplodeOnTray", 0.5);
        PlaySound(false);
    }
    // A prefix test: any name that begins with "Sweeper" counts. The flag limits this sound to the
    // first such contact.
    if (c.otherName.rfind("Sweeper", 0) == 0 && !isPlayedSweeperSound) {
        isPlayedSweeperSound = true;
        PlaySound(false);
    }
}

// Hides the ball and throws the pooled pieces up in its place. With an empty pool only the sound
// and the hiding remain.
void Ball::Explode() {
    PlaySound(true);
    engine::Object& o = GetObject();
    o.SetActive(false);
    const int t = int(type);
    // A type outside the table, such as a negative one, uses the factor at index 1.
    const Vec3 f = Global::ballScaleFact[size_t(t >= 0 && t < int(Global::ballScaleFact.size()) ? t : 1)];
    // A three by three grid with a spacing of 0.3 around the ball, given as x and z; the tenth
    // entry repeats the centre.
    static const float offsets[10][2] = {{-0.3f, 0},    {0, 0},        {0.3f, 0}, {-0.3f, -0.3f}, {0, -0.3f},
                                         {0.3f, -0.3f}, {-0.3f, 0.3f}, {0, 0.3f}, {0.3f, 0.3f},   {0, 0}};
    const Vec3 at = o.Position();
    engine::Random& rnd = GetWorld().GetRandom();
    const int skin = game ? game->ballSkin : 0;
    for (size_t i = 0; i < ballPool.size() && i < 10; ++i) {
        engine::Object* piece = ballPool[i].Get();
        if (!piece) continue;
        // Named now, after the level has given this ball its own name, so pieces of different balls
        // are counted apart.
        piece->name = o.name + "_Clone_" + std::to_string(i);
        piece->SetActive(true);
        piece->SetPosition({at.x + offsets[i][0], 0.1f, at.z + offsets[i][1]});
        Ball* b = piece->GetComponent<Ball>();
        auto* pr = piece->GetComponent<engine::MeshRenderer>();
        if (b) {
            // Scaled before SetBall, because SetCollider trims the height from the scale it finds,
            // or for a Gift replaces the scale altogether.
            const Vec3 base = piece->LocalScale();
            piece->SetLocalScale(base * f);
            if (type == Type::Color) {
                b->SetBall(Type::Sphere, false, false, false, 1);
                if (pr) pr->material()->color = RandomBallColor(rnd);
            } else {
                // Handed over before SetBall, which would otherwise draw a separate VIP shape for
                // each piece still at -1.
                if (type == Type::VipRandom) b->vipType = vipType;
                if (type == Type::Truck || type == Type::Duck)
                    piece->SetLocalRotation(piece->LocalRotation() * engine::EulerToQuat({0, 180, 0}));
                b->SetBall(type, false, false, false, 1);
                if (pr && type != Type::VipRandom)
                    pr->material()->color = skin != 0 && skin > 0 && skin < int(Global::ballSkinColors.size())
                                                ? Global::ballSkinColors[size_t(skin)]
                                                : RandomBallColor(rnd);
            }
        }
        if (auto* rb = piece->GetComponent<engine::Rigidbody>())
            rb->SetVelocity({rnd.Range(-0.1f, 0.1f), rnd.Range(3.5f, 8.5f), rnd.Range(-0.1f, 0.1f)});
        // SetBall builds no mesh for None, so the pieces borrow the look of the ball they came
        // from.
        if (type == Type::None && pr && renderer) {
            pr->sharedMaterial = renderer->sharedMaterial;
            pr->mesh = renderer->mesh;
        }
    }
}

// Accepts the object named "Door" or a direct child of one. If a Door component is found, the
// contact point decides; without one, any touch counts as the pit.
bool Ball::IsPit(const engine::Contact& c) {
    const engine::Object* o = c.other.Get();
    if (c.otherName != "Door" && !(o && o->Parent() && o->Parent()->name == "Door")) return false;
    // Where the gate counts it: a ball that touches the gate from the road stays in play.
    const engine::Object* gate = c.otherName == "Door" ? o : o->Parent();
    const Door* door = gate ? gate->GetComponent<Door>() : nullptr;
    return !door || door->InPit(c.point);
}

// Reads the position first, then hides the object, shows the effect there if one is given, and
// pushes nearby bodies away.
void Ball::Shatter(engine::Object& o, engine::Object* effect) {
    const Vec3 at = o.Position();
    o.SetActive(false);
    if (effect) {
        effect->SetPosition(at);
        effect->SetActive(true);
    }
    auto& physics = o.GetWorld().Sys<engine::PhysicsWorld>();
    for (engine::Collider* c : physics.OverlapSphere(at, 0.2f, engine::kAllLayers, false))
        if (engine::Rigidbody* rb = c->AttachedRigidbody()) rb->AddExplosionForce(6, at, 0.2f, 3);
}

void Ball::ExplodeOnTray() {
    Shatter(GetObject(), ballShattered.Get());
}

void Ball::PlaySound(bool isImpact) {
    engine::AudioSource* a = asBall.Get();
    // While the clip is still playing the call ends here, so rapid contacts repeat neither sound
    // nor vibration.
    if (!a || a->IsPlaying()) return;
    a->Play();
    if (!game || !game->haptic) return;
    const bool ios = IsIos();
    // An impact vibrates on every platform, heavier on iOS; a plain touch vibrates on iOS only.
    if (isImpact)
        engine::Haptics::Play(ios ? engine::Haptics::Kind::HeavyImpact : engine::Haptics::Kind::LightImpact);
    else if (ios)
        engine::Haptics::Play(engine::Haptics::Kind::Selection);
}

// Restores the outside surface, then sends the ball along positive z. Sweeper model 0 adds a
// random sideways speed, higher models shoot straight. A Gift gets 10 more: a draw of 18 leaves at
// 28.
void Ball::Kick() {
    OutSweeper();
    engine::Random& rnd = GetWorld().GetRandom();
    const bool strong = game && game->remote && game->remote->kickBalls;
    const int id = sweeper_view::Model(game);
    float vx = 0, vz;
    if (id >= 1) {
        vz = float(strong ? rnd.Range(40, 42) : rnd.Range(18, 19));
    } else {
        vx = float(rnd.Range(-8, 7));
        vz = float(strong ? rnd.Range(38, 40) : rnd.Range(14, 16));
    }
    if (type == Type::Gift) vz += 10;
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        // Kicked at up to 52 a second: swept, so it cannot pass through the pit's walls in one step.
        rb->SetCollisionDetection(engine::CollisionDetection::ContinuousDynamic);
        rb->SetVelocity({vx, 0, vz});
    }
}

void Ball::SetSurface(const engine::PhysicMaterial& m) {
    // The gift's own box keeps its material, and triggers are passed over.
    for (engine::Collider* c : GetObject().GetComponents<engine::Collider>())
        if (c != cllGift.Get() && !c->IsTrigger()) c->SetMaterial(m);
}

void Ball::InSweeper() {
    const Level* level = CurrentLevel(game);
    if (level && level->type == Level::Type::Wide) {
        SetSurface(mtrPhysic3);
        GetObject().layer = WideLayer;
    } else {
        SetSurface(mtrPhysic2);
        // A challenge's single gate asks for more than a heaped load could hold (up to 300): its
        // scoop gathers a crowd as the wide one does.
        if (level && level->type == Level::Type::Challenge) GetObject().layer = WideLayer;
    }
    magnetizable = false;
    // Energy is given once per ball: the flag stays set when the ball leaves the scoop and is
    // gathered again.
    if (!isGaveEnergy && game && game->remote &&
        (game->remote->rampEndingWithPower || game->remote->happyEnding)) {
        isGaveEnergy = true;
        game->energyCount += 1;
    }
}

void Ball::OutSweeper() {
    SetSurface(mtrPhysic);
}

// These names are the keys read from data. The values only land in the fields; Awake passes them
// to SetBall, which makes them take effect.
const engine::FieldList* Ball::Fields() const {
    static const auto fields = engine::FieldSet<Ball>()
                                   .Enum("ballType", &Ball::type, typeNames)
                                   .Value("emoji", &Ball::emoji)
                                   .Value("sleep", &Ball::sleep)
                                   .Value("scale", &Ball::scale)
                                   .Value("explode", &Ball::explode)
                                   .Value("attack", &Ball::attack)
                                   .Value("magnetizable", &Ball::magnetizable)
                                   .Value("wakeUpDist", &Ball::wakeUpDist);
    return &fields;
}
