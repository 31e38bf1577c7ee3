/*
 * Turns a camera's object and lens settings into view and projection matrices, and converts points
 * between the world and render pixels. Awake registers the camera with the world's RenderScene,
 * which Main asks later. Nothing is cached: each conversion reads the object's pose and the
 * Display size again, so a moved object or resized picture takes effect at the next call.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Display.h"
#include "engine/render/RenderScene.h"
#include "engine/scene/World.h"

namespace engine {

Camera* Camera::Main(World& world) {
    auto* scene = world.FindSys<RenderScene>();
    return scene ? scene->MainCamera() : nullptr;
}

void Camera::Awake() {
    GetWorld().Sys<RenderScene>().Add(this);
}

Vec2 Camera::PixelSize() const {
    return {float(Display::Width()), float(Display::Height())};
}

float Camera::Aspect() const {
    Vec2 s = PixelSize();
    return s.y > 0 ? s.x / s.y : 1.f;
}

Mat4 Camera::ViewMatrix() const {
    const Object& o = GetObject();
    // Rigid part only: a scaled camera object does not scale the view.
    Mat4 world = glm::translate(Mat4(1), o.Position()) * glm::mat4_cast(o.Rotation());
    // The flip comes after the inverse, so it acts on camera-relative z: a point 5 units ahead
    // ends at eye z -5, which is why WorldToScreenPoint negates eye.z.
    Mat4 flipZ = glm::scale(Mat4(1), Vec3(1, 1, -1));
    return flipZ * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p) const {
    Vec4 eye = ViewMatrix() * Vec4(p, 1);
    Vec4 clip = ProjectionMatrix() * eye;
    float depthAhead = -eye.z;
    // For a perspective projection clip.w equals the distance ahead, so it vanishes for points
    // level with the camera, where the division has no answer.
    if (std::abs(clip.w) < 1e-8f) return {0, 0, depthAhead};
    Vec3 ndc = Vec3(clip) / clip.w;
    Vec2 size = PixelSize();
    return {(ndc.x + 1) * 0.5f * size.x, (1 - ndc.y) * 0.5f * size.y, depthAhead};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
    Vec2 size = PixelSize();
    float ndcX = s.x / size.x * 2 - 1, ndcY = 1 - s.y / size.y * 2;
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point at distance z in front of the camera, in GL eye space.
    Vec4 eye{ndcX * t * Aspect() * s.z, ndcY * t * s.z, -s.z, 1};
    return Vec3(glm::inverse(ViewMatrix()) * eye);
}

Ray Camera::ScreenPointToRay(Vec2 s) const {
    // The origin lies on the near plane, not at the camera; the second point, one unit deeper,
    // gives the direction.
    Vec3 near = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    Vec3 far = ScreenToWorldPoint({s.x, s.y, nearClipPlane + 1});
    return {near, glm::normalize(far - near)};
}

}  // namespace engine
