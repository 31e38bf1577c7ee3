#pragma once
// Surface properties of a collider: friction, bounce and how two surfaces combine them.
namespace engine {

// When two colliders use different modes, the later one in this list wins.
enum class PhysicCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
    float friction = 0.6f;   // Coulomb friction coefficient
    float bounciness = 0.f;  // 0 = no bounce, 1 = keeps its speed
    PhysicCombine frictionCombine = PhysicCombine::Average;
    PhysicCombine bounceCombine = PhysicCombine::Average;
    bool operator==(const PhysicMaterial&) const = default;
};

// The value two touching surfaces use.
float CombinePhysic(float a, PhysicCombine modeA, float b, PhysicCombine modeB);

}  // namespace engine
