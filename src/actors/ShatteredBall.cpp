/*
 * Plays the particle systems below its object whenever it is enabled, and deactivates the object
 * ShowTime seconds after Start.
 */
#include "actors/ShatteredBall.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"

ShatteredBall::ShatteredBall() {
    // Start's Invoke looks Hide up by this name.
    Bind("Hide", &ShatteredBall::Hide);
}

void ShatteredBall::Start() {
    Invoke("Hide", ShowTime);
}

void ShatteredBall::OnEnable() {
    // Each showing replays the burst.
    for (auto* p : GetObject().GetComponentsInChildren<engine::ParticleSystem>()) p->Play();
}

void ShatteredBall::Hide() {
    GetObject().SetActive(false);
}

const engine::FieldList* ShatteredBall::Fields() const {
    static const auto fields = engine::FieldSet<ShatteredBall>();
    return &fields;
}
