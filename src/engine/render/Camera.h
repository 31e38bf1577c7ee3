#pragma once
// A perspective camera looking along its object's forward (+z). Screen points are render pixels with
// the origin at the top left; their z is the distance in front of the camera, in world units.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

namespace engine {

class World;

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
};

class Camera : public ComponentOf<Camera> {
  public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    Color backgroundColor = Color::Bytes(140, 200, 255);  // the clear colour
    uint32_t cullingMask = 0xffffffffu;                   // layers drawn and tested for visibility
    int depth = 0;

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* Main(World& world);

    // Render size (pixels) and its aspect ratio, width over height.
    Vec2 PixelSize() const;
    float Aspect() const;

    // GL eye space (right-handed, looking along -z): the game's z is flipped here and only here.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }
    Frustum ViewFrustum() const { return Frustum(ViewProjection()); }

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // `screen.z` is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ScreenPointToRay(Vec2 screen) const;

    void Awake() override;
    const char* TypeName() const override { return "Camera"; }
    const FieldList* Fields() const override;
};

}  // namespace engine
