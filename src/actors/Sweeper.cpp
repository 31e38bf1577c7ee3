// Sweeper: set-up, reading the finger, the physics step (forward drive, steering, lateral limits,
// wide-level yaw, camera), the tunnel camera, spline following and the reset between levels.
#include "actors/Sweeper.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "engine/anim/Animator.h"
#include "engine/path/SplineFollower.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "level/Level.h"
#include "localisation/Language.h"
#include "screens/UI.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Half the road's width between its kerbs (tools/content lays them: ROAD_HALF, WIDE_HALF).
constexpr float kRoadHalf = 2.5f;
constexpr float kWideRoadHalf = 8.f;
constexpr float kKerbGap = 0.4f;  // room a ball keeps between the scoop's side and a kerb

// Null both without a manager and when it has no current level.
Level* CurrentLevel(const GameManager* gm) {
    return gm ? gm->currentLevel.Get() : nullptr;
}

// With no current level the answer is false for whichever type is asked.
bool IsType(const GameManager* gm, Level::Type t) {
    const Level* l = CurrentLevel(gm);
    return l && l->type == t;
}

// The clamp on t keeps a long time step from overshooting: 4 * dt with dt 0.3 gives 1.2, which
// counts as 1 and lands exactly on b.
float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

}  // namespace

// Makes these methods callable by name; reduceSpeed relies on it to schedule itself again.
Sweeper::Sweeper() {
    Bind("Play", &Sweeper::Play);
    Bind("Stop", &Sweeper::Stop);
    Bind("reduceSpeed", &Sweeper::reduceSpeed);
    Bind("resetPowerUp", &Sweeper::resetPowerUp);
    Bind("SetPowerUp", &Sweeper::SetPowerUp);
    Bind("SetEffect", &Sweeper::SetEffect);
    Bind("SetSkin", &Sweeper::SetSkin);
}

void Sweeper::Start() {
    game = GameManager::Instance;
    const RemoteValues* remote = game ? game->remote.get() : nullptr;
    // Both speeds start equal; initSpeed then remembers the last remote value, so Update can tell
    // when it changes.
    speed = initSpeed = remote ? remote->sweeperSpeed : initSpeed;
    thrust = remote ? remote->sweeperThrust : thrust;
    play = isFixPowerUp = isStartPowerUp = isInPrize = isGoneCenterInWide = isMagnetize = isPowerUp = false;
    animCamera = 0;
    rotationY = holdYaw_ = splineOffsetX = initX = 0;
    isPlayable = true;
    if (engine::Object* g = goCollider.Get()) g->SetActive(false);
    if (engine::Camera* cam = engine::Camera::Main(GetWorld())) camera = &cam->GetObject();
    if (engine::Object* cam = camera.Get()) {
        const float angle = game ? game->cameraAngle : 25.f;
        const Vec3 dist = game ? game->cameraDist : Vec3(0, 6.1f, -6.46f);
        cam->SetEuler({angle, 0, 0});
        cam->SetPosition(GetObject().Position() + dist);
    }
    SetSkin(game ? game->skin : 8);
    if (engine::TextLabel3D* l = lblSizeUp.Get())
        if (Language* lang = game ? game->lang.Get() : nullptr) {
            if (!lang->font.empty()) l->style.font = lang->font;
            l->text = lang->Get(l->text);
        }
    if (engine::Object* h = headlight.Get()) {
        const Level* l = CurrentLevel(game);
        // The dark road's day counts only while its daily challenge runs (the day is kept after it).
        const bool darkDay = game->isChallenging && game->challengeId == 0;
        h->SetActive(l && l->type == Level::Type::Challenge && (darkDay || l->id == 1));
    }
    // Only speed is cut, 5.5 becoming 4.4, while initSpeed stays at the full value. Update leaves
    // Wide levels out of its speed refresh, so the cut is not overwritten there.
    if (IsType(game, Level::Type::Wide)) speed *= 0.8f;
    // Comes after the camera is found and the offsets are cleared, because it places the camera
    // from them and, off a spline, sets initX.
    SetSpline();
}

Vec2 Sweeper::PointerStep(const engine::Input& in, Vec2& lastMousePos) {
    if (!in.PointerHeld()) {
        lastMousePos = Vec2(0);
        return Vec2(0);
    }
    const Vec2 p = in.PointerPosition();
    // Zero stands for no earlier sample, so a finger put down elsewhere causes no jump. With the
    // last sample at (100, 50) and the finger now at (112, 50), the step is (12, 0).
    if (lastMousePos == Vec2(0)) lastMousePos = p;
    const Vec2 delta = p - lastMousePos;
    lastMousePos = p;
    return delta;
}

void Sweeper::HandleMouse() {
    deltaPos = PointerStep(GetWorld().GetInput(), lastMousePos);
}

// Measures the box colliders once, in the model's units, and applies the current scale on each
// call, so a change of size needs no new measuring. The farthest side counts: a box centred 1.2 to
// the left with half width 0.1 gives 1.3.
float Sweeper::HalfWidth() const {
    if (halfWidth_ < 0) {
        // Zero also replaces the -1 that means unmeasured, so a model without box colliders yields
        // 0 and is not searched again.
        halfWidth_ = 0;
        for (const auto& ref : colliders) {
            const auto* box = dynamic_cast<const engine::BoxCollider*>(ref.Get());
            if (!box) continue;
            const engine::Object& part = box->GetObject();
            const float half = 0.5f * std::abs(box->Size().x * part.LocalScale().x);
            halfWidth_ = std::max(
                halfWidth_, std::abs(part.LocalPosition().x + box->Center().x * part.LocalScale().x) + half);
        }
    }
    return halfWidth_ * std::abs(GetObject().LocalScale().x);
}

float Sweeper::LateralLimit() const {
    const bool wide = IsType(game, Level::Type::Wide);
    const float level = wide && !isGoneCenterInWide ? 7.f : GetObject().LocalScale().x > 0.45f ? 1.6f : 1.8f;
    // The scoop's sides stop a ball's width short of the kerbs: a wall that ran on into a kerb, or
    // pressed a ball against it, would squeeze the ball out over it into the sea.
    const float road = wide ? kWideRoadHalf : kRoadHalf;
    // At half width 0.9 and normal size, a plain road gives min(1.8, 2.5 - 0.4 - 0.9) = 1.2, and a
    // Wide one before its gate min(7, 6.7) = 6.7. The floor of 0 matters to FixedUpdate, whose
    // clamp from -limit to limit needs a limit that is not negative.
    return std::max(0.f, std::min(level, road - kKerbGap - HalfWidth()));
}

// One step runs in a fixed order: sample the finger, turn it into a sideways offset, advance the
// camera and z, place the body, then hand the resulting speeds to the load and the new pose to the
// catcher. On a spline the follower moves the sweeper, and this method supplies only the offset.
void Sweeper::FixedUpdate() {
    if (!game) game = GameManager::Instance;
    if (!game) return;
    const float dt = GetTime().deltaTime;
    engine::Object& o = GetObject();
    const Vec3 p = o.Position();
    const Level* level = CurrentLevel(game);
    const bool wide = level && level->type == Level::Type::Wide;
    const bool curly = level && level->type == Level::Type::Curly;
    engine::SplineFollower* follower = splineFollower.Get();
    const bool onSpline = curly && follower && follower->Enabled();

    HandleMouse();
    // Kept so that the sideways speed on a spline can be taken from the clamped change, not from
    // the finger's wish.
    const float offsetBefore = splineOffsetX;
    float s = 0;
    float x = p.x;
    if (deltaPos != Vec2(0) && game->isPlayable) {
        // A run starts only on a sideways movement of more than 5 within one step, so a resting or
        // trembling finger does not set it off.
        if (!play && !game->isPlaying && (deltaPos.x < -5 || deltaPos.x > 5)) {
            Play();
            UI* ui = game->ui.Get();
            if (level && level->type == Level::Type::Bonus) {
                if (ui) ui->ShowBonus();
            } else if (level && level->type == Level::Type::Challenge && !game->isChallenging) {
                if (ui) ui->ShowChallengeSpot();
            }
            // SetSpline leaves both followers at speed 0. They start together here so that the
            // camera keeps pace with the sweeper.
            if (curly) {
                if (engine::Object* cf = game->cameraSplineFollower.Get())
                    if (auto* f = cf->GetComponent<engine::SplineFollower>()) f->followSpeed = curlySpeed;
                if (follower) follower->followSpeed = curlySpeed;
            }
        }
        // Dividing by the screen width makes the same share of the screen steer equally on any
        // display; the floor of 1 avoids dividing by zero. A drag of 20 on a width of 1000 with
        // thrust 4.2 gives m = 8.4, and with dt 0.02 a step of 0.168. The cap of 10 limits a fast
        // flick.
        const float width = float(std::max(game->screenWidth, 1));
        const float m = std::min(std::abs(thrust * deltaPos.x * (100.f / width)), 10.f);
        s = deltaPos.x < 0 ? -m * dt : m * dt;
        // The yaw aims at 8 degrees per unit of m, at most 80, and covers a 4 * dt share of the
        // way each step. With m = 8.4 and dt 0.02, that is 8 percent of 67.2, about 5.4 degrees
        // from rest.
        if (wide) rotationY = Lerp(rotationY, deltaPos.x < 0 ? -8 * m : 8 * m, 4 * dt);
        if (isPlayable) {
            const float limit = LateralLimit();
            // The offset is clamped, not the position, so the limit is measured from the road's
            // base x in initX.
            splineOffsetX = std::clamp(splineOffsetX + s, -limit, limit);
            if (curly && follower) follower->motionOffset = {splineOffsetX, 0};
            x = initX + splineOffsetX;
        }
    } else if (deltaPos == Vec2(0) && wide) {
        rotationY = Lerp(rotationY, 0, 3 * dt);
    }
    float z = p.z;
    if (play) {
        // On a spline the camera hangs from its own follower, and moving it here as well would add
        // the motion twice.
        if (!onSpline) MoveCamera(s);
        z = p.z + dt * speed;
        // The rise can end the level inside this call. The x and z worked out before it are then
        // stale and must not be written over the new place.
        if (animCamera != 0) TunnelCamera();
        if (!play) return;  // the level ended: LevelComplete placed the sweeper for the next one
    }
    if (isPlayable) {
        if (!onSpline) {
            const Vec3 to{x, p.y, z};
            if (engine::Rigidbody* body = rb.Get())
                body->MovePosition(to);
            else
                o.SetPosition(to);
        }
        if (wide) {
            if (engine::Rigidbody* body = rb.Get())
                body->MoveRotation(engine::EulerToQuat({0, rotationY, 0}));
            else
                o.SetEuler({0, rotationY, 0});
        }
    }
    // The load needs the sideways speed really made this step, which is 0 once the limit is
    // reached. On a spline it runs along the sweeper's own right, elsewhere along world x.
    if (onSpline)
        HoldLoad(isPlayable ? (splineOffsetX - offsetBefore) / dt : 0, o.Rotation() * Vec3(1, 0, 0));
    else
        HoldLoad(isPlayable ? (x - p.x) / dt : 0, Vec3(1, 0, 0));
    if (wide) HoldMouth(Vec3((x - p.x) / dt, 0, (z - p.z) / dt));
    if (engine::Object* c = trnCatcher.Get()) {
        // The catcher gets the pose asked for in this step, so that it moves together with the
        // body and does not trail it.
        const Vec3 at = onSpline || !isPlayable ? o.Position() : Vec3(x, p.y, z);
        const engine::Quat rot = wide && isPlayable ? engine::EulerToQuat({0, rotationY, 0}) : o.Rotation();
        if (auto* body = c->GetComponent<engine::Rigidbody>()) {
            body->MovePosition(at);
            body->MoveRotation(rot);
        } else {
            c->SetPosition(at);
            c->SetRotation(rot);
        }
    }
}

// Adds the same dt * speed as the sweeper's own advance, which keeps their distance along the
// road. Sideways the camera takes the full step on Wide levels, half of it when the remote
// movingCamera is set, and otherwise none.
void Sweeper::MoveCamera(float s) {
    engine::Object* cam = camera.Get();
    if (!cam) return;
    const float dt = GetTime().deltaTime;
    const bool wide = IsType(game, Level::Type::Wide);
    const bool moving = game->remote && game->remote->movingCamera;
    const float lateral = wide ? s : moving ? 0.5f * s : 0.f;
    cam->SetPosition(cam->Position() + Vec3(lateral, 0, dt * speed));
}

// Moves by fixed amounts per physics step, without dt, so its duration depends on the step rate.
// Both directions turn 2 degrees per unit of height: the dive goes 0.1 down and 0.2 degrees a step
// until y is 1.5, the rise 0.125 up and 0.25 degrees until y is 7.
void Sweeper::TunnelCamera() {
    if (engine::Animator* a = animAnimal.Get()) a->speed = 3;
    engine::Object* cam = camera.Get();
    if (!cam) return;
    const Vec3 pos = cam->Position();
    const float pitch = cam->Euler().x;
    if (animCamera == -1) {
        if (pos.y > 1.5f) {
            cam->SetPosition(pos + Vec3(0, float(animCamera) / 10.f, 0));
            cam->SetEuler({pitch + float(animCamera) / 5.f, 0, 0});
        } else {
            animCamera = 0;
        }
    } else if (animCamera == 1) {
        if (pos.y < 7.f) {
            cam->SetPosition(pos + Vec3(0, float(animCamera) * 0.125f, 0));
            cam->SetEuler({pitch + float(animCamera) * 0.25f, 0, 0});
        } else {
            // Cleared before the call, so the rise is over by the time the level is completed.
            animCamera = 0;
            game->LevelComplete();
        }
    }
}

void Sweeper::Update() {
    if (!game) game = GameManager::Instance;
    if (!game) return;
    if (const RemoteValues* r = game->remote.get()) {
        // Acts only when the remote value changes; copying it every frame would undo the slowing
        // that reduceSpeed does.
        if (initSpeed != r->sweeperSpeed && !IsType(game, Level::Type::Wide))
            speed = initSpeed = r->sweeperSpeed;
        if (thrust != r->sweeperThrust) thrust = r->sweeperThrust;
    }
    if (isMagnetize) Magnetize();
    if (isInPrize) {
        // Drains 25 a second, so from 100 the threshold of 10 is reached after 3.6 seconds.
        // Clearing isInPrize then makes sure the coasting is started once.
        game->energyCount -= 25.f * GetTime().deltaTime;
        if (game->energyCount <= 10) {
            game->energyCount = 0;
            isInPrize = false;
            reduceSpeed();
        }
    }
}

void Sweeper::reduceSpeed() {
    speed -= 0.1f;
    if (speed <= 0) {
        speed = 0;
        return;
    }
    // Each call books the next until speed reaches 0. From 5.5 that takes about 55 steps, roughly
    // 1.3 seconds.
    Invoke("reduceSpeed", 0.023);
}

void Sweeper::Play() {
    if (!game) game = GameManager::Instance;
    // Play also resumes a run, as GoCenterX does after its slide, so the game is started only if
    // it is not already playing.
    if (game && !game->isPlaying) game->PlayGame();
    play = true;
    if (engine::Object* c = trnCatcher.Get()) c->SetActive(true);
    if (engine::BoxCollider* b = bcBlocker.Get()) b->SetEnabled(true);
    if (!game) return;
    if (game->isChallenging && game->crm) game->crm->Set(std::string("Challenge"), nrbf::Value(true));
    // Moves the stored index on by one, wrapping from 4 to 0, at the first stage from level 3 when
    // no fixed or start power-up is active. A missing or non-integer entry counts as 0, so 1 is
    // stored.
    if (id != 1 && id != 2 && game->level >= 3 && !isFixPowerUp && !isStartPowerUp && game->stage == 1 &&
        game->crm) {
        int v = 0;
        if (const nrbf::Value* cur = game->crm->Find(std::string("StartPowerIndex")))
            if (const int* i = cur->As<int>()) v = *i;
        game->crm->Set(std::string("StartPowerIndex"), nrbf::Value((v + 1) % 5));
    }
    if (animal.Get()) {
        if (engine::Animator* a = animAnimal.Get()) a->SetTrigger("Push");
        // Turns the animal back from the -180 degrees that LevelComplete gives it.
        if (engine::Object* l = lyrAnimal.Get()) engine::Tweens::Of(GetWorld()).LocalRotate(l, Vec3(0), 0.3f);
    }
}

void Sweeper::Stop() {
    play = false;
}

void Sweeper::GoCenterX() {
    engine::Tweens& tw = engine::Tweens::Of(GetWorld());
    // The slide may outlive the sweeper, so its end handler goes through a reference that it
    // checks, not through a bare this.
    engine::Ref<Sweeper> self(this);
    tw.MoveX(&GetObject(), 0, 0.5f).SetUpdateOnPhysicsStep().OnComplete([self] {
        if (Sweeper* s = self.Get()) {
            // From here LateralLimit uses the narrow limits. The offsets are zeroed with it, since
            // the sweeper now stands at x = 0 and steering counts from there.
            s->isGoneCenterInWide = true;
            s->initX = 0;
            s->splineOffsetX = 0;
            s->Play();
        }
    });
    if (engine::Object* cam = camera.Get()) tw.MoveX(cam, 0, 0.5f).SetUpdateOnPhysicsStep();
}

void Sweeper::SetSpline() {
    if (!game) game = GameManager::Instance;
    Level* level = CurrentLevel(game);
    engine::SplineFollower* follower = splineFollower.Get();
    engine::Object* cf = game ? game->cameraSplineFollower.Get() : nullptr;
    auto* camFollower = cf ? cf->GetComponent<engine::SplineFollower>() : nullptr;
    // Riding needs a Curly level, a follower and a spline; if one is missing the sweeper falls
    // back to driving straight.
    if (!level || level->type != Level::Type::Curly || !follower || !level->splineComputer) {
        DisableSpline();
        return;
    }
    for (engine::SplineFollower* f : {follower, camFollower}) {
        if (!f) continue;
        f->SetEnabled(true);
        f->spline = level->splineComputer;
        f->space = &level->GetObject();
        // The followers wait at the start of the spline until the first drag in FixedUpdate gives
        // them curlySpeed.
        f->followSpeed = 0;
        f->motionOffset = {0, 0};
        f->Restart(0);
    }
    if (engine::Object* cam = camera.Get(); cam && cf) {
        cam->SetParent(nullptr);
        cam->SetPosition(Vec3(0));
        cam->SetParent(cf, false);
        cam->SetLocalPosition(game->cameraDist);
    }
}

void Sweeper::DisableSpline() {
    engine::Object* cf = game ? game->cameraSplineFollower.Get() : nullptr;
    auto* camFollower = cf ? cf->GetComponent<engine::SplineFollower>() : nullptr;
    for (engine::SplineFollower* f : {splineFollower.Get(), camFollower}) {
        if (!f) continue;
        f->followSpeed = 0;
        f->SetEnabled(false);
        f->spline.reset();
    }
    if (engine::Object* cam = camera.Get(); cam && game) {
        cam->SetParent(nullptr);
        cam->SetLocalPosition(Vec3(0));
        const Vec3 p = GetObject().Position();
        // Taking the steering offset out centres the camera on the road, not on the sweeper: at x
        // 1.2 with an offset of 1.2, it is placed from x 0.
        cam->SetPosition(Vec3(p.x - splineOffsetX, p.y, p.z) + game->cameraDist);
        cam->SetEuler({game->cameraAngle, 0, 0});
    }
    const Level* level = CurrentLevel(game);
    // Steering on a straight road counts from the level's own x.
    initX = level ? level->xPos : 0;
}

void Sweeper::LevelComplete() {
    if (!game) game = GameManager::Instance;
    play = isFixPowerUp = isStartPowerUp = isGoneCenterInWide = false;
    isPlayable = true;
    speed = initSpeed;
    animCamera = 0;
    if (engine::Object* c = game ? game->trnCatcher.Get() : nullptr) c->SetActive(true);
    if (animal.Get()) {
        if (engine::Object* l = lyrAnimal.Get()) l->SetLocalEuler({0, -180, 0});
        if (engine::Animator* a = animAnimal.Get()) {
            a->speed = 1.4f;
            a->SetTrigger("Dance");
        }
    }
    // A challenge run keeps its position, camera and offsets; only the driving state and the
    // animal above are reset.
    if (game && game->isChallenging) return;
    GetObject().SetPosition(Global::sweeperPos);
    GetObject().SetRotation(engine::Quat(1, 0, 0, 0));
    if (engine::Object* cam = camera.Get()) {
        cam->SetParent(nullptr);
        cam->SetPosition(Global::sweeperPos + (game ? game->cameraDist : Vec3(0, 6.1f, -6.46f)));
        cam->SetEuler({game ? game->cameraAngle : 25.f, 0, 0});
    }
    splineOffsetX = initX = 0;
    rotationY = holdYaw_ = 0;
    // Must come last: it places the camera from the position and offset just reset, and off a
    // spline replaces the zero in initX with the level's xPos.
    SetSpline();
}
