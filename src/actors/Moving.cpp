/*
 * Computes a new local position and rotation on each physics step, then applies them through a
 * kinematic body if there is one, or directly to the object. _direction carries the slide's
 * heading from one step to the next.
 */
#include "actors/Moving.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"

using engine::Vec3;

void Moving::Start() {
    _direction = 1;
}

// Turning happens only after a bound is passed, so the value can overshoot by up to a step. With
// bounds -2 and 2, v = 2.1 and step 0.1, the direction flips to -1 and the result is 2.0. Testing
// the direction as well prevents a second flip while v is still outside.
float Moving::Slide(float v, int& direction, float start, float end, float step) {
    if (direction == -1 && v < start)
        direction = 1;
    else if (direction == 1 && v > end)
        direction = -1;
    return v + step * float(direction);
}

void Moving::FixedUpdate() {
    engine::Object& o = GetObject();
    const float dt = GetTime().deltaTime;
    Vec3 p = o.LocalPosition();
    if (move == Move::X) p.x = Slide(p.x, _direction, offsetStart, offsetEnd, dt * speed);
    if (move == Move::Y) p.y = Slide(p.y, _direction, offsetStart, offsetEnd, dt * speed);
    engine::Quat q = o.LocalRotation();
    // The sign is reversed: angular 90 over 0.02 s turns by -1.8 degrees about local y.
    if (angular != 0) q = q * engine::EulerToQuat({0, -float(angular) * dt, 0});
    const bool slides = move == Move::X || move == Move::Y;
    engine::Rigidbody* rb = engine::Rigidbody::MovedThrough(o);
    if (rb && rb->IsKinematic()) {
        const engine::Object* parent = o.Parent();
        // The body takes world coordinates, so the local results are first converted through the
        // parent. Returning afterwards leaves the movement to the body.
        if (slides) rb->MovePosition(parent ? parent->TransformPoint(p) : p);
        if (angular != 0) rb->MoveRotation(parent ? parent->Rotation() * q : q);
        return;
    }
    if (slides) o.SetLocalPosition(p);
    if (angular != 0) o.SetLocalRotation(q);
}

const engine::FieldList* Moving::Fields() const {
    static const auto fields =
        engine::FieldSet<Moving>()
            .Enum("move", &Moving::move,
                  {{"None", Moving::Move::None}, {"X", Moving::Move::X}, {"Y", Moving::Move::Y}})
            .Value("speed", &Moving::speed)
            .Value("angular", &Moving::angular)
            .Value("offsetStart", &Moving::offsetStart)
            .Value("offsetEnd", &Moving::offsetEnd);
    return &fields;
}
