#pragma once
// Vector types and rotation helpers in the game's frame: +x right, +y up, +z forward (left-handed).
// Rotations use the ordinary matrix formulas on these coordinates, so a positive yaw turns +z toward +x.
// Euler angles are degrees, applied Z first, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    // Colour from 0..255 components, as design tables give them.
    static constexpr Color Bytes(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    bool operator==(const Color&) const = default;
};
Color Lerp(const Color& a, const Color& b, float t);

// Quaternion for Euler degrees (x pitch, y yaw, z roll), applied Z, then X, then Y.
Quat EulerToQuat(const Vec3& degrees);
// Euler degrees in the same order, each in [0, 360).
Vec3 QuatToEuler(const Quat& q);

float Lerp(float a, float b, float t);  // t clamped to 0..1
float MoveTowards(float current, float target, float maxDelta);
float Clamp(float v, float lo, float hi);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);  // t clamped to 0..1

constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kRight{1, 0, 0};

}  // namespace engine
