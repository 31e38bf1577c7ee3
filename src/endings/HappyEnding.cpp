// The prize drive: cruise, steer between three lanes, stop on a marker, get paid, move on.
#include "endings/HappyEnding.h"

#include <algorithm>
#include <cmath>

#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "endings/HappyClaim.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "level/Level.h"
#include "screens/UIGame.h"

using engine::Object;
using engine::Vec2;
using engine::Vec3;

namespace {

using F = engine::FieldSet<HappyEnding>;

// "barriers": ["A", "B"] — objects of the copy by path.
void ReadBarriers(HappyEnding& e, const nlohmann::json& v, const engine::FieldReader& r) {
    if (!v.is_array()) return r.Bad("barriers", "an array of paths");
    // Sized before any path is resolved, because the deferred callbacks write by index. Slots not
    // yet resolved stay empty, and AnimateSweeper skips empty ones.
    e.barriers.assign(v.size(), {});
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string()) return r.Bad("barriers", "an array of paths");
        F::DeferPath<Object>(r, "barriers", v[i].get<std::string>(), engine::Ref<HappyEnding>(&e),
                             [i](HappyEnding& self, Object* o) { self.barriers[i] = o; });
    }
}

void PlayParticles(Object* o) {
    if (!o) return;
    o->SetActive(true);
    if (auto* p = o->GetComponent<engine::ParticleSystem>()) p->Play();
}

void HeroTrigger(Sweeper* s, const char* trigger) {
    // The hero is optional: with no animal, or no animator on it, the trigger is dropped and the
    // ending goes on without the animation.
    if (!s || !s->animal.Get()) return;
    if (engine::Animator* a = s->animAnimal.Get()) a->SetTrigger(trigger);
}

// The braking distance from cruise speed to a stop.
constexpr float kBrakingDistance =
    HappyEnding::kCruiseSpeed * HappyEnding::kCruiseSpeed / (2 * HappyEnding::kBraking);

}  // namespace

HappyEnding::HappyEnding() {
    Bind("AnimateClaim", &HappyEnding::AnimateClaim);
    Bind("AnimateLabel", &HappyEnding::AnimateLabel);
    Bind("AnimateSweeper", &HappyEnding::AnimateSweeper);
    Bind("FinishMove", &HappyEnding::FinishMove);
}

const engine::FieldList* HappyEnding::Fields() const {
    static const auto fields = F().Path("level", &HappyEnding::level)
                                   .Path("lyrEffect", &HappyEnding::lyrEffect)
                                   .Path("label", &HappyEnding::label)
                                   .Path("labelConfetti", &HappyEnding::labelConfetti)
                                   .Custom("barriers", ReadBarriers)
                                   .Path("items", &HappyEnding::items)
                                   .Path("lyrClaimItems", &HappyEnding::lyrClaimItems)
                                   .Path("preClaimItem", &HappyEnding::preClaimItem)
                                   .Path("mrOcean", &HappyEnding::mrOcean);
    return &fields;
}

void HappyEnding::RemapRefs(const engine::CloneMap& map) {
    // A cloned ending must open the barriers of its own copy, so each reference is translated
    // through the clone map.
    for (auto& b : barriers) b = map.Map(b);
}

void HappyEnding::Awake() {
    if (engine::TextLabel3D* l = label.Get()) {
        // Zero scale is the starting point of the pop-up in AnimateLabel, which activates the
        // label again.
        l->GetObject().SetLocalScale(Vec3(0));
        l->GetObject().SetActive(false);
    }
    sweeper = {};
    lastClaim = {};
    isEnded = false;
}

void HappyEnding::Start() {
    game = GameManager::Instance;
    speed = kCruiseSpeed;
    if (engine::Camera* cam = engine::Camera::Main(GetWorld())) camera = &cam->GetObject();
    if (Level* l = level.Get()) {
        engine::MeshRenderer* sea = mrOcean.Get();
        if (const engine::MeshRenderer* theirs = l->rndOcean.Get(); sea && theirs)
            sea->sharedMaterial = theirs->sharedMaterial;
        // The run is part of the level whatever its scenery: the next level starts beyond it.
        l->zScale += kExtraLength;
        // Read after the extension, so the camera's final move in AnimateSweeper ends at the
        // lengthened level's end, as the sweeper's does.
        zPos = l->zScale;
    }
    Object* proto = preClaimItem.Get();
    Object* parent = lyrClaimItems.Get();
    // Without a prototype or a parent there are no markers; Play then leaves just the braking
    // distance as the run, and the claim pays 0.
    if (!proto || !parent) return;
    const engine::TemplatePtr t = engine::Template::FromObject(proto);
    static constexpr float lanes[] = {-kLaneGap, 0, kLaneGap};
    engine::Random& rnd = GetWorld().GetRandom();
    for (size_t i = 0; i < claimDiamonds.size(); ++i) {
        Object* m = t->Instantiate(GetWorld(), parent);
        if (!m) break;
        // The lane is random but the row is fixed by the index, so values rise along the run. Row
        // 0 holds the 0 marker and row 38, at 79.8 local units, holds the 500.
        m->SetLocalPosition({lanes[rnd.Range(0, 2)], kRowY, kLaneGap * float(i)});
        if (HappyClaim* c = m->GetComponent<HappyClaim>()) {
            // The marker reports to its ending through this reference; without it, entering or
            // leaving the marker would change nothing.
            c->happyEnding = this;
            c->Build(claimDiamonds[i]);
        }
    }
}

void HappyEnding::Play(Sweeper* s) {
    if (!s) return;
    if (!game) game = GameManager::Instance;
    sweeper = s;
    if (game) game->isPlayable = false;
    s->isPlayable = false;
    s->Stop();
    if (Object* e = s->rampEffect.Get()) e->SetActive(true);
    // The goCollider object stands in for the sweeper's own colliders during the run.
    // AnimateSweeper switches it off, and FinishMove turns the colliders back on.
    if (Object* g = s->goCollider.Get()) g->SetActive(true);
    for (const auto& c : s->colliders)
        if (engine::Collider* col = c.Get()) col->SetEnabled(false);
    if (Object* c = game ? game->trnCatcher.Get() : nullptr) c->SetActive(false);
    if (UIGame* hud = game ? game->uiGame.Get() : nullptr) hud->AnimateEnergy();
    if (s->animal.Get())
        if (engine::Animator* a = s->animAnimal.Get()) a->speed = 4.5f;

    // However much energy the level gave, the run ends on the markers: the last row bounds it.
    const float z = s->GetObject().Position().z;
    // Starting from the braking distance, 18 * 18 / 30 = 10.8 units, guarantees room to stop even
    // without markers and keeps the cruise computed below from going negative.
    runEndZ = z + kBrakingDistance;
    if (Object* parent = lyrClaimItems.Get())
        for (Object* m : parent->Children()) runEndZ = std::max(runEndZ, m->Position().z);
    const float energy = game ? std::max(game->energyCount, 0.f) : 0.f;
    const float cruise = runEndZ - z - kBrakingDistance;
    drainRate = kEnergyDrain;
    // Energy 100 at the normal drain buys 18 * 100 / 40 = 45 units. If there is room for just 36,
    // the drain becomes 18 * 100 / 36 = 50 per second, so the energy lasts 2 seconds and covers
    // exactly 36. With no room at all, the huge rate burns the energy within a millisecond.
    if (energy > 0 && kCruiseSpeed * energy / kEnergyDrain > cruise)
        drainRate = cruise > 0 ? kCruiseSpeed * energy / cruise : energy * 1e3f;
    engine::LogInfo("prize drive: energy " + std::to_string(int(std::lround(energy))) + " at frame " +
                    std::to_string(GetTime().frameCount));
}

float HappyEnding::StopZ(float z) const {
    const float energy = game ? std::max(game->energyCount, 0.f) : 0.f;
    // At speed 18 with energy 80 and drain 40, the cruise is 36 units and the braking 10.8, so the
    // stop lies 46.8 ahead unless runEndZ is nearer. The floor under the drain avoids a division
    // by zero, and the result is never behind z.
    const float cruise = energy > 0 ? speed * energy / std::max(drainRate, 1e-3f) : 0.f;
    return std::min(z + cruise + speed * speed / (2 * kBraking), std::max(runEndZ, z));
}

void HappyEnding::HandleMouse() {
    deltaPos = Sweeper::PointerStep(GetWorld().GetInput(), lastMousePos);
}

float HappyEnding::LaneLimit() const {
    return GetObject().LocalScale().x > 0.45f ? 1.6f : 1.8f;
}

void HappyEnding::Steer(Vec3& p, float dt) {
    if (deltaPos == Vec2(0) || !game) return;
    const float width = float(std::max(game->screenWidth, 1));
    const Sweeper* s = sweeper.Get();
    const float thrust = s ? s->thrust : 0.f;
    // Dividing by the screen width makes a drag count the same at different resolutions. A 20
    // pixel drag on a 1000 pixel screen with thrust 8 gives 16, capped at 10 units per second, or
    // 0.2 units in a step of 0.02 seconds. The cap works on the size, so the direction is put back
    // afterwards.
    const float m = std::min(std::abs(deltaPos.x * 100.f / width * thrust), 10.f);
    const float step = (deltaPos.x > 0 ? m : deltaPos.x < 0 ? -m : 0.f) * dt;
    const float limit = LaneLimit();
    // A step that would leave the lanes is dropped, not cut short.
    if (p.x + step > -limit && p.x + step < limit) p.x += step;
}

// Runs the drive as a sequence: cruise while energy lasts, then brake, then claim once. Steering
// works in all of these steps, also while braking. Nothing happens before Play sets the sweeper or
// after isEnded is set.
void HappyEnding::FixedUpdate() {
    Sweeper* s = sweeper.Get();
    if (isEnded || !s) return;
    if (!game) game = GameManager::Instance;
    const float dt = GetTime().deltaTime;
    Vec3 p = s->GetObject().Position();
    HandleMouse();
    Steer(p, dt);
    float ds = speed * dt;
    bool atEnd = false;
    if (p.z + ds > runEndZ) {
        // The last step is cut to land exactly on runEndZ; the lower bound of 0 keeps a sweeper
        // already past it from being pulled back.
        ds = std::max(runEndZ - p.z, 0.f);
        atEnd = true;
    }
    // The camera advances by the same distance as the sweeper, so it keeps its gap along z and
    // ignores the steering.
    if (Object* cam = camera.Get()) cam->SetPosition(cam->Position() + Vec3(0, 0, ds));
    const Vec3 to{p.x, p.y, p.z + ds};
    if (engine::Rigidbody* body = s->rb.Get())
        body->MovePosition(to);
    else
        s->GetObject().SetPosition(to);
    if (!game) return;
    // Clearing both values lets this same step fall through the energy and braking checks below to
    // the claim.
    if (atEnd) game->energyCount = 0, speed = 0;
    if (game->energyCount > 0) {
        game->energyCount = std::max(game->energyCount - drainRate * dt, 0.f);
        return;
    }
    game->energyCount = 0;
    if (Object* e = s->rampEffect.Get()) e->SetActive(false);
    if (speed > 0) {
        // From 18 at 15 per second the speed reaches 0 in 1.2 seconds. The step that reaches 0
        // still returns, so the claim comes in the following step.
        speed = std::max(speed - kBraking * dt, 0.f);
        return;
    }
    speed = 0;
    // Set before the claim, so later physics steps cannot start it a second time.
    isEnded = true;
    AnimateClaim();
}

void HappyEnding::ShrinkMarkers(float winnerDelay, float othersDelay) {
    Object* parent = lyrClaimItems.Get();
    if (!parent) return;
    engine::Tweens& tw = engine::Tweens::Of(GetWorld());
    const HappyClaim* win = lastClaim.Get();
    for (Object* m : parent->Children()) {
        // Compares objects, not values. With no winner, the whole set shrinks after othersDelay.
        const bool winner = win && &win->GetObject() == m;
        tw.Scale(m, 0.f, 0.3f).SetDelay(winner ? winnerDelay : othersDelay);
    }
}

void HappyEnding::AnimateClaim() {
    Sweeper* s = sweeper.Get();
    HeroTrigger(s, "Idle");
    HappyClaim* win = lastClaim.Get();
    // Stopping between markers pays nothing and needs no label, so the sweeper leaves after 1
    // second instead of 2.2.
    if (!win) {
        paid = 0;
        engine::LogInfo("prize drive: stopped between markers");
        ShrinkMarkers(0.8f, 0.8f);
        Invoke("AnimateSweeper", 1.0);
        return;
    }
    win->LightOn();
    paid = win->value;
    engine::LogInfo("prize drive: stopped on a marker worth " + std::to_string(paid));
    // The losing markers shrink at once while the winner stays lit for another 0.8 seconds.
    ShrinkMarkers(0.8f, 0.f);
    const Vec3 at = s ? s->GetObject().Position() : win->GetObject().Position();
    UIGame* hud = game ? game->uiGame.Get() : nullptr;
    if (hud)
        hud->AnimateEndingDiamonds(at, paid);
    else if (game)
        game->SetScore(paid);  // no HUD to fly the diamonds to: the prize is still the player's
    if (Object* e = lyrEffect.Get()) {
        e->SetPosition(at);
        PlayParticles(e);
    }
    // The label and its confetti stand over the winning marker, wherever the run stopped.
    const Vec3 over = win->GetObject().Position() + Vec3(0, 3.2f, 0);
    if (engine::TextLabel3D* l = label.Get()) l->GetObject().SetPosition(over);
    if (engine::ParticleSystem* c = labelConfetti.Get()) {
        // Bursting from just below and behind the label keeps the prize readable through it.
        c->GetObject().SetPosition(over + Vec3(0, -1.2f, 1.5f));
        PlayParticles(&c->GetObject());
    }
    // The label appears at 0.1 seconds, waits 0.8 and fades for 1, so it is gone at 1.9, before
    // the sweeper leaves at 2.2.
    Invoke("AnimateLabel", 0.1);
    Invoke("AnimateSweeper", 2.2);
}

void HappyEnding::AnimateLabel() {
    engine::TextLabel3D* l = label.Get();
    if (!l) return;
    Object& o = l->GetObject();
    l->text = " + " + std::to_string(std::max(paid, 0));
    l->color.a = 1;
    o.SetActive(true);
    o.SetLocalScale(Vec3(0));
    engine::Tweens& tw = engine::Tweens::Of(GetWorld());
    tw.Scale(&o, 1.f, 0.3f);
    // The fade outlives this call, so it holds a reference that it checks at each use instead of a
    // raw pointer to the label.
    engine::Ref<engine::TextLabel3D> ref(l);
    tw.Fade(
          &o,
          [ref] {
              const engine::TextLabel3D* t = ref.Get();
              return t ? t->color : engine::Color(1, 1, 1, 0);
          },
          [ref](const engine::Color& c) {
              if (engine::TextLabel3D* t = ref.Get()) t->color = c;
          },
          0.f, 1.f)
        .SetDelay(0.8f);
}

void HappyEnding::AnimateSweeper() {
    Sweeper* s = sweeper.Get();
    if (!s) {
        // With no sweeper to move, the level must still be completed, so the final step runs
        // directly.
        FinishMove();
        return;
    }
    HeroTrigger(s, "Push");
    if (Object* g = s->goCollider.Get()) g->SetActive(false);
    const Level* l = level.Get();
    const float base = l ? l->GetObject().Position().z : 0.f;
    // The level's zScale already includes the extra length added in Start, so the move ends where
    // the next level begins.
    const float end = base + (l ? l->zScale : zPos);
    engine::Tweens& tw = engine::Tweens::Of(GetWorld());
    engine::Ref<HappyEnding> self(this);
    // Finished after the step: a pose set inside it would yield to the move's own last target.
    tw.Move(&s->GetObject(), {0, 0.3f, end}, 2.f).SetUpdateOnPhysicsStep().OnComplete([self] {
        if (HappyEnding* e = self.Get()) e->Invoke("FinishMove", 0);
    });
    if (Object* cam = camera.Get()) {
        // Without a game manager a fixed offset keeps the camera above and behind the sweeper's
        // final place.
        const Vec3 dist = game ? game->cameraDist : Vec3(0, 6.1f, -6.46f);
        tw.Move(cam, Vec3(0, 0.3f, base + zPos) + dist, 2.f).SetUpdateOnPhysicsStep();
    }
    static constexpr Vec3 open[] = {{150, -90, -90}, {30, -90, -90}};
    // There are opening angles for two barriers; further entries in the list stay closed.
    for (size_t i = 0; i < barriers.size() && i < 2; ++i)
        if (Object* b = barriers[i].Get()) tw.Rotate(b, open[i], 1.f);
}

void HappyEnding::FinishMove() {
    isEnded = true;
    // Reached from the end of the move or directly from AnimateSweeper; the flag keeps the level
    // from being completed twice.
    if (completed) return;
    completed = true;
    if (Sweeper* s = sweeper.Get()) {
        if (Object* l = s->lyrAnimal.Get(); l && s->animal.Get()) l->SetLocalEuler({0, -180, 0});
        if (engine::Animator* a = s->animal.Get() ? s->animAnimal.Get() : nullptr) {
            // Replaces the fast 4.5 playback set in Play, so the dance runs at a calmer rate.
            a->speed = 1.4f;
            a->SetTrigger("Dance");
        }
        // The body's colliders come back only here: on the way they would meet the next level's
        // "Started" marker, which removes this level (and this ending) before it could finish.
        for (const auto& c : s->colliders)
            if (engine::Collider* col = c.Get()) col->SetEnabled(true);
    }
    if (!game) game = GameManager::Instance;
    if (game) game->LevelComplete();
}
