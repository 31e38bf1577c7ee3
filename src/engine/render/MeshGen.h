#pragma once
// Procedural meshes. Sizes follow the usual engine primitives: a sphere of diameter 1, a cube of side 1,
// a cylinder and a capsule of diameter 1 and height 2, a plane of 10 x 10 on XZ facing +y. Every mesh is
// centred on its origin unless its comment says otherwise. Curved ones (spheres, capsules, cylinders,
// cones, tori, rounded boxes) come with coarser levels of detail in `Mesh::lods`.
#include <vector>

#include "engine/render/Mesh.h"

namespace engine::meshgen {

// UV sphere. The texture's centre (u = 0.5) faces +x; the seam is at -x.
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Subdivided icosahedron with flat facets (a faceted ball).
MeshPtr IcoSphere(float radius = 0.5f, int subdivisions = 1);
MeshPtr Cube(const Vec3& size = Vec3(1));
// A box whose edges and corners are rounded with `radius` (clamped to half the smallest side).
MeshPtr RoundedBox(const Vec3& size = Vec3(1), float radius = 0.15f, int segments = 4);
MeshPtr Cylinder(float radius = 0.5f, float height = 2.f, int segments = 32);
// Base at y = -height/2, apex at +height/2.
MeshPtr Cone(float radius = 0.5f, float height = 1.f, int segments = 32);
// Square base of side `base` at y = -height/2, apex at +height/2.
MeshPtr Pyramid(float base = 1.f, float height = 1.f);
// Along y; `height` includes both caps.
MeshPtr Capsule(float radius = 0.5f, float height = 2.f, int segments = 32, int rings = 16);
// On XZ facing +y, `subdivisions` cells along each side.
MeshPtr Plane(float width = 10.f, float depth = 10.f, int subdivisions = 1);
// A 1 x 1 quad on XY facing -z (towards a camera looking along +z): sprites, labels, particles.
MeshPtr Quad(float width = 1.f, float height = 1.f);
// Ring around y.
MeshPtr Torus(float majorRadius = 0.35f, float minorRadius = 0.15f, int segments = 32, int sides = 16);

// A simple polygon on XY (either winding) extruded along z by `depth`, centred; `bevel` rounds the rim.
MeshPtr Extrude(const std::vector<Vec2>& outline, float depth, float bevel = 0.f, int bevelSteps = 3);
// Outlines that fit a 1 x 1 square centred on the origin.
std::vector<Vec2> HeartOutline(int points = 64);
std::vector<Vec2> StarOutline(int tips = 5, float innerRatio = 0.45f);
MeshPtr Heart(float size = 1.f, float depth = 0.4f);
MeshPtr Star(float size = 1.f, float depth = 0.3f);

}  // namespace engine::meshgen
