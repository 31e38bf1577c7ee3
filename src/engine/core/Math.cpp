#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 360.f - 1e-4f) r = 0;
    return r;
}
}  // namespace

Color Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat EulerToQuat(const Vec3& d) {
    Vec3 r = glm::radians(d);
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 QuatToEuler(const Quat& qIn) {
    // R = Ry * Rx * Rz. Row 1 of R is (cx*sz, cx*cz, -sx); columns 0 and 2 of row 0/2 give yaw.
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row].
    float m12 = m[2][1];  // row 1, col 2 = -sin(x)
    float sx = std::clamp(-m12, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);  // row0 col2 = cx*sy, row2 col2 = cx*cy
        z = std::atan2(m[0][1], m[1][1]);  // row1 col0 = cx*sz, row1 col1 = cx*cz
    } else {
        // Gimbal lock: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}

}  // namespace engine
