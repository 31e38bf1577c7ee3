// Ramp ending: set-up, the climb, the throw, the landing and the slide to the level's end.
#include "endings/RampEnding.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/RemoteValues.h"
#include "endings/RampClaim.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "level/Level.h"
#include "localisation/Language.h"
#include "screens/UIGame.h"

using engine::Object;
using engine::Vec3;

namespace {

// The runway lies beyond the level's normal end: the level grows by this much.
constexpr float kRunwayLength = 112.f;
// How far from a marker's centre a stray sweeper may be and still claim it.
constexpr float kClaimReach = 3.f;
// Seconds at the top of the climb after which the sweeper is thrown even without the "RampEnd" marker.
constexpr float kTopWait = 0.5f;

void Show(Object* o, bool on) {
    if (o) o->SetActive(on);
}

UIGame* Hud(GameManager* gm) {
    return gm ? gm->uiGame.Get() : nullptr;
}

}  // namespace

RampEnding::RampEnding() {
    // The names must match the strings passed to Invoke, InvokeRepeating and CancelInvoke, which
    // find the methods by name.
    Bind("AnimateClaim", &RampEnding::AnimateClaim);
    Bind("AnimateLabel", &RampEnding::AnimateLabel);
    Bind("AnimateSweeper", &RampEnding::AnimateSweeper);
    Bind("ReducePower", &RampEnding::ReducePower);
    Bind("EndSlide", &RampEnding::EndSlide);
}

void RampEnding::RemapRefs(const engine::CloneMap& map) {
    // Points a cloned ending at the barriers of its own copy.
    for (auto& b : barriers) b = map.Map(b);
}

void RampEnding::Awake() {
    if (engine::TextLabel3D* l = label.Get()) {
        l->GetObject().SetLocalScale(Vec3(0));
        l->GetObject().SetActive(false);
    }
    lastClaim = {};
    cameraMove = CameraMove::NONE;
    dstTravelled = 0;
    isClimbing = isLanded = isEnded = isThrown = false;
    // With no sweeper held, FixedUpdate does not move the camera and OnDestroy has nothing to hand
    // back until Play has run.
    sweeper = {};
}

void RampEnding::Start() {
    game = GameManager::Instance;
    if (game) camera = game->camera;
    speedFactor = 1;
    power = 0;
    if (engine::TextLabel3D* w = lblWarning.Get())
        if (Language* lang = game ? game->lang.Get() : nullptr) {
            // A language without a font of its own keeps the one the label already has.
            if (!lang->font.empty()) w->style.font = lang->font;
            w->text = lang->GetGreeting();
        }
    if (Object* w = lyrWarning.Get()) w->SetLocalScale(Vec3(0));
    if (Level* l = level.Get())
        if (engine::MeshRenderer* sea = l->rndOcean.Get()) {
            if (engine::MeshRenderer* own = mrOcean.Get()) own->sharedMaterial = sea->sharedMaterial;
            // AnimateSweeper reads the lengthened zScale as the end of its slide, so this must
            // happen before the sweeper reaches that stage.
            l->zScale += kRunwayLength;
        }
    MakeClaims();
}

void RampEnding::MakeClaims() {
    Object* parent = lyrClaimItems.Get();
    if (!parent || !preClaimItem) {
        engine::LogWarn("RampEnding: no runway or marker template; the ending claims nothing");
        return;
    }
    claims.clear();
    // A huge start value lets the first marker's height win the minimum below.
    runwayBottom_ = 1e9f;
    for (int i = 0; i < kClaimCount; ++i) {
        Object* o = preClaimItem->Instantiate(GetWorld(), parent);
        if (!o) break;
        o->SetActive(true);
        o->SetLocalPosition({0, 0, kClaimSpacing * float(i)});
        o->SetLocalRotation(engine::Quat(1, 0, 0, 0));
        // Measured in world space, because EndStrayFlight compares it with the sweeper's world
        // height to tell a fall from a flight.
        runwayBottom_ = std::min(runwayBottom_, o->Position().y);
        RampClaim* c = o->GetComponent<RampClaim>();
        // An instance without the component stays visible but cannot be claimed and is left out of
        // the nearest-marker search.
        if (!c) continue;
        c->rampEnding = this;
        c->Build(claimDiamonds[size_t(i)]);
        claims.push_back(c);
    }
}

bool RampEnding::IsTapVariant() const {
    return game && game->remote && game->remote->rampEndingWithTap;
}

Vec3 RampEnding::ThrowImpulse() const {
    const float p = std::clamp(power, 0.f, 100.f);
    // Power 50 gives 1850 forward in the tap variant and 2150 in the other. With the mass of 50
    // set in Throw, that is 37 or 43 units per second forward and 18 upward. Even power 0 gives a
    // forward push of 800 or 1150.
    return IsTapVariant() ? Vec3(0, 900, 21 * p + 800) : Vec3(0, 900, 20 * p + 1150);
}

void RampEnding::Play(Sweeper* s) {
    // A second call during the climb or the flight would restart the ending halfway, so it is
    // ignored.
    if (!s || isClimbing || isThrown || isEnded) return;
    if (!game) game = GameManager::Instance;
    sweeper = s;
    if (game) game->isPlayable = false;
    s->isPlayable = false;
    s->Stop();
    if (engine::Rigidbody* rb = s->rb.Get())
        rb->SetConstraints(engine::FreezePositionX | engine::FreezeRotation);
    if (Object* cam = camera.Get()) cam->SetEuler({game ? game->cameraAngle : 25.f, 0, 0});
    for (auto& c : s->colliders)
        if (engine::Collider* col = c.Get()) col->SetEnabled(false);
    Show(s->goCollider.Get(), true);
    if (game) Show(game->trnCatcher.Get(), false);
    if (engine::Animator* a = s->anim.Get()) a->SetEnabled(false);
    UIGame* hud = Hud(game);
    if (!IsTapVariant()) {
        // A level without balls gives no energy: power 0 rather than a division by zero.
        const float max = game ? game->energyMax : 0.f;
        const float count = game ? game->energyCount : 0.f;
        // Power is the share of the full energy in percent: 50 of 200 gives 25. The starting count
        // is kept separately because Climb scales it down to drain the game's energy.
        power = max > 0 ? 100.f / max * count : 0.f;
        energyCount = count;
        if (hud) hud->AnimateEnergy();
        Show(s->rampEffect.Get(), true);
        cameraMove = CameraMove::EASE;
    } else {
        if (game) {
            // In the tap variant the energy display shows power instead, so its range becomes 0 to
            // 100 whatever the level collected.
            game->energyMax = 100;
            game->energyCount = 0;
        }
        cameraMove = CameraMove::NORMAL;
        // The direct call brings the energy count and the ramp effect in line with the power at
        // once; the repeats then take 3 every 0.1 seconds, or 30 per second.
        ReducePower();
        InvokeRepeating("ReducePower", 0.1, 0.1);
        if (hud) {
            Show(hud->lyrEnergy.Get(), true);
            hud->AnimateEnergy();
            if (Object* hint = hud->lyrTapHand.Get()) {
                hint->SetActive(true);
                if (!hint->Children().empty()) {
                    Object* hand = hint->Children().front();
                    engine::Tweens::Of(GetWorld())
                        .Scale(hand, 1.f, 0.3f)
                        .SetLoops(-1, engine::LoopType::Yoyo);
                }
            }
        }
    }
    // Collected energy above energyMax would otherwise give more than 100.
    power = std::clamp(power, 0.f, 100.f);
    if (s->animal.Get())
        if (engine::Animator* a = s->animAnimal.Get()) a->speed = (power / 100.f + 1.f) * 3.f;
    // Starts from the pointer's present state, so a finger still down from steering counts as a
    // tap when it lifts, while an old state cannot fake a release.
    held_ = game && GetWorld().GetInput().PointerHeld();
    atTop_ = 0;
    isClimbing = true;
}

// Moves the ending through climb, flight and landing. The climb comes first because it may throw
// the sweeper in this same step. The landing check comes before the stray check, so a touched
// marker takes precedence over the fallback.
void RampEnding::FixedUpdate() {
    if (isEnded) return;
    const float dt = GetTime().deltaTime;
    if (isClimbing) Climb(dt);
    if (sweeper.Get()) MoveCamera(dt);
    // The first marker touched starts the landing once. The claim is read 0.7 seconds later, so
    // markers the sweeper still enters in that time replace the first one as the prize.
    if (lastClaim.Get() && !isLanded) {
        isLanded = true;
        Invoke("AnimateClaim", 0.7);
    }
    if (isThrown && !isLanded) EndStrayFlight(dt);
}

void RampEnding::Climb(float dt) {
    Sweeper* s = sweeper.Get();
    if (!s) return;
    if (IsTapVariant()) HandleMouse();
    const float length = float(pathCreator.Length());
    dstTravelled += dt * ClimbSpeed();
    // The distance is held at the path's end, and atTop_ measures how long the sweeper has waited
    // there.
    if (dstTravelled >= length) {
        dstTravelled = length;
        atTop_ += dt;
    }
    const engine::PathSample at = pathCreator.Evaluate(dstTravelled);
    const Object& self = GetObject();
    // The path is stored in the ending's local space, so position and rotation are both converted
    // to world space before they reach the body.
    const Vec3 pos = self.TransformPoint(at.position);
    const engine::Quat rot = self.Rotation() * at.rotation;
    if (engine::Rigidbody* rb = s->rb.Get()) {
        rb->MovePosition(pos);
        rb->MoveRotation(rot);
    } else {
        s->GetObject().SetPosition(pos);
        s->GetObject().SetRotation(rot);
    }
    if (!IsTapVariant() && game && length > 0)
        game->energyCount = energyCount * (1.f - dstTravelled / length);
    if (s->animal.Get())
        if (engine::Animator* a = s->animAnimal.Get()) a->speed = (power / 100.f + 1.f) * 3.f;
    // The "RampEnd" marker throws at the top; a sweeper that stands there without it is thrown anyway.
    if (atTop_ > kTopWait) Throw(s);
}

void RampEnding::MoveCamera(float dt) {
    Object* cam = camera.Get();
    Sweeper* s = sweeper.Get();
    if (!cam || !s || cameraMove == CameraMove::NONE) return;
    const Vec3 p = s->GetObject().Position();
    // The sweeper's x is left out, so sideways movement does not swing the camera.
    const Vec3 target = Vec3(0, p.y, p.z) + (game ? game->cameraDist : Vec3(0, 6.1f, -6.46f));
    if (cameraMove == CameraMove::NORMAL) {
        cam->SetPosition(target);
    } else {
        // Covers a share of the remaining gap that grows with time. With steps of 0.02 seconds the
        // share is 0.02 at first and about 0.14 after one second, when speedFactor is near 7. The
        // cap at 1 prevents overshooting.
        const float t = std::clamp(dt * speedFactor, 0.f, 1.f);
        cam->SetPosition(cam->Position() + (target - cam->Position()) * t);
        speedFactor += dt * 6.f;
    }
}

void RampEnding::HandleMouse() {
    const bool held = GetWorld().GetInput().PointerHeld();
    // A tap counts when the pointer is lifted, so holding it down adds nothing.
    const bool released = held_ && !held;
    held_ = held;
    if (!released) return;
    // With 14 gained per tap and 30 lost per second, the player needs a little over two taps a
    // second to raise the power.
    power = std::min(power + 14.f, 100.f);
    if (game) game->energyCount = power;
    Sweeper* s = sweeper.Get();
    if (power > 70 && s) Show(s->rampEffect.Get(), true);
    // Once the power passes 30 the player has understood the tapping, so the hint goes away.
    if (power > 30)
        if (UIGame* hud = Hud(game))
            if (Object* hint = hud->lyrTapHand.Get(); hint && hint->ActiveSelf()) hint->SetActive(false);
}

void RampEnding::ReducePower() {
    power = std::max(power - 3.f, 0.f);
    if (game) game->energyCount = power;
    // The effect goes off below 70 and comes on above 70 in HandleMouse; at exactly 70 neither
    // changes it.
    if (power < 70)
        if (Sweeper* s = sweeper.Get()) Show(s->rampEffect.Get(), false);
}

void RampEnding::Throw(Sweeper* s) {
    // Both the ramp's end marker and the wait at the top can ask for the throw; the flag lets the
    // first one through and drops the other.
    if (!isClimbing || !s) return;
    // Stops the loss, so the power reached at this moment is the one the impulse uses.
    CancelInvoke("ReducePower");
    isClimbing = false;
    isThrown = true;
    flight_ = 0;
    Show(s->rampEffect.Get(), false);
    if (UIGame* hud = Hud(game)) {
        hud->CloseEnergy();
        Show(hud->lyrTapHand.Get(), false);
    }
    if (engine::Rigidbody* rb = s->rb.Get()) {
        rb->SetCollisionDetection(engine::CollisionDetection::ContinuousSpeculative);
        // Rotation is released for the flight, while x stays locked so the sweeper cannot drift
        // sideways off the runway.
        rb->SetConstraints(engine::FreezePositionX);
        // The body has to be dynamic, at rest and at its flight mass before the impulse below,
        // because the launch speed is the impulse divided by that mass.
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        rb->SetVelocity(Vec3(0));
        rb->SetDrag(0.6f);
        rb->SetMass(50);
    }
    // Strong throws, above 80, flash the warning: it grows for 0.7 seconds and shrinks away in
    // 0.4.
    if (power > 80)
        if (Object* w = lyrWarning.Get()) {
            engine::Tweens& tw = engine::Tweens::Of(GetWorld());
            engine::TweenRef seq = tw.Sequence(w);
            seq.Append(tw.Scale(w, 1.f, 0.7f));
            seq.Append(tw.Scale(w, 0.f, 0.4f));
        }
    power = std::clamp(power, 0.f, 100.f);
    if (engine::Rigidbody* rb = s->rb.Get()) rb->AddForce(ThrowImpulse(), engine::ForceMode::Impulse);
    if (s->animal.Get())
        if (engine::Animator* a = s->animAnimal.Get()) a->SetTrigger("Idle");
}

RampClaim* RampEnding::NearestClaim(const Vec3& p, float reach) const {
    RampClaim* best = nullptr;
    // Starting from the reach rules out markers farther away, so the result is null when none is
    // close enough.
    float bestD = reach;
    for (const auto& c : claims)
        if (RampClaim* claim = c.Get()) {
            const Vec3 q = claim->GetObject().Position();
            // Distance is taken in height and length only; x does not count. Of two markers
            // equally near, the later one in the list wins.
            const float d = std::hypot(q.y - p.y, q.z - p.z);
            if (d <= bestD) bestD = d, best = claim;
        }
    return best;
}

void RampEnding::EndStrayFlight(float dt) {
    Sweeper* s = sweeper.Get();
    if (!s) return;
    flight_ += dt;
    const Vec3 p = s->GetObject().Position();
    // Without markers the runway's height is unknown, and its huge start value would make any
    // position look like a fall, so then the time limit alone ends the flight.
    const bool fell = !claims.empty() && p.y < runwayBottom_ - 3.f;
    if (!fell && flight_ < flightLimit) return;
    // Nothing touched: the nearest marker within reach is the prize, or none (value 0).
    isLanded = true;
    lastClaim = NearestClaim(p, kClaimReach);
    // Called directly, without the 0.7 second delay of a touched marker, since the flight is
    // already over.
    AnimateClaim();
}

void RampEnding::AnimateClaim() {
    Sweeper* s = sweeper.Get();
    const RampClaim* claim = lastClaim.Get();
    // No claim pays 0, and the rest of the sequence still runs so that the level gets completed.
    claimedValue = claim ? claim->value : 0;
    const Vec3 at = s ? s->GetObject().Position() : GetObject().Position();
    if (UIGame* hud = Hud(game))
        hud->AnimateEndingDiamonds(at, claimedValue);
    else if (game)
        game->SetScore(claimedValue);  // no HUD to fly the diamonds: the prize is paid all the same
    engine::Tweens& tw = engine::Tweens::Of(GetWorld());
    if (Object* fx = lyrEffect.Get()) {
        fx->SetPosition(at);
        fx->SetActive(true);
        for (engine::ParticleSystem* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) ps->Play();
    }
    if (Object* group = items.Get())
        for (Object* child : group->Children()) tw.Scale(child, 0.f, 0.3f).SetDelay(0.8f);
    if (engine::TextLabel3D* l = label.Get()) {
        // The label stands over the marker won (over the sweeper when none was).
        const Vec3 over = claim ? claim->GetObject().Position() : at;
        l->GetObject().SetPosition({over.x, over.y + 3.f, over.z});
    }
    if (engine::ParticleSystem* ps = labelConfetti.Get()) {
        ps->GetObject().SetActive(true);
        ps->Play();
    }
    // The eased follow ends here; from now on the camera keeps its exact offset from the sweeper.
    cameraMove = CameraMove::NORMAL;
    // The label shows at 0.1 seconds, waits 0.5 and fades for 1, so it has gone by 1.6, before the
    // slide starts at 2.2.
    Invoke("AnimateLabel", 0.1);
    Invoke("AnimateSweeper", 2.2);
}

void RampEnding::AnimateLabel() {
    engine::TextLabel3D* l = label.Get();
    if (!l) return;
    l->text = " + " + std::to_string(claimedValue);
    // The fade below ends at alpha 0, so the label has to be made opaque before it is shown.
    l->color.a = 1;
    Object& o = l->GetObject();
    o.SetActive(true);
    engine::Tweens& tw = engine::Tweens::Of(GetWorld());
    tw.Scale(&o, 1.f, 0.3f);
    // The label may be destroyed while the fade runs; the reference lets both callbacks notice
    // that.
    engine::Ref<engine::TextLabel3D> ref(l);
    tw.Fade(
          &o, [ref] { return ref ? ref->color : engine::Color(1, 1, 1, 0); },
          [ref](const engine::Color& c) {
              if (ref) ref.Get()->color = c;
          },
          0.f, 1.f)
        .SetDelay(0.5f);
}

void RampEnding::AnimateSweeper() {
    Sweeper* s = sweeper.Get();
    if (!s || isEnded) return;
    if (s->animal.Get())
        if (engine::Animator* a = s->animAnimal.Get()) a->SetTrigger("Push");
    if (engine::Rigidbody* rb = s->rb.Get()) {
        // The remaining motion is cleared and the body made kinematic, so gravity and leftover
        // speed do not work against the slide.
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        rb->SetCollisionDetection(engine::CollisionDetection::Discrete);
    }
    Show(s->goCollider.Get(), false);
    Object& body = s->GetObject();
    const Level* l = level.Get();
    // The target is given in the level's own space, 0.3 above its base at its lengthened end.
    // Without a level the sweeper stays in place and the ending still finishes.
    const Vec3 end = l ? l->GetObject().TransformPoint({0, 0.3f, l->zScale}) : body.Position();
    engine::Tweens& tw = engine::Tweens::Of(GetWorld());
    // The flight could tumble the sweeper, so it is turned straight early in the 2 second slide.
    tw.Rotate(&body, Vec3(0), 0.3f).SetUpdateOnPhysicsStep();
    static const Vec3 kOpen[2] = {{150, -90, -90}, {30, -90, -90}};
    for (size_t i = 0; i < barriers.size() && i < 2; ++i)
        if (Object* b = barriers[i].Get()) tw.LocalRotate(b, kOpen[i], 1.f);
    // The end is handled after the step: a pose set inside it would lose to the move's last one.
    engine::Ref<RampEnding> self(this);
    tw.Move(&body, end, 2.f).SetUpdateOnPhysicsStep().OnComplete([self] {
        if (RampEnding* e = self.Get()) e->Invoke("EndSlide", 0.0);
    });
}

void RampEnding::EndSlide() {
    if (isEnded) return;
    // Set before LevelComplete, so that if the level is destroyed afterwards, OnDestroy leaves the
    // sweeper alone.
    isEnded = true;
    if (Sweeper* s = sweeper.Get()) {
        if (Object* hero = s->animal.Get()) {
            hero->SetLocalEuler({0, -180, 0});
            if (engine::Animator* anim = s->animAnimal.Get()) {
                anim->speed = 1.4f;
                anim->SetTrigger("Dance");
            }
        }
        // The driving body is restored before the level is reported complete, so whatever follows
        // meets a sweeper with its colliders on.
        GiveBackBody(*s);
    }
    if (game) game->LevelComplete();
}

// Serves both the normal end and an interrupted ending, so it sets the state outright and does not
// rely on how far the sequence got.
void RampEnding::GiveBackBody(Sweeper& s) {
    if (engine::Rigidbody* rb = s.rb.Get()) {
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        rb->SetCollisionDetection(engine::CollisionDetection::Discrete);
        // Driving locks height and rotation and frees x again, which the climb and the flight had
        // locked.
        rb->SetConstraints(engine::FreezePositionY | engine::FreezeRotation);
    }
    Show(s.goCollider.Get(), false);
    if (engine::Animator* anim = s.anim.Get()) anim->SetEnabled(true);
    for (auto& c : s.colliders)
        if (engine::Collider* col = c.Get()) col->SetEnabled(true);
}

void RampEnding::OnDestroy() {
    // The level went while the ending held the sweeper (a restart, a rebuilt level): the sweeper is
    // handed back as a body that drives, not left thrown or without its colliders.
    Sweeper* s = sweeper.Get();
    // No sweeper means Play never took one; isEnded means EndSlide has already given it back.
    if (!s || isEnded) return;
    GiveBackBody(*s);
    // Play took control away, and on this path LevelComplete is not called from here, so control
    // is returned directly.
    s->isPlayable = true;
}

namespace {

using F = engine::FieldSet<RampEnding>;

// "pathCreator": {"points": [[x, y, z], ...]} — the climb as a smooth curve through the points.
void ReadPath(RampEnding& e, const nlohmann::json& v, const engine::FieldReader& r) {
    const nlohmann::json* pts = v.is_object() && v.contains("points") ? &v["points"] : nullptr;
    // A curve needs at least two points; anything less is reported and leaves the path as it was.
    if (!pts || !pts->is_array() || pts->size() < 2)
        return r.Bad("pathCreator", "{\"points\": [[x, y, z], ...]}");
    std::vector<Vec3> points;
    for (const nlohmann::json& p : *pts) {
        if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
            return r.Bad("pathCreator", "{\"points\": [[x, y, z], ...]}");
        // Points are gathered in a local list, so one bad entry rejects the whole path instead of
        // leaving half of it.
        points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    }
    e.pathCreator = engine::DistancePath::FromSpline(engine::Spline(std::move(points)), 0.25);
}

void ReadBarriers(RampEnding& e, const nlohmann::json& v, const engine::FieldReader& r) {
    if (!v.is_array()) return r.Bad("barriers", "an array of paths");
    // The slots exist before the paths are resolved, since the deferred callbacks store by index.
    e.barriers.assign(v.size(), {});
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string()) return r.Bad("barriers", "an array of paths");
        F::DeferPath<Object>(r, "barriers", v[i].get<std::string>(), engine::Ref<RampEnding>(&e),
                             [i](RampEnding& self, Object* o) { self.barriers[i] = o; });
    }
}

// "preClaimItem": "Endings/RampClaim" — the marker's data file.
void ReadClaimTemplate(RampEnding& e, const nlohmann::json& v, const engine::FieldReader& r) {
    if (!v.is_string()) return r.Bad("preClaimItem", "a resource path");
    // A template that cannot be loaded is reported and stays null; MakeClaims then logs a warning
    // and builds no markers.
    e.preClaimItem = engine::Resources::LoadTemplate(v.get<std::string>());
    if (!e.preClaimItem) r.Bad("preClaimItem", "the path of a template");
}

}  // namespace

const engine::FieldList* RampEnding::Fields() const {
    static const auto fields = F().Custom("pathCreator", ReadPath)
                                   .Path("level", &RampEnding::level)
                                   .Path("lyrEffect", &RampEnding::lyrEffect)
                                   .Path("label", &RampEnding::label)
                                   .Path("labelConfetti", &RampEnding::labelConfetti)
                                   .Custom("barriers", ReadBarriers)
                                   .Path("items", &RampEnding::items)
                                   .Path("lyrClaimItems", &RampEnding::lyrClaimItems)
                                   .Custom("preClaimItem", ReadClaimTemplate)
                                   .Path("lblWarning", &RampEnding::lblWarning)
                                   .Path("lyrWarning", &RampEnding::lyrWarning)
                                   .Path("mrOcean", &RampEnding::mrOcean)
                                   .Value("flightLimit", &RampEnding::flightLimit);
    return &fields;
}
