/*
 * Moves a walker through waiting, walking, being gathered and shattering. Update holds it still
 * until the game is playing, then sets its walking velocity every frame while _canWalk is true.
 * InSweeper clears that flag, after which Kick can throw the figure with a velocity that lasts.
 * Touching the pit schedules ExplodeOnTray, which uses the shattered copy prepared in Start.
 */
#include "actors/Human.h"

#include "actors/Ball.h"
#include "core/GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "level/Level.h"

using engine::Vec3;

Human::Human() {
    Bind("ExplodeOnTray", &Human::ExplodeOnTray);
    Bind("Kick", &Human::Kick);
    Bind("InSweeper", &Human::InSweeper);
    Bind("OutSweeper", &Human::OutSweeper);
}

void Human::RemapRefs(const engine::CloneMap& map) {
    rigidbody = map.Map(rigidbody);
    asBall = map.Map(asBall);
    anim = map.Map(anim);
    _ballShattered = map.Map(_ballShattered);
}

void Human::Awake() {
    engine::Object& o = GetObject();
    if (!rigidbody) rigidbody = o.GetComponent<engine::Rigidbody>();
    if (!anim) anim = o.GetComponent<engine::Animator>();
    if (!asBall) asBall = o.GetComponent<engine::AudioSource>();
    // A figure without its own audio source gets one here, with the contact clip at half volume.
    if (!asBall) {
        asBall = o.AddComponent<engine::AudioSource>();
        asBall->SetClip("contact");
        asBall->volume = 0.5f;
    }
    if (!goShattered) goShattered = engine::Resources::LoadTemplate("Pickups/Shattered");
}

void Human::Start() {
    _isPlayedSweeperSound = _isSweeperPlay = false;
    _canWalk = true;
    // The animator stays off until Update sees play begin, so the figure does not animate while
    // waiting.
    if (engine::Animator* a = anim.Get()) a->SetEnabled(false);
    if (goShattered)
        if (engine::Object* s = goShattered->Instantiate(GetWorld(), GetObject().Parent(), Vec3(0),
                                                         engine::Quat(1, 0, 0, 0))) {
            // The shattered copy is made in advance and kept inactive, so nothing has to be
            // instantiated at the moment of shattering.
            s->SetActive(false);
            _ballShattered = s;
        }
}

void Human::Update() {
    // _isSweeperPlay latches the start of play. Once it is set, isPlaying is not checked again and
    // the "Walk" trigger is not repeated.
    if (!_isSweeperPlay) {
        const GameManager* gm = GameManager::Instance;
        if (!gm || !gm->isPlaying) return;
        _isSweeperPlay = true;
        if (engine::Animator* a = anim.Get()) {
            a->SetEnabled(true);
            a->SetTrigger("Walk");
        }
    }
    if (_canWalk)
        if (engine::Rigidbody* rb = rigidbody.Get()) rb->SetVelocity({0, 0, -WalkSpeed});
}

void Human::OnCollisionEnter(const engine::Contact& c) {
    // The pit is tested first, so a pit contact is never handled as a sweeper or walker contact.
    // The half second leaves the figure visible on the tray before it shatters.
    if (Ball::IsPit(c)) {
        Invoke("ExplodeOnTray", 0.5);
        PlaySound(false);
    } else if (c.otherName == "Sweeper" && !_isPlayedSweeperSound) {
        _isPlayedSweeperSound = true;
        PlaySound(false);
    } else if (c.otherTag == "Human") {
        InSweeper();
    }
}

// Only Start sets _canWalk again, so a gathered or stopped walker does not resume walking.
void Human::InSweeper() {
    if (engine::Animator* a = anim.Get()) a->SetTrigger("Dance");
    _canWalk = false;
    // Standing figures fill a scoop fast: in a challenge, those gathered pass through one another
    // like its balls, so a load holds a crowd.
    const GameManager* gm = GameManager::Instance;
    const Level* level = gm ? gm->currentLevel.Get() : nullptr;
    if (level && level->type == Level::Type::Challenge) GetObject().layer = Ball::WideLayer;
}

// Does nothing, so _canWalk and the layer stay as InSweeper left them.
void Human::OutSweeper() {}

// InSweeper must have run first, or the next Update overwrites this velocity. The kick goes along
// positive z, opposite to the walk, with a random sideways part.
void Human::Kick() {
    if (engine::Animator* a = anim.Get()) a->SetEnabled(false);
    engine::Random& rnd = GetWorld().GetRandom();
    if (engine::Rigidbody* rb = rigidbody.Get())
        rb->SetVelocity({float(rnd.Range(-10, 9)), 0, float(rnd.Range(15, 17))});
}

void Human::PlaySound(bool isImpact) {
    engine::AudioSource* a = asBall.Get();
    // While the clip is playing, both the sound and the haptic are skipped, so a burst of contacts
    // gives one pulse per clip.
    if (!a || a->IsPlaying()) return;
    a->Play();
    const GameManager* gm = GameManager::Instance;
    if (gm && gm->haptic)
        engine::Haptics::Play(isImpact ? engine::Haptics::Kind::HeavyImpact
                                       : engine::Haptics::Kind::Selection);
}

void Human::ExplodeOnTray() {
    // The copy is null when no template could be loaded in Awake.
    Ball::Shatter(GetObject(), _ballShattered.Get());
}

const engine::FieldList* Human::Fields() const {
    static const auto fields = engine::FieldSet<Human>().Value("sleep", &Human::sleep);
    return &fields;
}
