#include <gtest/gtest.h>

#include "UiTestKit.h"

using namespace engine;
using namespace uitest;

namespace {

void ExpectRect(const UiRect& got, const UiRect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.w, want.w, 0.01f);
    EXPECT_NEAR(got.h, want.h, 0.01f);
}

}  // namespace

TEST(Canvas, ScaleFollowsScreenAndReference) {
    struct Case {
        Canvas::ScaleMode mode;
        Vec2 reference;
        float match;
        int w, h;
        float scale;
    };
    const Case cases[] = {
        {Canvas::ScaleMode::ScaleWithScreenSize, {720, 1280}, 0, 600, 1067, 600.f / 720},
        {Canvas::ScaleMode::ScaleWithScreenSize, {720, 1280}, 1, 600, 1067, 1067.f / 1280},
        {Canvas::ScaleMode::ScaleWithScreenSize, {600, 1000}, 0.5f, 1200, 1000, std::sqrt(2.f)},  // log blend
        {Canvas::ScaleMode::ScaleWithScreenSize, {600, 1000}, 0.5f, 600, 1000, 1},
        {Canvas::ScaleMode::ConstantPixelSize, {600, 1000}, 0.5f, 1234, 777, 2},
    };
    for (const Case& c : cases) {
        UiWorld u(c.w, c.h);
        u.canvas->scaleMode = c.mode;
        u.canvas->referenceResolution = c.reference;
        u.canvas->matchWidthOrHeight = c.match;
        u.canvas->scaleFactor = 2;
        u.Run(1);
        EXPECT_NEAR(u.canvas->Scale(), c.scale, 1e-4f);
        // The canvas covers the screen exactly, whatever its scale.
        ExpectRect(ScreenRect(u, u.root), {0, 0, float(c.w), float(c.h)});
        EXPECT_NEAR(u.canvas->Size().x * c.scale, float(c.w), 0.01f);
    }
}

TEST(RectTransform, AnchorsPivotAndSizeTable) {
    // Parent: 400 x 200 centred on a 600 x 1000 screen: screen rect x 100..500, y 400..600.
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, sizeDelta;
        UiRect screen;
    };
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {250, 475, 100, 50}},
        {"centred moved up-right",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {10, 20},
         {100, 50},
         {260, 455, 100, 50}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 40}, {105, 405, 50, 40}},
        {"bottom-right, pivot at its corner", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {30, 30}, {470, 570, 30, 30}},
        {"pivot moves the rect, not the point",
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {0, 0},
         {100, 50},
         {300, 450, 100, 50}},
        {"full stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 400, 400, 200}},
        {"stretch with negative size", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {120, 410, 360, 180}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 60}, {100, 410, 400, 60}},
        {"right half", {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {300, 400, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld u(600, 1000);
        Object* parent = CreateUiObject(*u.world, "Parent", u.root);
        parent->GetComponent<RectTransform>()->SetFixed({.5f, .5f}, {0, 0}, {400, 200});
        Object* o = CreateUiObject(*u.world, "Child", parent);
        auto* rt = o->GetComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->SetAnchoredPosition(c.pos);
        ExpectRect(ScreenRect(u, o), c.screen);
        u.Run(1);  // the frame's layout pass leaves it where it is
        ExpectRect(ScreenRect(u, o), c.screen);
    }
}

TEST(RectTransform, StretchMarginsAndFollowingParentSize) {
    UiWorld u(600, 1000);
    Object* parent = CreateUiObject(*u.world, "Parent", u.root);
    auto* prt = parent->GetComponent<RectTransform>();
    prt->SetFixed({.5f, .5f}, {0, 0}, {400, 200});
    Object* o = CreateUiObject(*u.world, "Child", parent);
    o->GetComponent<RectTransform>()->SetStretch(10, 20, 30, 40);  // left, bottom, right, top
    ExpectRect(ScreenRect(u, o), {110, 440, 360, 140});
    // The parent grows: the stretched child follows on the next layout pass.
    prt->sizeDelta = {500, 300};
    u.Run(1);
    ExpectRect(ScreenRect(u, o), {60, 390, 460, 240});
}

// The layout keeps its walk of the tree between frames: what is added, moved, re-ordered, hidden or
// resized after the first frames is laid out as in a tree built that way.
TEST(RectTransform, TheLayoutFollowsATreeThatChangesBetweenFrames) {
    UiWorld u(600, 1000);
    auto panel = [&](const char* name, Vec2 at) {
        Object* p = CreateUiObject(*u.world, name, u.root);
        p->GetComponent<RectTransform>()->SetFixed({.5f, .5f}, at, {200, 100});
        return p;
    };
    // A 20-pixel mark in the top right corner of its parent, wherever that corner goes.
    auto mark = [&](const char* name, Object* parent) {
        Object* m = CreateUiObject(*u.world, name, parent);
        m->GetComponent<RectTransform>()->SetFixed({1, 1}, {-10, -10}, {20, 20});
        return m;
    };
    Object* a = panel("A", {-150, 0});  // screen x 50..250, y 450..550
    Object* b = panel("B", {150, 0});   // screen x 350..550
    Object* child = mark("Child", a);
    u.Run(2);
    ExpectRect(ScreenRect(u, child), {230, 450, 20, 20});

    Object* late = mark("Late", b);                            // made after the walk was kept
    b->GetComponent<RectTransform>()->sizeDelta = {300, 200};  // x 300..600, y 400..600
    u.Run(1);
    ExpectRect(ScreenRect(u, late), {580, 400, 20, 20});

    child->SetParent(b, false);
    b->GetComponent<RectTransform>()->sizeDelta = {200, 100};
    u.Run(1);
    ExpectRect(ScreenRect(u, child), {530, 450, 20, 20});

    b->SetActive(false);  // hidden parts are still laid out
    b->GetComponent<RectTransform>()->sizeDelta = {100, 100};
    u.Run(1);
    ExpectRect(ScreenRect(u, child), {480, 450, 20, 20});

    b->SetActive(true);
    child->SetSiblingIndex(0);
    u.world->Destroy(late);
    u.Run(1);
    child->SetParent(a, false);
    a->GetComponent<RectTransform>()->sizeDelta = {100, 50};  // x 100..200, y 475..525
    u.Run(1);
    ExpectRect(ScreenRect(u, child), {180, 475, 20, 20});
}

TEST(RectTransform, MovingTheObjectMovesTheAnchoredPosition) {
    UiWorld u(600, 1000);
    Object* o = CreateUiObject(*u.world, "Icon", u.root);
    auto* rt = o->GetComponent<RectTransform>();
    rt->SetFixed({0, 1}, {50, -50}, {40, 40});
    // World positions under a canvas are screen pixels, origin bottom-left.
    EXPECT_NEAR(o->Position().x, 50, 1e-3f);
    EXPECT_NEAR(o->Position().y, 950, 1e-3f);
    o->SetPosition({200, 700, 0});  // as a tween would
    EXPECT_NEAR(rt->AnchoredPosition().x, 200, 1e-3f);
    EXPECT_NEAR(rt->AnchoredPosition().y, -300, 1e-3f);
    u.Run(1);
    EXPECT_NEAR(o->Position().x, 200, 1e-3f);  // the layout pass keeps the move

    rt->SetScreenPosition({300, 100});  // top-left pixels, like the pointer
    EXPECT_NEAR(rt->ScreenPosition().x, 300, 1e-3f);
    EXPECT_NEAR(rt->ScreenPosition().y, 100, 1e-3f);
    EXPECT_NEAR(rt->AnchoredPosition().y, -100, 1e-3f);

    // Scale and rotation of a parent carry into the corners.
    o->SetLocalScale({2, 2, 1});
    UiRect r = ScreenRect(u, o);
    EXPECT_NEAR(r.w, 80, 1e-3f);
    EXPECT_NEAR(r.x + r.w / 2, 300, 1e-3f);
}

TEST(RectTransform, ScreenResizeRelaysTheCanvas) {
    UiWorld u(600, 1000);
    u.canvas->referenceResolution = {600, 1000};
    u.canvas->matchWidthOrHeight = 0;
    Object* bar = CreateUiObject(*u.world, "Bar", u.root);
    auto* rt = bar->GetComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {.5f, 1};
    rt->sizeDelta = {0, 100};
    rt->SetAnchoredPosition({0, 0});
    u.Run(1);
    ExpectRect(ScreenRect(u, bar), {0, 0, 600, 100});
    u.ui.SetScreenSize(1200, 1600);  // twice as wide: scale 2, the bar stays at the top, full width
    u.Run(1);
    ExpectRect(ScreenRect(u, bar), {0, 0, 1200, 200});
}

TEST(Canvas, AParentedCanvasStillMapsToScreenPixels) {
    UiWorld u(600, 1000);
    Object* scene = u.world->CreateObject("Main");
    scene->SetPosition({5, -3, 2});
    scene->SetLocalScale({2, 2, 2});
    u.root->SetParent(scene, false);
    Object* o = CreateUiObject(*u.world, "Icon", u.root);
    o->GetComponent<RectTransform>()->SetFixed({0, 1}, {50, -50}, {40, 40});
    u.Run(1);
    ExpectRect(ScreenRect(u, u.root), {0, 0, 600, 1000});
    ExpectRect(ScreenRect(u, o), {30, 30, 40, 40});
}
