#pragma once
// What a component learns about a contact or trigger with another object.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

namespace engine {

class Object;
class Collider;

struct Contact {
    Ref<Object> other;      // collisions: the other body's object; triggers: the other collider's object
    std::string otherName;  // copied at event time, valid even if the other is gone
    std::string otherTag;
    Ref<Collider> otherCollider;
    Ref<Collider> collider;  // our own collider involved
    Vec3 point{0};           // world contact point (first manifold point), zero for triggers
    Vec3 normal{0};          // from the other body toward ours
    Vec3 relativeVelocity{0};
};

}  // namespace engine
