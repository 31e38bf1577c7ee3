/*
 * Advances a distance along the spline each physics step and turns it into a pose for the object.
 * FixedUpdate moves the distance and applies the wrap rule, while Restart and SetDistance set it
 * directly; all of them end in Place, which takes its pose from CurrentSample.
 */
#include "engine/path/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace engine {

void SplineFollower::Restart(double distance) {
    ended_ = false;
    direction_ = 1;
    SetDistance(distance);
}

void SplineFollower::SetDistance(double distance) {
    double length = spline ? spline->Length() : 0;
    // Without a spline the length is 0 and any distance becomes 0, so assign the spline first.
    distance_ = std::clamp(distance, 0.0, length);
    Place(true);
}

double SplineFollower::Percent() const {
    double length = spline ? spline->Length() : 0;
    return length > 0 ? distance_ / length : 0;
}

PathSample SplineFollower::CurrentSample() const {
    PathSample s = spline ? spline->Evaluate(distance_) : PathSample{};
    // The offset is added before the frame's transform, so it follows the path's own right and up
    // and turns with the frame.
    s.position += s.Right() * motionOffset.x + s.Up() * motionOffset.y;
    if (Object* frame = space.Get()) {
        s.position = frame->TransformPoint(s.position);
        s.rotation = frame->Rotation() * s.rotation;
        s.tangent = frame->TransformDirection(s.tangent);
    }
    return s;
}

void SplineFollower::FixedUpdate() {
    if (!spline) return;
    double length = spline->Length();
    double d = distance_ + double(followSpeed) * direction_ * GetTime().fixedDeltaTime;
    bool reachedEnd = false;
    switch (wrap) {
        case Wrap::Stop:
            // Only the far end reports; driving backwards just halts at 0. The latch keeps later
            // steps at the end silent.
            if (d >= length && followSpeed != 0) {
                reachedEnd = !ended_;
                ended_ = true;
            }
            d = std::clamp(d, 0.0, length);
            break;
        case Wrap::Loop:
            // floor also handles driving backwards: with length 100, -5 becomes 95 and 105 becomes
            // 5.
            d = length > 0 ? d - std::floor(d / length) * length : 0;
            break;
        case Wrap::PingPong:
            if (d > length || d < 0) {
                // The overshoot is reflected: with length 100, 103 becomes 97. The clamp below
                // catches a step longer than the path, where 250 reflects to -50 and is held at 0.
                d = d > length ? 2 * length - d : -d;
                direction_ = -direction_;
            }
            d = std::clamp(d, 0.0, length);
            break;
    }
    distance_ = d;
    Place(false);
    // Sent last, so the receiver finds the object already placed and a Restart it makes is not
    // overwritten by this step.
    if (reachedEnd && !endReachedMessage.empty() && !GetObject().SendMessage(endReachedMessage))
        LogWarn("'" + Name() + "' (SplineFollower): nothing answers '" + endReachedMessage + "'");
}

void SplineFollower::Place(bool jump) {
    if (!spline) return;
    PathSample s = CurrentSample();
    Object& o = GetObject();
    Rigidbody* rb = jump ? nullptr : Rigidbody::MovedThrough(o);
    if (rb) {
        rb->MovePosition(s.position);
        if (applyRotation) rb->MoveRotation(s.rotation);
        return;
    }
    o.SetPosition(s.position);
    if (applyRotation) o.SetRotation(s.rotation);
}

}  // namespace engine
