// Sweeper: what happens when it meets the road's markers, the power-ups on its body animator, the
// magnet pull and the kick that sends its load into a gate's pit.
#include <algorithm>
#include <cstdint>

#include "actors/Ball.h"
#include "actors/PowerUp.h"
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "endings/HappyEnding.h"
#include "endings/RampEnding.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Contact.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/UIGame.h"

namespace {

// The child of a side marker ("Left1".."Right4") that the marker shows.
constexpr const char* kSideMarkerChild = "Pop";

const char* const kBodyTriggers[] = {"Blade",   "Blade2x", "Arm",    "Scale2x",
                                     "SizeUp1", "SizeUp2", "Magnet", "PowerUp"};

// Back to the plain body. The body's animator does not enter again from any state the state it
// already plays, so a "Reset" set while the body is plain would wait and undo the next size-up or
// power-up one frame after it began.
void TriggerReset(engine::Animator* a) {
    if (a && !a->IsInState("Reset")) a->SetTrigger("Reset");
}

bool IsSideMarker(const std::string& n) {
    if (n.size() != 5 && n.size() != 6) return false;
    const bool left = n.rfind("Left", 0) == 0 && n.size() == 5;
    const bool right = n.rfind("Right", 0) == 0 && n.size() == 6;
    const char d = n.back();
    return (left || right) && d >= '1' && d <= '4';
}

// Calls a method the other actor binds, if it does (balls and walkers own their reactions).
bool CallOn(engine::Object* o, const char* type, const char* method) {
    if (!o) return false;
    for (const auto& c : o->Components())
        if (std::string(c->TypeName()) == type && c->HasMethod(method)) {
            c->Call(method);
            return true;
        }
    return false;
}

}  // namespace

void Sweeper::OnTriggerEnter(const engine::Contact& c) {
    engine::Object* other = c.other.Get();
    // The catcher rides inside the scoop: it is no road marker, and switching it off would stop
    // the scoop from noticing its load.
    if (!other || other == trnCatcher.Get()) return;
    const std::string& n = c.otherName;
    const std::string& tag = c.otherTag;
    const bool keeps = tag == "Hole" || tag == "Fruit" || tag == "Enemy" || tag == "RampClaim" ||
                       n == "Inside" || n == "Outside" || n == "Base";
    // Several colliders of the scoop can enter one marker in the same step: it acts once.
    const uint64_t step = GetTime().stepCount;
    if (other == lastMarker_.Get() && step == lastMarkerStep_) return;
    lastMarker_ = other;
    lastMarkerStep_ = step;
    if (!keeps)
        if (auto* box = other->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    ApplyMarker(n, other);
}

void Sweeper::ApplyMarker(const std::string& n, engine::Object* other) {
    if (!game) game = GameManager::Instance;
    if (!game) return;
    if (n == "Door") {
        if (play) ArriveAtDoor();
    } else if (n == "PowerUp") {
        if (auto* p = other->GetComponent<PowerUp>()) SetPowerUp(int(p->type));
    } else if (n == "FinishLevel") {
        speed = 12;
        if (engine::Animator* a = animAnimal.Get()) a->speed = 2.5f;
    } else if (IsSideMarker(n)) {
        if (engine::Object* sign = other->FindChild(kSideMarkerChild)) sign->SetActive(true);
    } else if (n == "InTunnel") {
        if (game->isChallenging) {
            game->LevelComplete();
        } else {
            speed = 15;
            animCamera = -1;
            game->LevelIntro();
        }
        GetObject().SetRotation(engine::Quat(1, 0, 0, 0));
    } else if (n == "OutTunnel") {
        animCamera = 1;
    } else if (n == "Started") {
        speed = initSpeed;
        if (!game->isChallenging) game->RemoveOldLevel();
    } else if (n == "StartPrize") {
        if (!isInPrize) {
            speed *= 3.5f;
            isInPrize = true;
            if (UIGame* hud = game->uiGame.Get())
                if (hud->HasMethod("AnimateEnergy")) hud->Call("AnimateEnergy");
        }
    } else if (n == "GoToRamp") {
        game->LevelIntro();
    } else if (n == "HappyStart") {
        if (const Level* old = game->oldLevel.Get())
            if (HappyEnding* e = old->happyEnding.Get()) e->Play(this);
    } else if (n == "RampStart" || n == "RampEnd") {
        // The ramp belongs to the level just finished: LevelIntro made it the old level.
        const Level* old = game->oldLevel.Get();
        if (RampEnding* ramp = old ? old->rampEnding.Get() : nullptr) {
            if (n == "RampStart")
                ramp->Play(this);
            else
                ramp->Throw(this);
        }
    }
}

void Sweeper::ArriveAtDoor() {
    const Level* level = game->currentLevel.Get();
    if (level && level->type == Level::Type::Curly) {
        DisableSpline();
        initX = GetObject().Position().x - splineOffsetX;
    }
    if (engine::Animator* a = animAnimal.Get()) a->SetTrigger("Idle");
    if (engine::Object* c = trnCatcher.Get()) c->SetActive(false);
    if (engine::BoxCollider* b = bcBlocker.Get()) b->SetEnabled(false);
    play = false;
    ResetBodyTriggers();
    isMagnetize = isPowerUp = false;
    KickBalls();
}

void Sweeper::ResetBodyTriggers() {
    engine::Animator* a = anim.Get();
    if (!a) return;
    for (const char* t : kBodyTriggers) a->ResetTrigger(t);
    a->ResetTrigger("Reset");
    TriggerReset(a);
}

void Sweeper::KickBalls() {
    if (!game) game = GameManager::Instance;
    float r = id == 0 ? 1.3f : 1.6f;
    if (game && game->levelSkin == 6 && !game->showedGiftBall) r = 2.f;
    const engine::Vec3 p = GetObject().Position();
    GetWorld().Sys<engine::PhysicsWorld>().OverlapSphere({p.x, 0, p.z}, r, overlap_);
    for (engine::Collider* c : overlap_) {
        engine::Rigidbody* body = c->AttachedRigidbody();
        if (!body) continue;
        engine::Object& o = body->GetObject();
        const char* type = o.tag == "Ball" ? "Ball" : o.tag == "Human" ? "Human" : nullptr;
        if (!type) continue;
        // An actor without its own kick is thrown forward into the pit.
        if (!CallOn(&o, type, "Kick")) body->SetVelocity({0, 0, 15});
    }
}

void Sweeper::Magnetize() {
    const engine::Vec3 p = GetObject().Position();
    GetWorld().Sys<engine::PhysicsWorld>().OverlapSphere(p, magneticRadius, overlap_);
    for (engine::Collider* c : overlap_) {
        engine::Object& o = c->GetObject();
        if (o.tag != "Ball") continue;
        const Ball* ball = o.GetComponent<Ball>();
        engine::Rigidbody* body = c->AttachedRigidbody();
        if (!ball || !ball->magnetizable || !body) continue;
        const engine::Vec3 b = o.Position();
        if (b.z <= p.z) continue;
        const float side = p.x > b.x ? magneticForce : -magneticForce;
        body->AddForce({side, b.y, -magneticForce});
    }
}

void Sweeper::SetPowerUp(int type) {
    isPowerUp = true;
    engine::Animator* a = anim.Get();
    auto trigger = [a](const char* t) {
        if (a) a->SetTrigger(t);
    };
    switch (PowerUp::Type(type)) {
        case PowerUp::Type::Blade2X:
            trigger("Blade2x");
            break;
        case PowerUp::Type::Blade:
            trigger("Blade");
            break;
        case PowerUp::Type::Scale2X:
            trigger("Scale2x");
            break;
        case PowerUp::Type::Arm:
            trigger("Arm");
            break;
        case PowerUp::Type::Magnet:
            isMagnetize = true;
            TriggerReset(a);
            trigger("Magnet");
            break;
        default:
            break;
    }
}

void Sweeper::SetScale() {
    if (!game) game = GameManager::Instance;
    if (!game) return;
    if (game->stage >= 4) {
        isFixPowerUp = false;
        return;
    }
    engine::Animator* a = anim.Get();
    if (isFixPowerUp) {
        if (a) a->SetTrigger("PowerUp");
        switch (game->startPowerUp) {
            case 0:
                SetPowerUp(int(PowerUp::Type::Scale2X));
                break;
            case 3:
                SetPowerUp(int(PowerUp::Type::Blade2X));
                break;
            case 4:
                SetPowerUp(int(PowerUp::Type::Blade));
                break;
            default:
                break;
        }
        return;
    }
    const Level* level = game->currentLevel.Get();
    if (level && level->type == Level::Type::Bonus) return;
    if (a) a->SetTrigger("SizeUp" + std::to_string(game->stage - 1));
}

void Sweeper::SetFixPowerUp(int type) {
    isFixPowerUp = true;
    if (engine::Animator* a = anim.Get()) a->SetTrigger("PowerUp");
    SetPowerUp(type);
}

void Sweeper::resetPowerUp() {
    if (isFixPowerUp) return;
    ResetBodyTriggers();
}

void Sweeper::SetEffect(int id) {
    effect = id;
    for (auto& e : preEffects)
        if (engine::Object* o = e.Get()) o->SetActive(false);
    if (id > 0 && size_t(id - 1) < preEffects.size())
        if (engine::Object* o = preEffects[size_t(id - 1)].Get()) o->SetActive(true);
}
