#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiModel.h"

using namespace engine;
using namespace uitest;

namespace {

float Area(const UiQuad& q) {
    // Shoelace over the two triangles (0,1,2) and (0,2,3).
    auto tri = [](Vec2 a, Vec2 b, Vec2 c) {
        return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    };
    return tri(q.corners[0], q.corners[1], q.corners[2]) + tri(q.corners[0], q.corners[2], q.corners[3]);
}

float TotalArea(const UiDrawList& l) {
    float a = 0;
    for (const auto& q : l.quads) a += Area(q);
    return a;
}

}  // namespace

TEST(UiDraw, SiblingOrderIsDrawingOrder) {
    UiWorld u;
    Object* a = u.Box("A", nullptr, {100, 100}, {50, 50});
    Object* b = u.Box("B", nullptr, {200, 100}, {50, 50});
    a->GetComponent<Image>()->color = Color(1, 0, 0);
    b->GetComponent<Image>()->color = Color(0, 0, 1);
    Object* hidden = u.Box("Hidden", nullptr, {300, 100}, {50, 50});
    hidden->SetActive(false);
    u.Run(1);
    const UiDrawList& l1 = u.ui.DrawList();
    ASSERT_EQ(l1.quads.size(), 2u);
    EXPECT_EQ(l1.quads[0].color, Color(1, 0, 0));
    EXPECT_EQ(l1.screenWidth, 600);
    a->SetAsLastSibling();
    u.Run(1);
    const UiDrawList& l2 = u.ui.DrawList();
    ASSERT_EQ(l2.quads.size(), 2u);
    EXPECT_EQ(l2.quads[0].color, Color(0, 0, 1));
    // Screen pixels, origin top-left: A's top-left corner.
    EXPECT_NEAR(l2.quads[1].corners[0].x, 75, 1e-3f);
    EXPECT_NEAR(l2.quads[1].corners[0].y, 75, 1e-3f);
}

TEST(UiDraw, GroupsFadeAndMasksClip) {
    UiWorld u;
    Object* panel = u.Box("Panel", nullptr, {300, 500}, {200, 200});
    panel->AddComponent<RectMask>();
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Object* child = u.Box("Child", panel, {300, 500}, {400, 50});
    child->GetComponent<Image>()->color = Color(1, 1, 1, 0.8f);
    u.Run(1);
    const UiDrawList& l = u.ui.DrawList();
    ASSERT_EQ(l.quads.size(), 2u);
    EXPECT_FLOAT_EQ(l.quads[0].color.a, 0.5f);
    EXPECT_FALSE(l.quads[0].clipped);  // the mask clips what is below it, not itself
    EXPECT_FLOAT_EQ(l.quads[1].color.a, 0.4f);
    ASSERT_TRUE(l.quads[1].clipped);
    EXPECT_NEAR(l.quads[1].clip.x, 200, 1e-3f);
    EXPECT_NEAR(l.quads[1].clip.w, 200, 1e-3f);
    // The pointer does not reach the clipped-away part of the child.
    EXPECT_EQ(u.ui.Raycast({300, 500}), child);
    EXPECT_EQ(u.ui.Raycast({450, 500}), nullptr);
    panel->GetComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(u.ui.Raycast({300, 500}), nullptr);
}

TEST(UiDraw, FilledImagesCoverTheirAmount) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        size_t quadsAtMost;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, 1},
        {Image::FillMethod::Horizontal, 1, 0.6f, 1},
        // Radial amounts in eighths: each eighth of the turn covers an eighth of the rect.
        {Image::FillMethod::Vertical, 0, 0.5f, 1},
        {Image::FillMethod::Radial360, 0, 0.125f, 2},
        {Image::FillMethod::Radial360, 2, 0.375f, 3},
        {Image::FillMethod::Radial360, 3, 0.875f, 5},
        {Image::FillMethod::Radial360, 1, 1.f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.method) * 100 + c.origin * 10 + c.amount);
        UiWorld u;
        Object* bar = u.Box("Energy", nullptr, {300, 500}, {200, 100});
        auto* img = bar->GetComponent<Image>();
        img->type = Image::Type::Filled;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        u.Run(1);
        const UiDrawList& l = u.ui.DrawList();
        EXPECT_LE(l.quads.size(), c.quadsAtMost);
        EXPECT_NEAR(TotalArea(l), 200 * 100 * c.amount, 200 * 100 * 0.01f);
    }
    // Horizontal from the right keeps the right edge.
    UiWorld u;
    Object* bar = u.Box("Energy", nullptr, {300, 500}, {200, 100});
    auto* img = bar->GetComponent<Image>();
    img->type = Image::Type::Filled;
    img->fillOrigin = 1;
    img->fillAmount = 0;
    u.Run(1);
    EXPECT_TRUE(u.ui.DrawList().quads.empty());
    img->fillAmount = 0.5f;
    u.Run(1);
    ASSERT_EQ(u.ui.DrawList().quads.size(), 1u);
    EXPECT_NEAR(u.ui.DrawList().quads[0].corners[1].x, 400, 1e-3f);
    EXPECT_NEAR(u.ui.DrawList().quads[0].corners[0].x, 300, 1e-3f);
}

TEST(UiDraw, SlicedImageKeepsItsCorners) {
    UiWorld u;
    auto atlas = SpriteAtlas::FromSvgs(
        {{"pill", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40" data-slice="20">)"
                  R"(<rect width="60" height="40" rx="20" fill="#3c3"/></svg>)"}});
    Object* b = u.Box("Button", nullptr, {300, 500}, {300, 80});
    auto* img = b->GetComponent<Image>();
    img->sprite = atlas->Find("pill");
    img->type = Image::Type::Sliced;
    u.Run(1);
    const UiDrawList& l = u.ui.DrawList();
    ASSERT_EQ(l.quads.size(), 9u);
    // The left column is the 20-unit border, not stretched.
    EXPECT_NEAR(l.quads[0].corners[1].x - l.quads[0].corners[0].x, 20, 1e-3f);
    EXPECT_NEAR(TotalArea(l), 300 * 80, 1.f);
    img->SetNativeSize();
    EXPECT_EQ(b->GetComponent<RectTransform>()->Size(), Vec2(60, 40));
}

TEST(UiDraw, ImagePreservesAspectAroundThePivot) {
    UiWorld u;
    auto atlas = SpriteAtlas::FromSvgs(
        {{"tall",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="100"><rect width="50" height="100"/></svg>)"}});
    Object* o = u.Box("Icon", nullptr, {300, 500}, {200, 100});
    auto* img = o->GetComponent<Image>();
    img->sprite = atlas->Find("tall");
    img->preserveAspect = true;
    u.Run(1);
    const UiQuad& q = u.ui.DrawList().quads.at(0);
    EXPECT_NEAR(q.corners[1].x - q.corners[0].x, 50, 1e-3f);
    EXPECT_NEAR(q.corners[0].x, 275, 1e-3f);
}

TEST(UiDraw, LabelsDrawTextAndAutoSizeToFit) {
    UiWorld u;
    Object* o = CreateUiObject(*u.world, "Title", u.root);
    o->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {400, 80});
    auto* label = o->AddComponent<Label>();
    label->text = "LEVEL COMPLETE";
    label->fontSize = 40;
    label->color = Color(1, 1, 1, 0.5f);
    u.Run(1);
    const UiDrawList& l = u.ui.DrawList();
    ASSERT_EQ(l.quads.size(), 1u);
    ASSERT_TRUE(l.quads[0].texture);
    EXPECT_FLOAT_EQ(l.quads[0].color.a, 0.5f);  // fades are a tint, not a new texture
    TexturePtr first = l.quads[0].texture;
    label->color.a = 0.2f;
    u.Run(1);
    EXPECT_EQ(u.ui.DrawList().quads[0].texture, first);

    label->autoSize = true;
    label->minSize = 10;
    label->maxSize = 200;
    label->wrap = false;
    u.Run(1);
    (void)u.ui.DrawList();
    EXPECT_GT(label->ShownSize(), 40);
    EXPECT_LT(label->ShownSize(), 200);
    const UiQuad& q = u.ui.DrawList().quads[0];
    EXPECT_LE(q.corners[1].x - q.corners[0].x, 400.5f);
    EXPECT_LE(q.corners[3].y - q.corners[0].y, 80.5f);

    label->text.clear();
    u.Run(1);
    EXPECT_TRUE(u.ui.DrawList().quads.empty());
}

// A word too wide for its box at the smallest size: reported as overflowing, unless the label may
// draw it narrower, which it then does only as far as the box needs (and never below its limit).
TEST(UiDraw, ALabelTooWideAtItsSmallestSizeOverflowsOrIsCondensed) {
    struct Case {
        const char* name;
        const char* text;
        float condense;
        bool overflows;
        float quadWidth;  // expected width of the drawn quad, 0: the text's own width
    };
    const Case cases[] = {
        {"fits", "OK", 1, false, 0},
        {"too wide, not condensed", "KAHRAMANLAR", 1, true, 0},
        {"too wide, condensed into the box", "KAHRAMANLAR", 0.5f, false, 100},
        {"far too wide for the limit", "KAHRAMANLARKAHRAMANLAR", 0.8f, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld u;
        Object* o = CreateUiObject(*u.world, "Tab", u.root);
        o->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {100, 60});
        auto* label = o->AddComponent<Label>();
        label->text = c.text;
        label->autoSize = true;
        label->minSize = label->maxSize = 24;
        label->wrap = false;
        label->condense = c.condense;
        u.Run(1);
        const UiQuad& q = u.ui.DrawList().quads.at(0);
        const float width = q.corners[1].x - q.corners[0].x;
        EXPECT_EQ(label->Overflows(), c.overflows);
        const float expected = c.quadWidth > 0    ? c.quadWidth
                               : c.quadWidth == 0 ? float(q.texture->width)
                                                  : float(q.texture->width) * c.condense;
        EXPECT_NEAR(width, expected, 0.5f);
    }
}

// A label that auto-size keeps on one line (oneLineFrom) is drawn on one line, whatever the width of
// its box: wrapping it at the size chosen for one line could break it and spill out of a low box.
TEST(UiDraw, ALabelKeptOnOneLineIsDrawnOnOneLine) {
    UiWorld u;
    Object* o = CreateUiObject(*u.world, "Name", u.root);
    auto* label = o->AddComponent<Label>();
    label->text = "NIVEAUX STANDARD";
    label->autoSize = true;
    label->minSize = 8;
    label->maxSize = 40;
    label->oneLineFrom = 0.5f;
    label->outline = 1.4f;
    for (float width = 60; width <= 160; width += 0.5f) {
        o->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {width, 26});
        u.Run(1);
        ASSERT_EQ(u.ui.DrawList().quads.size(), 1u);
        EXPECT_FALSE(label->Overflows()) << "box " << width << " wide, size " << label->ShownSize();
    }
}

TEST(UiDraw, CameraCanvasQuadsCarryThePlaneDistance) {
    UiWorld u;
    u.canvas->renderMode = Canvas::RenderMode::Camera;
    u.canvas->planeDistance = 12;
    u.Box("A", nullptr, {100, 100}, {50, 50});
    u.Run(1);
    ASSERT_EQ(u.ui.DrawList().quads.size(), 1u);
    EXPECT_FLOAT_EQ(u.ui.DrawList().quads[0].planeDistance, 12);
}

TEST(UiDraw, DestroyedObjectsAreNeitherDrawnNorHit) {
    UiWorld u;
    Object* old = u.Box("Old", nullptr, {300, 500}, {100, 100});
    u.Run(1);
    u.world->Destroy(old);  // still in the tree until the frame ends
    EXPECT_TRUE(u.root->FindChild("Old"));
    EXPECT_TRUE(u.ui.DrawList().quads.empty());
    EXPECT_EQ(u.ui.Raycast({300, 500}), nullptr);
}

// A UI figure takes its place in the drawing order (after its own object's graphics, before the
// next), and is fitted once into its rect: scaled and centred on it, whatever its own size and offset.
TEST(UiModel, TakesItsPlaceInTheDrawingOrderAndFitsItsFigureOnce) {
    UiWorld u(400, 400);
    u.Box("Below", nullptr, {200, 200}, {400, 400});
    Object* stage = u.Box("Stage", nullptr, {100, 300}, {200, 100});
    auto* model = stage->AddComponent<UiModel>();
    Object* figure = u.world->CreateObject("Figure", stage);
    Object* part = u.world->CreateObject("Part", figure);
    part->SetLocalPosition({3, 5, 1});  // a mesh two units tall, off its figure's origin
    part->AddComponent<MeshRenderer>(meshgen::Cube(Vec3(1, 2, 1)), nullptr);
    u.Box("Above", nullptr, {200, 200}, {50, 50});
    u.Run(2);
    const UiDrawList& l = u.ui.DrawList();
    ASSERT_EQ(l.models.size(), 1u);
    EXPECT_EQ(l.models[0].model, model);
    EXPECT_EQ(l.models[0].quad, 2u);  // over "Below" and the stage's own image, under "Above"
    // 0.9 of the rect's 100 height over the figure's 2: scale 45, the mesh's centre on the rect's.
    EXPECT_NEAR(figure->LocalScale().y, 45, 1e-3f);
    const Vec3 centre = part->Position();
    EXPECT_NEAR(centre.x, stage->Position().x, 1e-2f);
    EXPECT_NEAR(centre.y, stage->Position().y, 1e-2f);
    u.Run(2);
    EXPECT_NEAR(figure->LocalScale().y, 45, 1e-3f);  // fitted once
    std::vector<const MeshRenderer*> meshes;
    model->Meshes(meshes);
    EXPECT_EQ(meshes.size(), 1u);
    stage->GetComponent<UiModel>()->SetEnabled(false);
    u.Run(1);
    EXPECT_TRUE(u.ui.DrawList().models.empty());
}
