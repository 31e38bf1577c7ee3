/*
 * Runs a flying blade from its first sighting to the end of its flight. Update waits until the
 * body has been seen, then picks the flight pattern and the colours once, and from then on watches
 * the distance to the driving sweeper. When that is short enough it starts the flight by setting a
 * number on the animator. The blades turn in FixedUpdate independently of all this.
 */
#include "actors/Blender.h"

#include "actors/SweeperView.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace {

void Paint(engine::Object* o, const engine::Color& c) {
    if (!o) return;
    for (auto* r : o->GetComponentsInChildren<engine::MeshRenderer>(true))
        if (engine::MaterialPtr m = r->material()) m->color = c;
}

}  // namespace

Blender::Blender() {
    Bind("StartBlender", &Blender::StartBlender);
    Bind("StartBall", &Blender::StartBall);
    Bind("StopBall", &Blender::StopBall);
    Bind("EndDrone", &Blender::EndDrone);
}

void Blender::RemapRefs(const engine::CloneMap& map) {
    animator = map.Map(animator);
    trnBlender = map.Map(trnBlender);
}

void Blender::Awake() {
    // Update reads whether the body has been seen.
    if (engine::Object* body = rndBody.Get()) engine::WatchVisibilityBelow(*body);
}

void Blender::Update() {
    if (!setUp_) {
        const engine::Object* body = rndBody.Get();
        const auto* r = body ? body->GetComponentInChildren<engine::MeshRenderer>() : nullptr;
        // Only a body with a renderer that is out of sight delays the set-up; a blender without
        // one is set up at once.
        if (r && !r->IsVisible()) return;
        setUp_ = true;
        if (!animator) animator = GetObject().GetComponent<engine::Animator>();
        if (flyMode == Drone::FlyMode::Random) flyMode = Drone::FlyMode(GetWorld().GetRandom().Range(0, 4));
        const GameManager* gm = GameManager::Instance;
        const int level = gm ? gm->level : 1;
        // The colour changes every five levels: levels 1 to 4 use entry 0, levels 5 to 9 entry 1,
        // wrapping round at the end of the list.
        Paint(rndBody.Get(), Global::droneColors[size_t(level / 5) % Global::droneColors.size()]);
        Paint(rndPropeller.Get(),
              Global::propellerColors[size_t(level / 5) % Global::propellerColors.size()]);
    }
    const GameManager* gm = GameManager::Instance;
    // isRunning lets the flight start only once. Driving must stay ahead of the distance, which
    // reads through gm and its sweeper.
    if (!isRunning && sweeper_view::Driving(gm) &&
        glm::distance(gm->sweeper->GetObject().Position(), GetObject().Position()) < Global::DroneWakeUp) {
        isRunning = true;
        StartBlender();
    }
}

void Blender::FixedUpdate() {
    engine::Object& o = trnBlender ? *trnBlender.Get() : GetObject();
    // The turn is multiplied on the right, so it goes about the part's own y axis even when a clip
    // tilts it. A step of 0.02 s adds 12 degrees.
    o.SetLocalRotation(o.LocalRotation() * engine::EulerToQuat({0, SpinSpeed * GetTime().deltaTime, 0}));
}

void Blender::StartBlender() {
    // Update has already replaced Random by a concrete pattern when it calls this.
    if (engine::Animator* a = animator.Get()) a->SetInteger("FlyMode", int(flyMode));
}

void Blender::EndDrone() {
    GetObject().SetActive(false);
}

const engine::FieldList* Blender::Fields() const {
    static const auto fields = engine::FieldSet<Blender>()
                                   .Enum("flyMode", &Blender::flyMode, Drone::flyModeNames)
                                   .Path("rndPropeller", &Blender::rndPropeller)
                                   .Path("rndBody", &Blender::rndBody)
                                   .Path("trnBlender", &Blender::trnBlender);
    return &fields;
}
