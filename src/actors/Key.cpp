/*
 * Spins a key and collects it when the sweeper's trigger contact arrives. Explode adds to the game
 * manager's key count, hides the visible parts, plays the effects and reports the event, then
 * leaves Hide to switch the object off a second later. _isExploded makes sure that repeated
 * contacts during that second add no second key.
 */
#include "actors/Key.h"

#include "actors/Pickups.h"
#include "core/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Haptics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "services/Services.h"

// Explode schedules "Hide" by this name, so the two strings must match.
Key::Key() {
    Bind("Explode", &Key::Explode);
    Bind("Hide", &Key::Hide);
}

void Key::RemapRefs(const engine::CloneMap& map) {
    blast = map.Map(blast);
    renderer = map.Map(renderer);
    audioSource = map.Map(audioSource);
}

void Key::Awake() {
    engine::Object& o = GetObject();
    if (!renderer) renderer = o.GetComponent<engine::MeshRenderer>();
    if (!audioSource) audioSource = pickups::Sound(o, "key");
    if (!blast) blast = pickups::Blast(o);
}

void Key::Start() {
    _isExploded = false;
}

void Key::FixedUpdate() {
    // The skipped calls are not made up for in deltaTime, so the key turns at about half of
    // TurnSpeed on average, near 100 degrees per second.
    if (GetTime().frameCount % 2 != 0) return;
    engine::Object& o = GetObject();
    o.SetLocalRotation(o.LocalRotation() * engine::EulerToQuat({0, TurnSpeed * GetTime().deltaTime, 0}));
}

void Key::OnTriggerEnter(const engine::Contact& c) {
    if (pickups::IsSweeper(c) && GetObject().ActiveInHierarchy()) Explode();
}

void Key::Explode() {
    if (_isExploded) return;
    _isExploded = true;
    GameManager* gm = GameManager::Instance;
    // Without a game manager no key is counted, but the effects still play and the event reports
    // level 0.
    if (gm) {
        gm->key += 1;
        gm->keyLevel = gm->level;
    }
    // Only the renderer is switched off, not the object, because the blast and sound still need it
    // for the next second.
    if (engine::MeshRenderer* r = renderer.Get()) r->SetEnabled(false);
    if (engine::Object* l = light.Get()) l->SetActive(false);
    if (engine::Object* p = particle.Get()) p->SetActive(false);
    if (engine::ParticleSystem* b = blast.Get()) b->Play();
    if (gm && gm->haptic) engine::Haptics::Play(engine::Haptics::Kind::MediumImpact);
    if (engine::AudioSource* a = audioSource.Get()) a->Play();
    Invoke("Hide", 1.0);
    const int level = gm ? gm->level : 0;
    Services::Report("analytics", [&] { Services::Analytics().Event("key_collected", level, std::nullopt); });
}

void Key::Hide() {
    GetObject().SetActive(false);
    SetEnabled(false);
}

const engine::FieldList* Key::Fields() const {
    static const auto fields = engine::FieldSet<Key>()
                                   .Path("light", &Key::light)
                                   .Path("particle", &Key::particle)
                                   .Path("blast", &Key::blast);
    return &fields;
}
