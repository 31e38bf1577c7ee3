#pragma once
// Levels of detail: a mesh that covers few pixels on screen needs few triangles to look as round. The
// budget grows with the diameter on screen, which keeps a curved outline within about a pixel of the
// true curve (a sphere's chord error shrinks with the square of its segment count, its triangles grow
// with that square).
#include "engine/render/Mesh.h"

namespace engine {

class Camera;

// Triangles a mesh of `pixels` diameter on screen is given: `trianglesPerPixel` per pixel, rounded.
int LodTriangleBudget(float pixels, float trianglesPerPixel);

// The level to draw: the coarsest of `mesh` and its current `lods` that has at least `budget`
// triangles (so a level is never poorer than its size asks for); `mesh` itself when it has no current
// levels or none of them is rich enough.
const MeshPtr& SelectLod(const MeshPtr& mesh, int budget);

// Diameter in render pixels that a sphere of `radius` (world units) at `centre` has through `cam`;
// a sphere at or behind the near plane counts as if at the near plane.
float ProjectedDiameter(const Camera& cam, const Vec3& centre, float radius);

// Radius of the sphere that stands for `mesh` drawn with `localToWorld` when judging its size on
// screen: half its largest extent, times the largest scale of the transform and its `lodDetail`.
float LodRadius(const Mesh& mesh, const Mat4& localToWorld);

}  // namespace engine
