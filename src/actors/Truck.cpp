/*
 * Drives a truck down the road and unloads it. Update waits for the sweeper to drive and then
 * latches isMoving, which lets FixedUpdate advance the truck and slide its arm on each physics
 * step. Trigger contacts steer the rest: they enable the basket's colliders, which Start switched
 * off, or set isScaling, which Update works off and clears.
 */
#include "actors/Truck.h"

#include "actors/SweeperView.h"
#include "core/GameManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"

using engine::Vec3;

namespace {

void EnableColliders(engine::Object* o, bool on) {
    if (!o) return;
    for (auto* c : o->GetComponents<engine::Collider>()) c->SetEnabled(on);
}

}  // namespace

void Truck::RemapRefs(const engine::CloneMap& map) {
    rigidbody = map.Map(rigidbody);
}

void Truck::Start() {
    if (!rigidbody) rigidbody = GetObject().GetComponent<engine::Rigidbody>();
    isScaling = isMoving = false;
    EnableColliders(basketCollider.Get(), false);
}

void Truck::Update() {
    if (!isMoving && sweeper_view::Driving(GameManager::Instance)) isMoving = true;
    if (isScaling) {
        engine::Object& o = GetObject();
        // Closes a share of the remaining gap each frame, about 0.13 of it at 60 frames per
        // second. The steps keep getting smaller, so the snap below is what ends the scaling.
        float s = engine::Lerp(o.LocalScale().x, TunnelScale, 8 * GetTime().deltaTime);
        if (std::abs(s - TunnelScale) < 1e-4f) s = TunnelScale;
        o.SetLocalScale(Vec3(s));
        if (s == TunnelScale) isScaling = false;
    }
}

void Truck::FixedUpdate() {
    if (!isMoving) return;
    const float dt = GetTime().deltaTime;
    engine::Object& o = GetObject();
    const Vec3 to = o.Position() + o.Forward() * (dt * Speed);
    if (engine::Rigidbody* rb = rigidbody.Get())
        rb->MovePosition(to);
    else
        o.SetPosition(to);
    engine::Object* a = arm.Get();
    if (!a) return;
    Vec3 p = a->LocalPosition();
    // At ArmTime 2.8 this is about 0.36 units per second. The last step may pass ArmEnd by less
    // than one step's travel.
    if (p.z > ArmEnd) p.z -= dt / ArmTime;
    // The tailgate has a body of its own: swept to where it stands on the moved truck, so it holds
    // the load and then lets it roll off the back.
    if (auto* body = a->GetComponent<engine::Rigidbody>(); body && a->Parent() == &o)
        body->MovePosition(to + o.Rotation() * (o.LocalScale() * p));
    else
        a->SetLocalPosition(p);
}

void Truck::OnTriggerEnter(const engine::Contact& c) {
    if (c.otherName == "InTunnel") isScaling = true;
    if (c.otherName == "Door") EnableColliders(basketCollider.Get(), true);
}

const engine::FieldList* Truck::Fields() const {
    static const auto fields = engine::FieldSet<Truck>()
                                   .Value("thrust", &Truck::thrust)
                                   .Path("basketCollider", &Truck::basketCollider)
                                   .Path("arm", &Truck::arm);
    return &fields;
}
