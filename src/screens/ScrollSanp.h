#pragma once
// The paging scroll view of the store and the VIP screen: a horizontal row of pages that the player
// drags, which eases to the page nearest the centre when let go, or to a page chosen by a tab button
// or an arrow. The owner screen is told (its "SetTabs") whenever the page is set: at once for a
// button, at the end of the drag for a drag.
//
// Wiring in a layout: the object carries a ScrollRect (horizontal, no inertia, unrestricted) whose
// onBeginDrag / onEndDrag call "OnBeginDrag" / "OnEndDrag" here; `scrollPanel` is the ScrollRect's
// content, anchored so that anchored x 0 shows page 0 under `center`, and page i lies at
// i × spacing to the right of page 0.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class ScrollSanp : public engine::ComponentOf<ScrollSanp> {
  public:
    engine::Ref<engine::RectTransform> scrollPanel;         // the content that moves
    std::vector<engine::Ref<engine::RectTransform>> pages;  // side by side, equally spaced
    std::vector<engine::Ref<engine::Image>> points;         // page indicators (layout only)
    engine::Ref<engine::Image> leftArrow, rightArrow;       // arrow looks (layout only)
    engine::Ref<engine::RectTransform> center;              // the page nearest to it is active
    // Owners told of a page change: the component on the named object that binds "SetTabs" (the
    // store, the VIP screen); either may be empty.
    engine::Ref<engine::Component> store;
    engine::Ref<engine::Component> vip;
    int activePage = 0;
    std::vector<float> distance;  // per page, its distance to the centre (canvas units)
    bool isDragging = false;
    bool isSnaping = false;
    int pageDistance = 0;  // spacing of two pages, whole canvas units (followed when the pages move)

    // Within this many units of its page a button-chosen page change ends.
    static constexpr int SnapEnd = 9;
    // Share of the remaining way covered per second of easing (times the frame time).
    static constexpr float EaseRate = 5;

    ScrollSanp();
    const char* TypeName() const override { return "ScrollSanp"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;
    void Start() override;
    void Update() override;

    // Tells the owners that the page was set.
    void SetPoint();
    // Eases the content one frame towards anchored x `pos`.
    void SetPage(int pos);
    // Pages to `page` (a tab button): the owner's headers follow at once, the content eases there.
    void GoPage(int page);
    void OnLeftArrow();
    void OnRightArrow();
    // Called by the ScrollRect when the player starts and stops dragging the content.
    void OnBeginDrag();
    void OnEndDrag();

    int PageCount() const { return int(pages.size()); }

    // Lays the pages out right to left (page i at i × spacing to the left of page 0), for languages
    // read that way: a swipe to the right then brings the next page, and the left arrow pages on.
    // Called before the first frame (the pages turn when it starts).
    void Mirror();
    bool Mirrored() const { return direction_ < 0; }

  private:
    void FindActivePage();
    // Takes up a new spacing of the pages (a part placed for the screen's shape moved them); true
    // when it changed.
    bool FollowSpacing();
    int direction_ = 1;  // -1 when the pages run right to left
    bool mirrored_ = false;
};
