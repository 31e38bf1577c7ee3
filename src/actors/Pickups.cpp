/*
 * Helpers for objects the sweeper drives over: one decides from a contact whether the sweeper made
 * it, the other two return an object's sound source and its burst, adding them where the object
 * has none.
 */
#include "actors/Pickups.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"

namespace pickups {

bool IsSweeper(const engine::Contact& c) {
    if (c.otherTag == "Sweeper") return true;
    // The touching collider may belong to an untagged part, so the object holding its rigidbody
    // decides.
    if (const engine::Collider* col = c.otherCollider.Get())
        if (const engine::Rigidbody* rb = col->AttachedRigidbody()) return rb->GetObject().tag == "Sweeper";
    return false;
}

engine::AudioSource* Sound(engine::Object& o, const std::string& clip) {
    if (auto* a = o.GetComponent<engine::AudioSource>()) {
        // A source that already has a clip keeps it; the named clip only fills a gap.
        if (!a->clip) a->SetClip(clip);
        return a;
    }
    auto* a = o.AddComponent<engine::AudioSource>();
    a->SetClip(clip);
    return a;
}

engine::ParticleSystem* Blast(engine::Object& o) {
    // A "Blast" child without a particle system does not count, and a new child is made.
    if (engine::Object* b = o.FindChild("Blast"))
        if (auto* p = b->GetComponent<engine::ParticleSystem>()) return p;
    engine::Object* b = o.GetWorld().CreateObject("Blast", &o);
    b->SetLocalPosition({0, 0.5f, 0});
    auto* p = b->AddComponent<engine::ParticleSystem>();
    p->ApplyPreset(engine::ParticleSystem::Preset::Burst);
    p->playOnAwake = false;
    p->colors = {engine::Color::Bytes(255, 230, 80), engine::Color::Bytes(255, 255, 255),
                 engine::Color::Bytes(90, 220, 255)};
    p->Stop(true);
    return p;
}

}  // namespace pickups
