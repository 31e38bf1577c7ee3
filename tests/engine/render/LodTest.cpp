// Levels of detail: the triangle budget by size on screen, the level it picks, and the size on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Lod.h"
#include "engine/render/MeshGen.h"
#include "engine/scene/World.h"

using namespace engine;

TEST(Lod, BudgetGrowsWithTheDiameterOnScreen) {
    const float perPixel = 8.f / 3.f;
    struct {
        float pixels;
        int budget;
    } cases[] = {{30, 80}, {3, 8}, {300, 800}, {0, 0}, {-5, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(LodTriangleBudget(c.pixels, perPixel), c.budget) << c.pixels;
    EXPECT_EQ(LodTriangleBudget(30, 0), 0);
    EXPECT_GT(LodTriangleBudget(std::numeric_limits<float>::infinity(), perPixel), 1000000);
}

// The default ball has levels of 720, 320, 168, 80 and 36 triangles; the budget is 8/3 per pixel.
TEST(Lod, PicksTheCoarsestLevelThatMeetsTheBudget) {
    MeshPtr ball = meshgen::Sphere();
    struct {
        float pixels;
        size_t triangles;
    } cases[] = {{1, 36},   {13, 36},  {14, 80},   {30, 80},   {31, 168},
                 {63, 168}, {64, 320}, {120, 320}, {121, 720}, {2000, 720}};
    for (const auto& c : cases) {
        const MeshPtr& level = SelectLod(ball, LodTriangleBudget(c.pixels, 8.f / 3.f));
        ASSERT_TRUE(level);
        EXPECT_EQ(level->TriangleCount(), c.triangles) << c.pixels << " px";
    }
    // A mesh without levels, and a null one, stay as they are.
    MeshPtr cube = meshgen::Cube();
    EXPECT_EQ(SelectLod(cube, 0), cube);
    EXPECT_EQ(SelectLod(nullptr, 0), nullptr);
}

TEST(Lod, LevelsOfAnEditedMeshAreIgnoredUntilSetAgain) {
    MeshPtr ball = meshgen::Sphere();
    ASSERT_NE(SelectLod(ball, 0), ball);
    for (Vertex& v : ball->vertices) v.position *= 2;  // the full mesh changed; its levels did not
    ++ball->version;
    EXPECT_FALSE(ball->LodsCurrent());
    EXPECT_EQ(SelectLod(ball, 0), ball);
    ball->SetLods({meshgen::Sphere(1.f, 8, 6)});
    EXPECT_EQ(SelectLod(ball, 0)->TriangleCount(), 80u);
}

TEST(Lod, ProjectedDiameterMatchesTheCamera) {
    Display::Reset();
    Display::SetRenderWidth(600);  // 600 x 1067
    World world;
    Object* o = world.CreateObject("Main Camera");
    auto* cam = o->AddComponent<Camera>();
    o->SetPosition({1, 2, -3});
    o->SetEuler({20, 30, 0});
    for (float distance : {2.f, 10.f, 80.f}) {
        Vec3 centre = o->Position() + o->Forward() * distance;
        float radius = 0.3f;
        Vec3 top = cam->WorldToScreenPoint(centre + o->Up() * radius);
        Vec3 bottom = cam->WorldToScreenPoint(centre - o->Up() * radius);
        float measured = glm::length(Vec2(top) - Vec2(bottom));
        EXPECT_NEAR(ProjectedDiameter(*cam, centre, radius), measured, measured * 0.01f) << distance;
    }
    // Behind the camera: as big as at the near plane, never negative or infinite.
    float behind = ProjectedDiameter(*cam, o->Position() - o->Forward(), 0.3f);
    EXPECT_NEAR(behind, ProjectedDiameter(*cam, o->Position() + o->Forward() * cam->nearClipPlane, 0.3f),
                1e-3f);
    Display::Reset();
}

TEST(Lod, RadiusIsHalfTheLargestExtentTimesTheLargestScale) {
    MeshPtr ball = meshgen::Sphere();  // diameter 1
    MeshPtr box = meshgen::Cube({1, 4, 2});
    EXPECT_FLOAT_EQ(LodRadius(*ball, glm::scale(Mat4(1), Vec3(0.6f))), 0.3f);
    EXPECT_FLOAT_EQ(LodRadius(*ball, glm::scale(Mat4(1), Vec3(1, 3, 1))), 1.5f);
    EXPECT_FLOAT_EQ(LodRadius(*box, Mat4(1)), 2.f);
    EXPECT_FLOAT_EQ(LodRadius(Mesh{}, Mat4(1)), 0.f);
    // A rounded box is judged by its rounded edges: a corner diameter of 0.2 on a side of 1.
    EXPECT_FLOAT_EQ(LodRadius(*meshgen::RoundedBox(Vec3(1), 0.1f), glm::scale(Mat4(1), Vec3(10))), 1.f);
}
