// The store's and VIP screen's pager: a tab button pages at once for the headers and eases the content
// there; a drag lets go onto the nearer page and only then tells the owner.
#include <gtest/gtest.h>

#include "engine/EngineComponents.h"
#include "engine/scene/Fields.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTestKit.h"
#include "screens/ScrollSanp.h"

using namespace engine;
using namespace uitest;

namespace {

// Stands for the store: records the active page each time it is told.
struct Owner : ComponentOf<Owner> {
    ScrollSanp* pager = nullptr;
    std::vector<int> told;
    Owner() { Bind("SetTabs", &Owner::SetTabs); }
    const FieldList* Fields() const override {
        // No fields to load from a screen file, so a test has to set `pager` by hand.
        static const FieldSet<Owner> fields;
        return &fields;
    }
    // Reads activePage at the moment of the call, which shows whether the pager had already
    // changed page when it told its owner. A call before `pager` is set records -1.
    void SetTabs() { told.push_back(pager ? pager->activePage : -1); }
};

// A six-page pager built in code. The content starts at x = 0 with page 0 on the centre mark, so
// page n is centred at x = -600 * n (page 3 at -1800), or at +600 * n once mirrored.
struct Pager {
    static constexpr float Spacing = 600;
    UiWorld u;
    ScrollSanp* pager = nullptr;
    RectTransform* panel = nullptr;
    Owner* owner = nullptr;

    explicit Pager(bool rightToLeft = false) {
        Object* view = u.Box("View", nullptr, {300, 533}, {600, 700});
        auto* scroll = view->AddComponent<ScrollRect>();
        scroll->vertical = false;
        // Without inertia or bounds the scroll neither glides on after a release nor pulls the
        // content back, so any movement after a drag is the pager's own. It also lets the drags
        // past the first and last page really leave the range.
        scroll->inertia = false;
        scroll->movement = ScrollRect::Movement::Unrestricted;
        Object* content = CreateUiObject(*u.world, "Content", view);
        panel = content->GetComponent<RectTransform>();
        panel->SetFixed({0.5f, 0.5f}, {0, 0}, {600, 700});
        scroll->content = panel;
        pager = view->AddComponent<ScrollSanp>();
        pager->scrollPanel = panel;
        for (int i = 0; i < 6; ++i) {
            Object* page = CreateUiObject(*u.world, "Page" + std::to_string(i), content);
            // Pages are 560 wide but 600 apart, so a measured pageDistance of 600 has to come from
            // their positions and not their widths.
            page->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {Spacing * float(i), 0}, {560, 660});
            pager->pages.emplace_back(page->GetComponent<RectTransform>());
        }
        Object* center = CreateUiObject(*u.world, "Center", view);
        center->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {10, 10});
        pager->center = center->GetComponent<RectTransform>();
        owner = u.root->AddComponent<Owner>();
        owner->pager = pager;
        pager->store = owner;
        scroll->onBeginDrag.AddCall(pager, "OnBeginDrag");
        scroll->onEndDrag.AddCall(pager, "OnEndDrag");
        // Mirrored before the first frame, so the pager measures pages that already run leftwards.
        if (rightToLeft) pager->Mirror();
        // This frame makes the pager measure its pages and report page 0, so `told` already holds
        // one entry when a test starts.
        u.Run(1);
    }
    float X() const { return panel->AnchoredPosition().x; }
    // Runs until the content rests (or a time limit), returning the frames it took.
    int Settle(int limit = 600) {
        int n = 0;
        // `last` starts one off the real position so that at least one frame runs. The count
        // includes the final frame in which nothing moved, and equals `limit` if the content never
        // came to rest.
        for (float last = X() + 1; n < limit && X() != last; ++n) {
            last = X();
            u.Run(1);
        }
        return n;
    }
};

}  // namespace

TEST(ScrollSanp, FirstFrameMeasuresThePagesAndTellsTheOwner) {
    Pager p;
    EXPECT_EQ(p.pager->pageDistance, 600);
    EXPECT_EQ(p.pager->activePage, 0);
    EXPECT_EQ(p.pager->distance.size(), 6u);
    EXPECT_EQ(p.owner->told, std::vector<int>{0});
}

TEST(ScrollSanp, TabThreePagesAwayChangesTheHeadersAtOnceAndEasesThere) {
    Pager p;
    p.owner->told.clear();
    p.pager->GoPage(3);
    // The owner hears of page 3 before the content has moved at all.
    EXPECT_EQ(p.owner->told, std::vector<int>{3});
    EXPECT_EQ(p.X(), 0);
    EXPECT_TRUE(p.pager->isSnaping);
    // On its way the content passes pages 1 and 2; the chosen page holds.
    bool passedPageOne = false;
    for (int i = 0; i < 600 && p.pager->isSnaping; ++i) {
        p.u.Run(1);
        // True while the content is within half a page of -600, that is while page 1 is the
        // nearest one. A pager that took the nearest page during the ease would switch to it here.
        passedPageOne |= std::abs(p.X() + 600) < 300;
        EXPECT_EQ(p.pager->activePage, 3);
    }
    EXPECT_TRUE(passedPageOne);
    EXPECT_FALSE(p.pager->isSnaping);
    // Snapping may end while the content is still a little short of -1800, so this check is loose
    // and the exact one waits for Settle.
    EXPECT_LE(std::abs(p.X() + 1800), ScrollSanp::SnapEnd + 1);
    p.Settle();
    EXPECT_NEAR(p.X(), -1800, 1);
    EXPECT_EQ(p.pager->activePage, 3);
    EXPECT_EQ(p.owner->told, std::vector<int>{3});  // told once
    // The same page again changes nothing.
    p.pager->GoPage(3);
    EXPECT_FALSE(p.pager->isSnaping);
    EXPECT_EQ(p.owner->told.size(), 1u);
}

TEST(ScrollSanp, DragLetsGoOntoTheNearerPageThenTellsTheOwner) {
    struct Case {
        const char* name;
        int startPage;
        float dragX;  // pointer movement, pixels (negative: towards later pages)
        int page;
        bool rightToLeft = false;  // pages laid out leftwards: a swipe to the right pages on
    };
    // With the content following the finger, -380 leaves it 220 from page 1 and 380 from page 0,
    // so page 1 wins. From page 2, +400 gives -800, nearer to -600 than to -1200. A drag of -1450
    // is 2.4 pages and lands on page 2.
    const Case cases[] = {
        {"over half a page on", 0, -380, 1},
        {"under half a page on", 0, -220, 0},
        {"back from page 2 past half way", 2, 400, 1},
        {"past the first page", 0, 300, 0},
        {"past the last page", 5, -500, 5},
        {"two and a half pages less a little", 0, -1450, 2},
        {"right to left: over half a page on", 0, 380, 1, true},
        {"right to left: past the first page", 0, -300, 0, true},
        {"right to left: back from page 2 past half way", 2, -400, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pager p(c.rightToLeft);
        if (c.startPage) {
            p.pager->GoPage(c.startPage);
            p.Settle();
        }
        // Drops the reports of the first frame and of GoPage, leaving only what the drag causes.
        p.owner->told.clear();
        const Vec2 from(300, 533), to = from + Vec2(c.dragX, 0);
        // Script frames are absolute, so the press goes on the next frame to run. The moves take
        // the ten after it, the last ending exactly on `to`, and Run(12) adds one still frame with
        // the finger down.
        const uint64_t f = p.u.FrameNo() + 1;
        p.u.script->Down(f, from);
        for (int i = 1; i <= 10; ++i)
            p.u.script->Move(f + uint64_t(i), from + (to - from) * (float(i) / 10.f));
        p.u.Run(12);
        EXPECT_TRUE(p.pager->isDragging);
        EXPECT_TRUE(p.owner->told.empty()) << "told during the drag";
        p.u.script->Up(p.u.FrameNo() + 1, to);
        p.u.Run(1);
        EXPECT_FALSE(p.pager->isDragging);
        // The owner hears once after every drag, even when the page is the one it started on,
        // unlike GoPage to the current page.
        EXPECT_EQ(p.owner->told, std::vector<int>{c.page});
        p.Settle();
        EXPECT_NEAR(p.X(), (c.rightToLeft ? 600.f : -600.f) * float(c.page), 1);
        EXPECT_EQ(p.pager->activePage, c.page);
    }
}

TEST(ScrollSanp, MirroredPagesRunLeftwardsAndTheLeftArrowPagesOn) {
    Pager p(true);
    p.pager->Mirror();  // a second call changes nothing
    EXPECT_EQ(p.pager->pageDistance, 600);
    EXPECT_NEAR(p.pager->pages[2]->AnchoredPosition().x, -1200, 1e-3);
    // Mirrored, the right arrow leads back, and page 0 has nothing before it.
    p.pager->OnRightArrow();
    EXPECT_EQ(p.pager->activePage, 0);
    // No frame runs between the two presses, so the second must step from the chosen page and not
    // from where the content stands.
    p.pager->OnLeftArrow();
    p.pager->OnLeftArrow();
    EXPECT_EQ(p.pager->activePage, 2);
    p.Settle();
    EXPECT_NEAR(p.X(), 1200, 1);
    EXPECT_EQ(p.pager->activePage, 2);
}

TEST(ScrollSanp, ArrowsStopAtTheEndsAndAStrayPageIsKeptInRange) {
    Pager p;
    p.pager->OnLeftArrow();
    EXPECT_EQ(p.pager->activePage, 0);
    EXPECT_FALSE(p.pager->isSnaping);
    p.pager->OnRightArrow();
    EXPECT_EQ(p.pager->activePage, 1);
    p.pager->GoPage(99);
    EXPECT_EQ(p.pager->activePage, 5);
    p.pager->OnRightArrow();
    EXPECT_EQ(p.pager->activePage, 5);
    p.Settle();
    EXPECT_NEAR(p.X(), -3000, 1);
    p.pager->GoPage(-4);
    EXPECT_EQ(p.pager->activePage, 0);
    // The first 0 comes from the opening frame, then 1 from the arrow, 5 from GoPage(99) and 0
    // from GoPage(-4). Arrows pressed at either end add nothing.
    EXPECT_EQ(p.owner->told, (std::vector<int>{0, 1, 5, 0}));
}

TEST(ScrollSanp, ReadsItsPagesAndOwnerFromAScreenFile) {
    // The form tools/screens/kit.py `pager` writes, cut to two pages.
    const char* json = R"({"name": "Screen", "components": [{"type": "Owner"}], "children": [
      {"name": "Pager", "components": [
        {"type": "RectTransform", "sizeDelta": [600, 700]},
        {"type": "Image", "raycastTarget": true, "color": "#00000001"}, {"type": "RectMask"},
        {"type": "ScrollRect", "content": "Pager/Content", "horizontal": true, "vertical": false,
         "inertia": false, "movement": "Unrestricted",
         "onBeginDrag": [{"target": "Pager", "method": "OnBeginDrag"}],
         "onEndDrag": [{"target": "Pager", "method": "OnEndDrag"}]},
        {"type": "ScrollSanp", "scrollPanel": "Pager/Content",
         "pages": ["Pager/Content/Page0", "Pager/Content/Page1"], "center": "Pager/Center", "store": ""}],
       "children": [
        {"name": "Content", "components": [{"type": "RectTransform", "sizeDelta": [600, 700]}], "children": [
          {"name": "Page0", "components": [{"type": "RectTransform", "sizeDelta": [600, 700]}]},
          {"name": "Page1", "components": [{"type": "RectTransform", "anchoredPosition": [600, 0],
                                           "sizeDelta": [600, 700]}]}]},
        {"name": "Center", "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}]}]}]})";
    RegisterEngineComponents();
    // The screen file names its components by type, so both test types are registered before the
    // template is read and instantiated.
    ComponentRegistry::Register<Owner>("Owner");
    ComponentRegistry::Register<ScrollSanp>("ScrollSanp");
    UiWorld u;
    std::string error;
    auto t = Template::FromJson("Screen", json, &error);
    ASSERT_TRUE(t) << error;
    Object* screen = t->Instantiate(*u.world, u.root);
    auto* pager = screen->FindChild("Pager")->GetComponent<ScrollSanp>();
    auto* owner = screen->GetComponent<Owner>();
    ASSERT_TRUE(pager && owner);
    // Set before the first frame runs, or that frame's report would be recorded as -1 and not 0.
    owner->pager = pager;
    u.Run(1);
    ASSERT_EQ(pager->pages.size(), 2u);
    EXPECT_TRUE(pager->pages[1]);
    EXPECT_EQ(pager->store.Get(), owner);
    EXPECT_EQ(pager->pageDistance, 600);
    EXPECT_EQ(owner->told, std::vector<int>{0});
    // Moves 360 to the left, more than half of the 600 between the pages, so the release lands on
    // page 1.
    u.Drag({400, 533}, {40, 533}, 10);
    EXPECT_EQ(owner->told, (std::vector<int>{0, 1}));
}
