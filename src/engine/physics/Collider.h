#pragma once
// Colliders: the shapes a scene object has in the physics simulation. The colliders on an object with a
// Rigidbody and on its children (down to the next Rigidbody) form that body's shape; colliders with no
// Rigidbody above them are static, grouped per object. Sizes follow the object's scale.
#include <memory>
#include <vector>

#include "engine/physics/PhysicMaterial.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderRec;
struct WorldImpl;
}  // namespace physics_detail

struct Mesh;

enum class ColliderShape { Box, Sphere, Capsule, Cylinder, Cone, ConvexMesh, TriangleMesh };

class Collider : public Component {
  public:
    // Copies the settings; the copy joins the simulation once attached to an active object.
    Collider(const Collider& o);
    ~Collider() override;

    ColliderShape Shape() const { return shape_; }
    // A trigger reports OnTriggerEnter/Exit and lets everything pass through.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Offset of the shape's centre in the object's local space (ignored by mesh colliders).
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    const PhysicMaterial& Material() const { return material_; }
    void SetMaterial(const PhysicMaterial& material);

    // The body this collider belongs to; null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // The point of this collider nearest to `p`, in world space (`p` itself when inside a solid shape;
    // a triangle mesh has no inside, only its surface).
    Vec3 ClosestPoint(const Vec3& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    // Size or shape changed: the body is rebuilt before the next step or query.
    void GeometryChanged();
    void SetShape(ColliderShape shape);

  private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    ColliderShape shape_;
    bool isTrigger_ = false;
    Vec3 center_{0};
    PhysicMaterial material_;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider final : public Collider {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<BoxCollider>(); }
    BoxCollider() : Collider(ColliderShape::Box) {}
    explicit BoxCollider(const Vec3& size, const Vec3& center = Vec3(0));
    // Full edge lengths in the object's local space.
    const Vec3& Size() const { return size_; }
    void SetSize(const Vec3& size);
    const char* TypeName() const override { return "BoxCollider"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }

  private:
    Vec3 size_{1};
};

class SphereCollider final : public Collider {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<SphereCollider>(); }
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    explicit SphereCollider(float radius, const Vec3& center = Vec3(0));
    // Scaled by the largest axis of the object's scale.
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    const char* TypeName() const override { return "SphereCollider"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SphereCollider>(*this); }

  private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<CapsuleCollider>(); }
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    CapsuleCollider(float radius, float height, int direction = 1, const Vec3& center = Vec3(0));
    float Radius() const { return radius_; }
    // Total length including both caps.
    float Height() const { return height_; }
    // Axis of the capsule in the object's local space: 0 x, 1 y, 2 z.
    int Direction() const { return direction_; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(int axis);
    const char* TypeName() const override { return "CapsuleCollider"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<CapsuleCollider>(*this); }

  private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

// A shape round about the object's local y axis, centred on its centre: a radius (scaled by the larger
// of the object's x and z scale) and a height (scaled by its y scale).
class RoundCollider : public Collider {
  public:
    float Radius() const { return radius_; }
    // From the bottom face to the top face (a cone's apex).
    float Height() const { return height_; }
    void SetRadius(float radius);
    void SetHeight(float height);

  protected:
    RoundCollider(ColliderShape shape, float radius, float height, const Vec3& center);

  private:
    float radius_;
    float height_;
};

// A cylinder standing on the y axis: what a mesh's many-sided hull would be, at the cost of a
// sphere's contact test.
class CylinderCollider final : public RoundCollider {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<CylinderCollider>(); }
    CylinderCollider() : CylinderCollider(0.5f, 2.f) {}
    CylinderCollider(float radius, float height, const Vec3& center = Vec3(0))
        : RoundCollider(ColliderShape::Cylinder, radius, height, center) {}
    const char* TypeName() const override { return "CylinderCollider"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<CylinderCollider>(*this); }
};

// A cone on the y axis, its base below its centre and its apex above.
class ConeCollider final : public RoundCollider {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<ConeCollider>(); }
    ConeCollider() : ConeCollider(0.5f, 1.f) {}
    ConeCollider(float radius, float height, const Vec3& center = Vec3(0))
        : RoundCollider(ColliderShape::Cone, radius, height, center) {}
    const char* TypeName() const override { return "ConeCollider"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ConeCollider>(*this); }
};

// A mesh's shape in the object's local space. Convex (the default): the convex hull of a point list or
// of a mesh's vertices, for any body. Not convex: the mesh's triangles as they are, for static colliders
// and kinematic bodies (road pieces, ramps); on a dynamic body, or without a mesh, the hull stands in.
// Copies made from templates share the points and the mesh.
class MeshCollider final : public Collider {
  public:
    uint8_t LoopPhases() const override { return PhasesOf<MeshCollider>(); }
    MeshCollider() : Collider(ColliderShape::ConvexMesh) {}
    explicit MeshCollider(std::vector<Vec3> points);
    explicit MeshCollider(std::shared_ptr<const Mesh> mesh, bool convex = true);
    // The hull's points: the mesh's distinct vertex positions when a mesh is set.
    const std::vector<Vec3>& Points() const;
    // A hull of these points; drops the mesh.
    void SetPoints(std::vector<Vec3> points);
    void SetPoints(std::shared_ptr<const std::vector<Vec3>> points);
    // The mesh the shape is made of, read now and whenever the body is rebuilt: set it again after
    // editing the mesh. Null drops it.
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
    const std::shared_ptr<const Mesh>& SharedMesh() const { return mesh_; }
    bool Convex() const { return Shape() == ColliderShape::ConvexMesh; }
    void SetConvex(bool convex);
    const char* TypeName() const override { return "MeshCollider"; }
    const FieldList* Fields() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshCollider>(*this); }

  private:
    std::shared_ptr<const std::vector<Vec3>> points_;
    std::shared_ptr<const Mesh> mesh_;
};

}  // namespace engine
