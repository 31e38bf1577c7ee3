// The fields of the physics components, for data files and template copies.
#include "engine/EngineComponents.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"

namespace engine {

namespace {

using nlohmann::json;

// Names are matched letter for letter, so "maximum" is not found.
const std::initializer_list<std::pair<const char*, PhysicCombine>> kCombine = {
    {"Average", PhysicCombine::Average},
    {"Minimum", PhysicCombine::Minimum},
    {"Multiply", PhysicCombine::Multiply},
    {"Maximum", PhysicCombine::Maximum}};

// Returns whether a mode was set. An absent key is no error and leaves `out` alone, so the default
// or the base's mode stays; a value that is not a string or not in the table also leaves it alone,
// but is reported.
bool ReadCombine(const FieldReader& m, const char* key, PhysicCombine& out) {
    const json* v = m.Get(key);
    if (!v) return false;
    if (v->is_string())
        for (const auto& [name, mode] : kCombine)
            if (v->get<std::string>() == name) {
                out = mode;
                return true;
            }
    m.Bad(key, "one of Average, Minimum, Multiply, Maximum");
    return false;
}

// "material": "Ice" (a named physic material) or {"friction": 0, "bounciness": 0.8, "bounceCombine":
// "Maximum"} (starting from the defaults, or from "base").
void ReadPhysicMaterial(Collider& c, const json& v, const FieldReader& r) {
    // A bare name takes over the named material whole. When no such material exists, the error is
    // logged and the collider keeps the one it has.
    if (v.is_string()) {
        if (auto named = Assets<PhysicMaterial>::Find(v.get<std::string>()))
            c.SetMaterial(*named);
        else
            r.ctx.Error(r.obj.name + ": " + r.type + " 'material': no physic material named '" +
                        v.get<std::string>() + "'");
        return;
    }
    if (!v.is_object()) return r.Bad("material", "a physic material's name or an object of its fields");
    FieldReader m(r.obj, v, r.ctx, r.type + " material");
    PhysicMaterial pm;
    std::string base;
    // The base has to be copied before the other fields are read, because it overwrites `pm` as a
    // whole. With {"base": "Ice", "friction": 0.2} the friction becomes 0.2 and the rest stays as
    // in Ice.
    if (m.Read("base", base)) {
        if (auto named = Assets<PhysicMaterial>::Find(base))
            pm = *named;
        else
            r.ctx.Error(r.obj.name + ": " + m.type + " 'base': no physic material named '" + base + "'");
    }
    m.Read("friction", pm.friction);
    m.Read("bounciness", pm.bounciness);
    ReadCombine(m, "frictionCombine", pm.frictionCombine);
    ReadCombine(m, "bounceCombine", pm.bounceCombine);
    // A misspelt key would otherwise go unnoticed. It is reported but does not stop the material
    // from being applied with the fields that were read. A new field has to be added to this list
    // as well as to the reads above.
    for (const auto& [key, value] : v.items())
        if (key != "base" && key != "friction" && key != "bounciness" && key != "frictionCombine" &&
            key != "bounceCombine")
            r.ctx.Error(r.obj.name + ": " + m.type + " has no field '" + key + "'");
    c.SetMaterial(pm);
}

// The set is built on the first call and lives until the program ends, which matters because the
// collider types below include it by address.
const FieldSet<Collider>& ColliderFields() {
    static const auto fields = FieldSet<Collider>()
                                   .Value("isTrigger", &Collider::SetTrigger)
                                   .Value("center", &Collider::SetCenter)
                                   .Custom("material", ReadPhysicMaterial);
    return fields;
}

// "mesh": "Scoop": the named mesh's hull, or its triangles with "convex": false.
void ReadMesh(MeshCollider& c, const json& v, const FieldReader& r) {
    if (!v.is_string()) return r.Bad("mesh", "the name of a mesh");
    MeshPtr mesh = Assets<Mesh>::Find(v.get<std::string>());
    // A mesh without vertices is treated like a missing one, since no hull or triangles can be
    // made from it. The collider then keeps the shape it had.
    if (!mesh || mesh->vertices.empty()) {
        r.ctx.Error(r.obj.name + ": MeshCollider 'mesh': no mesh with vertices named '" +
                    v.get<std::string>() + "'");
        return;
    }
    c.SetSharedMesh(mesh);
}

// Takes the list whole or not at all: one bad entry reports the error and returns before
// SetPoints, so the collider never gets half a list.
void ReadPoints(MeshCollider& c, const json& v, const FieldReader& r) {
    std::vector<Vec3> points;
    if (v.is_array())
        for (const json& p : v) {
            // The order of the tests matters: the size is checked before the three elements are
            // indexed, and their types before they are converted to floats.
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
                return r.Bad("points", "an array of [x, y, z] points");
            points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        }
    // Catches both an empty array and a value that is not an array, since neither adds a point.
    if (points.empty()) return r.Bad("points", "an array of [x, y, z] points");
    c.SetPoints(std::move(points));
}

// Several names may be combined, and "Position", "Rotation" and "All" stand beside the single
// axes.
const std::initializer_list<std::pair<const char*, uint32_t>> kFreeze = {
    {"None", FreezeNone},           {"PositionX", FreezePositionX},
    {"PositionY", FreezePositionY}, {"PositionZ", FreezePositionZ},
    {"RotationX", FreezeRotationX}, {"RotationY", FreezeRotationY},
    {"RotationZ", FreezeRotationZ}, {"Position", FreezePosition},
    {"Rotation", FreezeRotation},   {"All", FreezeAll}};

// "constraints": ["PositionY", "Rotation"]: the frozen axes.
void ReadConstraints(Rigidbody& b, const json& v, const FieldReader& r) {
    const char* what = "an array of PositionX/Y/Z, RotationX/Y/Z, Position, Rotation, All";
    if (!v.is_array()) return r.Bad("constraints", what);
    // Flags are gathered by OR, so order and repeats do not matter: ["PositionY", "Rotation"]
    // gives FreezePositionY | FreezeRotation. An empty array leaves FreezeNone and so lifts the
    // constraints.
    uint32_t flags = FreezeNone;
    for (const json& name : v) {
        bool known = false;
        if (name.is_string())
            for (const auto& [n, f] : kFreeze)
                if (name.get<std::string>() == n) {
                    flags |= f;
                    known = true;
                }
        // One unknown name or non-string entry rejects the whole list before SetConstraints is
        // reached, so the body keeps the constraints it had.
        if (!known) return r.Bad("constraints", what);
    }
    b.SetConstraints(flags);
}

}  // namespace

// The list is made once and shared by every Rigidbody. The pointer stays valid for the life of the
// program, so callers do not own it.
const FieldList* Rigidbody::Fields() const {
    static const auto fields =
        FieldSet<Rigidbody>()
            .Value("mass", &Rigidbody::SetMass)
            .Value("drag", &Rigidbody::SetDrag)
            .Value("angularDrag", &Rigidbody::SetAngularDrag)
            .Value("maxAngularVelocity", &Rigidbody::SetMaxAngularVelocity)
            .Value("useGravity", &Rigidbody::SetUseGravity)
            .Value("isKinematic", &Rigidbody::SetKinematic)
            .Custom("constraints", ReadConstraints)
            .Enum("collisionDetection", &Rigidbody::SetCollisionDetection,
                  {{"Discrete", CollisionDetection::Discrete},
                   {"Continuous", CollisionDetection::Continuous},
                   {"ContinuousDynamic", CollisionDetection::ContinuousDynamic},
                   {"ContinuousSpeculative", CollisionDetection::ContinuousSpeculative}})
            .Value("velocity", &Rigidbody::SetVelocity)
            .Value("angularVelocity", &Rigidbody::SetAngularVelocity);
    return &fields;
}

const FieldList* BoxCollider::Fields() const {
    // ColliderFields() finishes its own static before this one is complete, so it is also
    // destroyed after it and the included address stays good.
    static const auto fields =
        FieldSet<BoxCollider>().Include(&ColliderFields()).Value("size", &BoxCollider::SetSize);
    return &fields;
}

const FieldList* SphereCollider::Fields() const {
    static const auto fields =
        FieldSet<SphereCollider>().Include(&ColliderFields()).Value("radius", &SphereCollider::SetRadius);
    return &fields;
}

// The "direction" names map to axis numbers, "X" to 0, "Y" to 1 and "Z" to 2, which is the form
// SetDirection takes.
const FieldList* CapsuleCollider::Fields() const {
    static const auto fields =
        FieldSet<CapsuleCollider>()
            .Include(&ColliderFields())
            .Value("radius", &CapsuleCollider::SetRadius)
            .Value("height", &CapsuleCollider::SetHeight)
            .Enum("direction", &CapsuleCollider::SetDirection, {{"X", 0}, {"Y", 1}, {"Z", 2}});
    return &fields;
}

namespace {

// A middle layer shared by the cylinder and the cone: it includes the common collider fields, so
// those two get isTrigger, center and material through it.
const FieldSet<RoundCollider>& RoundFields() {
    static const auto fields = FieldSet<RoundCollider>()
                                   .Include(&ColliderFields())
                                   .Value("radius", &RoundCollider::SetRadius)
                                   .Value("height", &RoundCollider::SetHeight);
    return fields;
}

}  // namespace

const FieldList* CylinderCollider::Fields() const {
    static const auto fields = FieldSet<CylinderCollider>().Include(&RoundFields());
    return &fields;
}

const FieldList* ConeCollider::Fields() const {
    static const auto fields = FieldSet<ConeCollider>().Include(&RoundFields());
    return &fields;
}

// "mesh" and "points" go through the readers above because their values need checking as a whole,
// while "convex" is a plain value.
const FieldList* MeshCollider::Fields() const {
    static const auto fields = FieldSet<MeshCollider>()
                                   .Include(&ColliderFields())
                                   .Custom("mesh", ReadMesh)
                                   .Custom("points", ReadPoints)
                                   .Value("convex", &MeshCollider::SetConvex);
    return &fields;
}

// Ties the names to the component classes. RoundCollider gets no entry, as it only lends its
// fields to the cylinder and the cone.
void RegisterPhysicsComponents() {
    ComponentRegistry::Register<Rigidbody>("Rigidbody");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<CylinderCollider>("CylinderCollider");
    ComponentRegistry::Register<ConeCollider>("ConeCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
}

}  // namespace engine
