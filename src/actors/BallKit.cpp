/*
 * Builds the looks and surfaces that balls share and hands them out by position or by asset name.
 * A single Kit object makes the meshes, materials and face textures in its constructor, the first
 * time TheKit is called. Register publishes the kit's named entries and the three physic
 * materials, while the accessors return references into the same kit, so both routes lead to the
 * same meshes and render materials. Position is the key throughout: the mesh list, the shape names
 * and the shape numbers in Ball::Type have to keep one order.
 */
#include "actors/BallKit.h"

#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "core/ContentLooks.h"
#include "engine/render/MeshGen.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/Assets.h"

using engine::Color;
using engine::Mat4;
using engine::MeshPtr;
using engine::Vec3;
namespace mg = engine::meshgen;

namespace {

// Builds translate * rotate * scale, so a point is sized first, then turned, then moved. The size
// therefore runs along the part's own axes before the turn, and the position is not affected by
// either.
Mat4 Place(Vec3 at, Vec3 size = Vec3(1), Vec3 euler = Vec3(0)) {
    return glm::translate(Mat4(1), at) * glm::mat4_cast(engine::EulerToQuat(euler)) *
           glm::scale(Mat4(1), size);
}

// Bakes the parts into one mesh, each moved by its own matrix, so a composed shape is drawn like a
// plain one. A part may be listed several times with different placements. Bounds are computed
// once, after the last part has been added.
MeshPtr Compose(const char* name, std::initializer_list<std::pair<MeshPtr, Mat4>> parts) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = name;
    for (const auto& [part, at] : parts) m->Append(*part, at);
    m->RecalculateBounds();
    return m;
}

// A toy truck about 1.4 long, 0.8 wide and 0.8 high, nose towards +z.
MeshPtr TruckMesh() {
    // One wheel mesh serves all four corners. The 90 degrees about z lay its own y axis across the
    // truck, and because scaling comes before turning, the 0.09 thins the wheel along that axle.
    MeshPtr wheel = mg::Cylinder(0.5f, 2.f, 16);
    const Vec3 ws(0.32f, 0.09f, 0.32f), we(0, 0, 90);
    return Compose("Ball.Truck", {{mg::RoundedBox({0.8f, 0.3f, 1.4f}, 0.1f), Place({0, -0.1f, 0})},
                                  {mg::RoundedBox({0.78f, 0.42f, 0.5f}, 0.12f), Place({0, 0.22f, 0.38f})},
                                  {mg::RoundedBox({0.72f, 0.28f, 0.8f}, 0.08f), Place({0, 0.12f, -0.3f})},
                                  {wheel, Place({0.4f, -0.26f, 0.42f}, ws, we)},
                                  {wheel, Place({-0.4f, -0.26f, 0.42f}, ws, we)},
                                  {wheel, Place({0.4f, -0.26f, -0.42f}, ws, we)},
                                  {wheel, Place({-0.4f, -0.26f, -0.42f}, ws, we)}});
}

// A bath duck about 1 across, looking towards +z.
MeshPtr DuckMesh() {
    // The same sphere, squashed differently, makes the body, head, beak and tail.
    MeshPtr s = mg::Sphere(0.5f, 20, 14);
    return Compose("Ball.Duck", {{s, Place({0, -0.12f, -0.05f}, {0.9f, 0.7f, 1.1f})},
                                 {s, Place({0, 0.28f, 0.22f}, {0.55f, 0.55f, 0.55f})},
                                 {s, Place({0, 0.22f, 0.5f}, {0.28f, 0.1f, 0.26f})},
                                 {s, Place({0, 0.05f, -0.5f}, {0.3f, 0.3f, 0.3f})}});
}

MeshPtr AppleMesh() {
    return Compose("Ball.Apple",
                   {{mg::Sphere(0.5f), Place({0, 0, 0}, {1, 0.92f, 1})},
                    {mg::Cylinder(0.5f, 2.f, 8), Place({0, 0.5f, 0}, {0.07f, 0.1f, 0.07f})},
                    {mg::Sphere(0.5f, 10, 6), Place({0.12f, 0.52f, 0}, {0.22f, 0.05f, 0.12f}, {0, 0, 25})}});
}

MeshPtr PineappleMesh() {
    // The two side leaves lean by opposite angles, mirrored about the upright one in the middle.
    MeshPtr leaf = mg::Cone(0.5f, 1.f, 8);
    return Compose("Ball.Pineapple", {{mg::Capsule(0.5f, 2.f), Place({0, -0.2f, 0}, {1, 0.7f, 1})},
                                      {leaf, Place({0, 0.75f, 0}, {0.3f, 0.6f, 0.3f})},
                                      {leaf, Place({0.12f, 0.68f, 0}, {0.2f, 0.5f, 0.2f}, {0, 0, -25})},
                                      {leaf, Place({-0.12f, 0.68f, 0}, {0.2f, 0.5f, 0.2f}, {0, 0, 25})}});
}

MeshPtr OrangeMesh() {
    return Compose("Ball.Orange", {{mg::Sphere(0.5f), Place({0, 0, 0})},
                                   {mg::Sphere(0.5f, 8, 6), Place({0, 0.48f, 0}, {0.12f, 0.06f, 0.12f})}});
}

// A present with a ribbon cross and a bow on top (shown at scale 0.2).
MeshPtr GiftMesh() {
    MeshPtr box = mg::RoundedBox(Vec3(1), 0.08f);
    // All sizes follow from the side s, so changing GiftSide keeps the proportions. With s = 1.8
    // the ribbon is about 1.841 long and stands out by about 0.02 on each face; at equal size its
    // surface would coincide with the box's and the two would flicker. The band is about 0.311
    // wide.
    const float s = BallKit::GiftSide, ribbon = 1.023f * s, band = 0.173f * s, bow = 0.46f * s;
    return Compose("Ball.Gift",
                   {{box, Place({0, 0, 0}, Vec3(s))},
                    {box, Place({0, 0, 0}, {ribbon, ribbon, band})},
                    {box, Place({0, 0, 0}, {band, ribbon, ribbon})},
                    {mg::Torus(0.35f, 0.12f), Place({0.135f * s, 0.56f * s, 0}, Vec3(bow), {90, 0, 30})},
                    {mg::Torus(0.35f, 0.12f), Place({-0.135f * s, 0.56f * s, 0}, Vec3(bow), {90, 0, -30})}});
}

// Paints six upright bands of equal width into a texture, one colour per band.
engine::TexturePtr ColourBallTexture() {
    static const Color bands[] = {Color::Bytes(255, 60, 60),   Color::Bytes(255, 255, 255),
                                  Color::Bytes(30, 140, 255),  Color::Bytes(255, 220, 0),
                                  Color::Bytes(255, 255, 255), Color::Bytes(40, 210, 90)};
    auto t = std::make_shared<engine::Texture>();
    t->name = "Ball.ColorBands";
    t->Resize(192, 8);
    for (int x = 0; x < t->width; ++x)
        for (int y = 0; y < t->height; ++y) {
            // Multiplying before dividing maps the 192 columns to bands of 32: column 31 gives 186
            // / 192 = 0, column 32 gives 1 and column 191 gives 5. Since x stays below the width,
            // the index stays below six.
            const Color& c = bands[x * 6 / t->width];
            uint8_t* p = t->Pixel(x, y);
            p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255), p[3] = 255;
        }
    return t;
}

// Owns the shared lists. Once built it is reached only through a const reference, so the lists
// keep their length and order for the rest of the run.
struct Kit {
    std::vector<MeshPtr> meshes;
    std::vector<engine::MaterialPtr> materials;
    std::vector<engine::TexturePtr> faces;
    std::vector<MeshPtr> vipMeshes;
    std::vector<engine::MaterialPtr> vipMaterials;

    Kit() {
        // The index is the shape number. Emoji (10) and Color (11) are plain spheres that differ
        // only by their material, and VipRandom (16) has no entry here because its meshes are in
        // vipMeshes.
        meshes = {mg::Sphere(),   mg::RoundedBox(Vec3(1), 0.18f),
                  mg::Cylinder(), mg::Pyramid(),
                  mg::Capsule(),  mg::IcoSphere(0.5f, 1),
                  mg::Cone(),     TruckMesh(),
                  DuckMesh(),     mg::Heart(1.f, 0.5f),
                  mg::Sphere(),   mg::Sphere(),
                  AppleMesh(),    PineappleMesh(),
                  OrangeMesh(),   GiftMesh()};
        auto mat = [](const char* n, Color c) { return engine::MakeMaterial(c, n); };
        engine::MaterialPtr emoji = mat("Ball.Emoji", Color(1, 1, 1, 1));
        // The face is passed as a function that makes it, not as a finished picture. Face 1 is
        // what the shared emoji material starts with.
        emoji->mainTexture = content::TextureWhenDrawn(256, 128, [] { return engine::texgen::EmojiFace(1); });
        engine::MaterialPtr colour = mat("Ball.Color", Color(1, 1, 1, 1));
        colour->mainTexture = ColourBallTexture();
        engine::MaterialPtr gift = mat("Ball.Gift", Color::Bytes(235, 40, 70));
        gift->emission = Color(0.12f, 0.02f, 0.04f, 0);
        // The order is fixed by the numbering in the header. The spare entry holds place 4 so that
        // the gift stays at 5.
        materials = {emoji,
                     mat("Ball.Truck", Color::Bytes(255, 170, 20)),
                     mat("Ball.Duck", Color::Bytes(255, 214, 0)),
                     colour,
                     mat("Ball.Spare", Color(1, 1, 1, 1)),
                     gift};
        // Face numbers start at 1 but the list at 0, so face i is found at faces[i - 1]. The
        // function captures i by value because it may run after the loop has ended.
        for (int i = 1; i <= engine::texgen::kEmojiFaceCount; ++i)
            faces.push_back(
                content::TextureWhenDrawn(256, 128, [i] { return engine::texgen::EmojiFace(i); }));
        MakeVip();
    }

    // Shiny collector balls: eight shapes in bright glowing colours.
    void MakeVip() {
        const std::vector<MeshPtr> shapes = {mg::Star(1.f, 0.45f),
                                             mg::Heart(1.f, 0.5f),
                                             mg::Torus(0.33f, 0.17f),
                                             mg::IcoSphere(0.5f, 0),
                                             mg::RoundedBox(Vec3(0.9f), 0.3f),
                                             mg::Sphere(),
                                             mg::Cone(0.5f, 1.f, 6),
                                             mg::Capsule(0.4f, 1.3f)};
        static const Color tints[] = {
            Color::Bytes(255, 200, 30),  Color::Bytes(255, 70, 160), Color::Bytes(60, 220, 255),
            Color::Bytes(140, 90, 255),  Color::Bytes(80, 240, 120), Color::Bytes(255, 120, 40),
            Color::Bytes(250, 250, 255), Color::Bytes(255, 40, 60),  Color::Bytes(30, 120, 255)};
        // Shapes repeat every eight balls, while the tint moves on by five places, or six where i
        // / 8 steps up, so neighbours never share a colour. Balls 0, 8, 16, 24 and 32 are all
        // stars and get tints 0, 5, 1, 6 and 2; no pair of shape and tint occurs twice among the
        // 34.
        for (int i = 0; i < BallKit::VipCount; ++i) {
            vipMeshes.push_back(shapes[size_t(i) % shapes.size()]);
            const Color c = tints[size_t(i * 5 + i / 8) % 9];
            auto m = engine::MakeMaterial(c, "VipBall." + std::to_string(i));
            // The glow is the ball's own tint at 35 percent.
            m->emission = Color(c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, 0);
            vipMaterials.push_back(m);
        }
    }
};

// The kit is built on the first call rather than at program start, and only once. The accessors'
// references stay valid until the program ends.
const Kit& TheKit() {
    static const Kit kit;
    return kit;
}

// Register joins these to "Ball." by index, so the order must match Kit::meshes. Stage data finds
// the meshes by these names, so renaming an entry breaks the data that uses it.
const char* const kShapeNames[BallKit::ShapeCount] = {
    "Sphere", "Cube",  "Cylinder", "Pyramid", "Capsule", "IcoSphere", "Cone",   "Truck",
    "Duck",   "Heart", "Emoji",    "Color",   "Apple",   "Pineapple", "Orange", "Gift"};

}  // namespace

void BallKit::Register() {
    static bool done = false;
    if (done) return;
    done = true;
    const Kit& k = TheKit();
    for (int i = 0; i < ShapeCount; ++i)
        engine::Assets<engine::Mesh>::Add(std::string("Ball.") + kShapeNames[i], k.meshes[size_t(i)]);
    // Render materials are filed under the name they were given in Kit, which makes that name the
    // lookup key.
    for (const auto& m : k.materials) engine::Assets<engine::Material>::Add(m->name, m);
    for (int i = 0; i < VipCount; ++i) {
        // Mesh and material of a VIP ball can share one name because assets are kept per type.
        engine::Assets<engine::Mesh>::Add("VipBall." + std::to_string(i), k.vipMeshes[size_t(i)]);
        engine::Assets<engine::Material>::Add("VipBall." + std::to_string(i), k.vipMaterials[size_t(i)]);
    }
    // The physic materials are registered as copies, so changing the asset does not change what
    // Outside, Inside or InsideWide return.
    engine::Assets<engine::PhysicMaterial>::Add("BallOutside",
                                                std::make_shared<engine::PhysicMaterial>(Outside()));
    engine::Assets<engine::PhysicMaterial>::Add("BallInside",
                                                std::make_shared<engine::PhysicMaterial>(Inside()));
    engine::Assets<engine::PhysicMaterial>::Add("BallInsideWide",
                                                std::make_shared<engine::PhysicMaterial>(InsideWide()));
}

const std::vector<MeshPtr>& BallKit::Meshes() {
    return TheKit().meshes;
}
// The list is const but the materials it points to are not: a change made through one of these
// pointers shows on everything that uses that material.
const std::vector<engine::MaterialPtr>& BallKit::Materials() {
    return TheKit().materials;
}
const std::vector<engine::TexturePtr>& BallKit::EmojiFaces() {
    return TheKit().faces;
}
const std::vector<MeshPtr>& BallKit::VipMeshes() {
    return TheKit().vipMeshes;
}
const std::vector<engine::MaterialPtr>& BallKit::VipMaterials() {
    return TheKit().vipMaterials;
}

// On the road: grippy enough to roll to a stop where it was left, a little bounce.
const engine::PhysicMaterial& BallKit::Outside() {
    static const engine::PhysicMaterial m{0.6f, 0.15f, engine::PhysicCombine::Average,
                                          engine::PhysicCombine::Average};
    return m;
}
// In the scoop: slides with the scoop's walls and never bounces out over them.
const engine::PhysicMaterial& BallKit::Inside() {
    // Minimum makes the zero bounce win over whatever the ball touches. With Average, a wall with
    // a bounce of 0.4 would still give 0.2.
    static const engine::PhysicMaterial m{0.25f, 0.f, engine::PhysicCombine::Average,
                                          engine::PhysicCombine::Minimum};
    return m;
}
// In the wide scoop, which turns: slides more so the load follows the turn.
const engine::PhysicMaterial& BallKit::InsideWide() {
    static const engine::PhysicMaterial m{0.12f, 0.f, engine::PhysicCombine::Average,
                                          engine::PhysicCombine::Minimum};
    return m;
}
