#include "actors/Sweeper.h"

#include <cmath>

#include "actors/Door.h"
#include "core/GameManager.h"
#include "core/RemoteValues.h"
#include "engine/scene/World.h"
#include "level/Level.h"

Sweeper::Sweeper() {
    Bind("TunnelDone", &Sweeper::TunnelDone);
}

Door* Sweeper::NextDoor() const {
    GameManager* gm = GameManager::Instance;
    Level* level = gm ? gm->currentLevel.Get() : nullptr;
    if (!level) return nullptr;
    const float z = GetObject().Position().z;
    for (size_t i = 0; i < level->trnDoors.size(); ++i) {
        Door* d = level->GetDoor(i);
        if (d && !d->passed && !d->failed && d->GetObject().Position().z > z - 0.01f) return d;
    }
    return nullptr;
}

void Sweeper::FixedUpdate() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    const engine::Input& in = GetWorld().GetInput();
    const bool held = in.PointerHeld();
    const float x = in.PointerPosition().x;
    const bool drag = held && lastHeld_ && std::abs(x - lastX_) > 5;
    lastHeld_ = held;
    lastX_ = x;
    if (drag) steered_ = true;
    if (!driving) {
        if (drag && gm->IsPlayable() && !atEnd_ && !atGate_) Play();
        return;
    }
    Level* level = gm->currentLevel.Get();
    if (!level) return;
    engine::Object& o = GetObject();
    engine::Vec3 p = o.Position();
    float step = gm->remote ? gm->remote->sweeperSpeed * GetTime().deltaTime : 0.1f;
    if (Door* d = NextDoor()) {
        float stopZ = d->GetObject().Position().z - 1.f;
        if (p.z + step >= stopZ) {
            p.z = stopZ;
            o.SetPosition(p);
            driving = false;
            atGate_ = true;
            d->Arrive(steered_ ? d->goal : 0);
            steered_ = false;
            return;
        }
    } else {
        float finish = level->GetObject().Position().z + level->finishZ;
        if (p.z + step >= finish) {
            p.z = finish;
            o.SetPosition(p);
            driving = false;
            atEnd_ = true;
            if (gm->isChallenging) {
                gm->LevelComplete();
            } else {
                gm->LevelIntro();
                Invoke("TunnelDone", 1.0);
            }
            return;
        }
    }
    p.z += step;
    o.SetPosition(p);
    if (engine::Object* cam = gm->camera.Get()) cam->SetPosition(p + gm->cameraDist);  // the camera follows
    if (gm->oldLevel.Get() && !gm->isChallenging && p.z > level->GetObject().Position().z)
        gm->RemoveOldLevel();
}

void Sweeper::Play() {
    GameManager* gm = GameManager::Instance;
    atEnd_ = false;
    atGate_ = false;
    if (gm && !gm->IsPlaying()) gm->PlayGame();
    driving = true;
}

void Sweeper::Stop() {
    driving = false;
    atEnd_ = false;
    atGate_ = false;
    steered_ = false;
}

void Sweeper::SetScale() {}

void Sweeper::resetPowerUp() {
    powerUp = -1;
}

void Sweeper::GoCenterX() {
    atGate_ = false;
    driving = true;
}

void Sweeper::TunnelDone() {
    if (GameManager* gm = GameManager::Instance) gm->LevelComplete();
}

void Sweeper::LevelComplete() {
    // The world is shifted back so that the new level sits at the origin.
    GameManager* gm = GameManager::Instance;
    Level* old = gm ? gm->oldLevel.Get() : nullptr;
    if (old) {
        engine::Vec3 p = GetObject().Position();
        p.z -= old->zScale;
        p.x -= old->xPos;
        GetObject().SetPosition(p);
    }
    driving = false;
    atEnd_ = false;
    atGate_ = false;
    isFixPowerUp = false;
    fixPowerUp = -1;
    powerUp = -1;
}

void Sweeper::SetPowerUp(int type) {
    powerUp = type;
}

void Sweeper::SetFixPowerUp(int type) {
    isFixPowerUp = true;
    fixPowerUp = type;
}

void Sweeper::SetEffect(int e) {
    effect = e;
}
