#pragma once
// Carries its object along a spline at `followSpeed` units a second, inside the physics step, placing it
// `motionOffset` to the side (x, along the path's right) and above (y) the centre line and facing along
// the spline. It keeps placing the object while stopped, so changing the offset moves it sideways.
// On an object with a Rigidbody, following moves the body (MovePosition/MoveRotation: a kinematic body
// pushes what it meets); Restart and SetDistance jump, teleporting it.
// Every field is plain data, so copies made from templates follow on their own and report to their own
// object.
#include <memory>
#include <string>

#include "engine/path/Spline.h"
#include "engine/scene/Component.h"

namespace engine {

class SplineFollower : public ComponentOf<SplineFollower> {
  public:
    enum class Wrap {
        Stop,      // halt at the end and report it once
        Loop,      // start again at the beginning (closed roads)
        PingPong,  // turn round at each end
    };

    std::shared_ptr<const Spline> spline;
    float followSpeed = 0;  // units per second; negative drives backwards
    Vec2 motionOffset{0};   // x to the right of the path, y up from it
    Wrap wrap = Wrap::Stop;
    bool applyRotation = true;
    // Spline points are local to this object when set (a level's road), world space otherwise.
    Ref<Object> space;
    // Method called by name (Object::SendMessage) on this object's components, once each time a Stop
    // follower reaches the end; empty for none.
    std::string endReachedMessage;

    // Jumps to `distance` from the start, places the object there now and re-arms the end report.
    void Restart(double distance = 0);
    // Jumps without re-arming the end report.
    void SetDistance(double distance);
    double Distance() const { return distance_; }
    // Share of the spline travelled, 0..1.
    double Percent() const;
    bool AtEnd() const { return ended_; }
    // The pose the object is given at the current distance.
    PathSample CurrentSample() const;

    void FixedUpdate() override;
    const char* TypeName() const override { return "SplineFollower"; }
    // After the scripts that set its speed and offset, so their changes count in the same step.
    int ExecutionOrder() const override { return 100; }
    const FieldList* Fields() const override;

  private:
    // Through the body's move while following; a jump writes the transform, which teleports a body.
    void Place(bool jump);
    double distance_ = 0;
    int direction_ = 1;
    bool ended_ = false;
};

}  // namespace engine
