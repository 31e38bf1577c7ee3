/*
 * Plays scripted pointer input against buttons, toggles, scroll views and dropdowns, and checks
 * their state and the events they raise. Each test builds a small UI world, places boxes by centre
 * and size, and then taps, drags or queues pointer events for given frame numbers and runs those
 * frames. Results are read from listeners, from calls bound by name and from the components
 * themselves. Pointer y grows downwards, while a positive anchored y moves scroll content up.
 */
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/scene/Template.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

using namespace engine;
using namespace uitest;

namespace {

// Receives events through calls that are stored by method name, which is what Bind registers in
// the constructor. A lastValue of -1 means that no value has arrived, since a toggle sends 0 or 1.
struct ClickCounter : ComponentOf<ClickCounter> {
    int clicks = 0;
    int lastValue = -1;
    ClickCounter() {
        Bind("OnClick", &ClickCounter::OnClick);
        Bind("OnValue", &ClickCounter::OnValue);
    }
    void OnClick() { ++clicks; }
    void OnValue(int v) { lastValue = v; }
};

}  // namespace

TEST(Button, ClicksOnlyWhenPressedAndReleasedOverIt) {
    struct Case {
        const char* name;
        Vec2 down, up;
        bool interactable;
        bool groupInteractable;
        bool covered;
        int clicks;
    };
    // The button spans x 200 to 400 and y 450 to 550, so the first two points are on it and y 800
    // is well below.
    const Vec2 in(300, 500), in2(320, 520), out(300, 800);
    const Case cases[] = {
        {"down inside, up inside", in, in2, true, true, false, 1},
        {"down inside, up outside", in, out, true, true, false, 0},
        {"down outside, up inside", out, in, true, true, false, 0},
        {"not interactable", in, in, false, true, false, 0},
        {"group not interactable", in, in, true, false, false, 0},
        {"covered by a later sibling", in, in, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no press or listener is left over from the one before.
        UiWorld u;
        Object* panel = CreateUiObject(*u.world, "Panel", u.root);
        panel->GetComponent<RectTransform>()->SetStretch();
        auto* group = panel->AddComponent<CanvasGroup>();
        group->interactable = c.groupInteractable;
        Object* b = u.Box("Play", panel, {300, 500}, {200, 100});
        auto* button = b->AddComponent<Button>();
        button->interactable = c.interactable;
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        // Being added after the button, the cover lies on top of it. It spans 275 to 325 in x and
        // takes in the tap point, so the press does not reach the button.
        if (c.covered) u.Box("Cover", panel, {300, 500}, {50, 50});
        u.Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(Button, LeavingAndComingBackStillClicksAndShowsThePressedLook) {
    UiWorld u;
    Object* b = u.Box("Play", nullptr, {300, 500}, {200, 100});
    auto* button = b->AddComponent<Button>();
    auto* image = b->GetComponent<Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // Events are queued by frame number, and the next frame to run is the current one plus 1. Each
    // Run below has to advance just as far as the events queued for it.
    uint64_t f = u.FrameNo() + 1;
    u.script->Down(f, {300, 500});
    u.Run(1);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->stateTint, button->pressedColor);
    // The pressed button is drawn shrunk about its centre.
    const UiDrawList& list = u.ui.DrawList();
    // The button's image is the only thing drawn, so quad 0 is the button. The test stops here
    // otherwise, as the next lines index the list.
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_NEAR(list.quads[0].corners[1].x - list.quads[0].corners[0].x, 200 * button->pressedScale, 0.01f);
    EXPECT_NEAR((list.quads[0].corners[0].x + list.quads[0].corners[1].x) / 2, 300, 0.01f);

    u.script->Move(f + 1, {300, 900});  // out: normal look again
    u.Run(1);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(image->stateTint, button->normalColor);
    // The pointer was down all along, so coming back within the button and releasing there still
    // counts as one click.
    u.script->Move(f + 2, {310, 510});
    u.script->Up(f + 3, {310, 510});
    u.Run(2);
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    u.Run(1);
    EXPECT_EQ(image->stateTint, button->disabledColor);
}

TEST(Button, NamedCallsFollowTemplateCopies) {
    UiWorld u;
    Object* proto = u.Box("Proto", nullptr, {300, 500}, {200, 100});
    auto* counter = proto->AddComponent<ClickCounter>();
    auto* button = proto->AddComponent<Button>();
    // Stored as a component and a method name, which lets cloning redirect the call to the counter
    // on the copy. A lambda carries no such link and is not copied.
    button->onClick.AddCall(counter, "OnClick");
    int listenerCalls = 0;
    button->onClick.AddListener([&] { ++listenerCalls; });
    // The copy lies at the same spot as the original, so the original is switched off and the tap
    // can be credited to the copy alone.
    proto->SetActive(false);

    Object* copy = CloneTree(*u.world, proto, u.root);
    copy->SetActive(true);
    u.Tap({300, 500}, {300, 500});
    EXPECT_EQ(copy->GetComponent<ClickCounter>()->clicks, 1);
    EXPECT_EQ(counter->clicks, 0);
    EXPECT_EQ(listenerCalls, 0);  // run-time listeners stay with the original
}

TEST(Button, AThrowingHandlerIsLoggedAndOthersStillRun) {
    UiWorld u;
    Object* b = u.Box("Play", nullptr, {300, 500}, {200, 100});
    auto* button = b->AddComponent<Button>();
    int second = 0;
    // The throwing handler is added first on purpose: the second is reached only if the exception
    // is caught around the single handler and not around the whole list.
    button->onClick.AddListener([] { throw std::runtime_error("boom"); });
    button->onClick.AddListener([&] { ++second; });
    std::vector<std::string> errors;
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors.push_back(m);
    });
    u.Tap({300, 500}, {300, 500});
    SetLogSink(old);
    EXPECT_EQ(second, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(Toggle, ClickFlipsAndNotifies) {
    UiWorld u;
    Object* t = u.Box("Sound", nullptr, {300, 500}, {100, 100});
    Object* check = u.Box("Check", t, {300, 500}, {60, 60});
    auto* toggle = t->AddComponent<Toggle>();
    toggle->graphic = check->GetComponent<Image>();
    auto* counter = t->AddComponent<ClickCounter>();
    toggle->onValueChanged.AddCall(counter, "OnValue");  // receives the new state
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // The check mark follows isOn once a frame has run, and the toggle starts off.
    u.Run(1);
    EXPECT_FALSE(check->GetComponent<Image>()->Enabled());

    u.Tap({300, 500}, {300, 500});
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(check->GetComponent<Image>()->Enabled());
    EXPECT_EQ(counter->lastValue, 1);
    u.Tap({300, 500}, {300, 500});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // The second argument turns notification off, so the state changes while the list keeps its
    // two entries.
    toggle->SetIsOn(true, false);
    EXPECT_EQ(seen.size(), 2u);
}

namespace {

// A vertical scroll view 400 x 300 at the screen centre with a 400 x 1000 content, top-aligned.
struct ScrollFixture {
    // The listeners capture this, so a fixture must stay where it was built and not be copied or
    // moved.
    UiWorld u;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* item = nullptr;
    int begins = 0, ends = 0, clicks = 0;

    ScrollFixture() {
        Object* view = u.Box("View", nullptr, {300, 533}, {400, 300});
        view->AddComponent<RectMask>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        Object* c = CreateUiObject(*u.world, "Content", view);
        content = c->GetComponent<RectTransform>();
        // Anchored to both ends of the view's top edge, so a sizeDelta of 0 in x means the full
        // 400 width. With the pivot at the top, an anchored y of 0 shows the top of the content.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 1000};
        content->SetAnchoredPosition({0, 0});
        scroll->content = content;
        Object* b = CreateUiObject(*u.world, "Item", c);
        b->GetComponent<RectTransform>()->SetFixed({0.5f, 1}, {0, -100}, {300, 80});
        b->AddComponent<Image>();
        item = b->AddComponent<Button>();
        item->onClick.AddListener([this] { ++clicks; });
        scroll->onBeginDrag.AddListener([this] { ++begins; });
        scroll->onEndDrag.AddListener([this] { ++ends; });
        // Runs one frame so that the view and item are laid out before a test sends input.
        u.Run(1);
    }
};

}  // namespace

TEST(ScrollRect, DragReportsStartAndEndAndMovesTheContent) {
    ScrollFixture s;
    // The item's centre is 100 below the view's top (533 - 150 = 383): at y 483.
    uint64_t f = s.u.FrameNo() + 1;
    s.u.script->Down(f, {300, 483});
    s.u.script->Move(f + 1, {300, 478});  // under the drag threshold: still a press
    s.u.Run(2);
    EXPECT_EQ(s.begins, 0);
    EXPECT_TRUE(s.item->IsPressed());
    // Ten moves of 20 units, from y 458 down to 278, on the ten frames after the small move.
    for (int i = 1; i <= 10; ++i) s.u.script->Move(f + 1 + uint64_t(i), {300, 478.f - 20.f * float(i)});
    s.u.Run(10);
    EXPECT_EQ(s.begins, 1);
    EXPECT_EQ(s.ends, 0);
    EXPECT_TRUE(s.scroll->IsDragging());
    EXPECT_FALSE(s.item->IsPressed());  // the drag took over the press
    // Content follows the finger from where the drag began (past the threshold, at y 458): 180 up.
    EXPECT_NEAR(s.content->AnchoredPosition().y, 180, 0.5f);
    s.u.script->Up(f + 12, {300, 278});
    s.u.Run(1);
    EXPECT_EQ(s.ends, 1);
    EXPECT_EQ(s.clicks, 0);
    // Inertia carries the content on after the release.
    float atRelease = s.content->AnchoredPosition().y;
    s.u.Run(5);
    EXPECT_GT(s.content->AnchoredPosition().y, atRelease + 5);
    // The content can travel 1000 - 300 = 700, and it must still be strictly between the two ends.
    EXPECT_GT(s.scroll->NormalizedPosition().y, 0.f);
    EXPECT_LT(s.scroll->NormalizedPosition().y, 1.f);
}

TEST(ScrollRect, TapOnAnItemStillClicksAndElasticEdgeSpringsBack) {
    ScrollFixture s;
    // The pointer slips 3 units between press and release, which is below the drag threshold and
    // so remains a click.
    s.u.Tap({300, 483}, {300, 486});
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.begins, 0);

    // Pull the top edge down past the start: it stretches less than the finger, then springs back.
    s.u.Drag({300, 400}, {300, 600}, 10);
    EXPECT_EQ(s.begins, 1);
    EXPECT_EQ(s.ends, 1);
    // Gives the spring 120 frames to settle before the rest position is checked.
    s.u.Run(120);
    EXPECT_NEAR(s.content->AnchoredPosition().y, 0, 0.5f);
    EXPECT_NEAR(s.scroll->NormalizedPosition().y, 1, 1e-3f);  // showing the top
}

TEST(ScrollRect, NormalizedPositionRoundTrip) {
    ScrollFixture s;
    s.scroll->SetNormalizedPosition({0, 0});  // the bottom: content moved up by 1000 - 300
    EXPECT_NEAR(s.content->AnchoredPosition().y, 700, 0.01f);
    // Normalized y counts from the bottom, so 0.5 is half of the 700 units of travel.
    s.scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(s.content->AnchoredPosition().y, 350, 0.01f);
    EXPECT_NEAR(s.scroll->NormalizedPosition().y, 0.5f, 1e-4f);
}

TEST(Dropdown, OpensChoosesAndCloses) {
    UiWorld u;
    Object* d = u.Box("Lang", nullptr, {300, 300}, {300, 60});
    auto* dropdown = d->AddComponent<Dropdown>();
    Object* cap = CreateUiObject(*u.world, "Caption", d);
    cap->GetComponent<RectTransform>()->SetStretch();
    dropdown->captionText = cap->AddComponent<Label>();
    dropdown->options = {"English", "Turkish", "Japanese"};
    std::vector<int> values;
    dropdown->onValueChanged.AddListener([&](int v) { values.push_back(v); });
    // The caption shows the first option after a frame, without a value having been set.
    u.Run(1);
    EXPECT_EQ(dropdown->captionText->text, "English");

    u.Tap({300, 300}, {300, 300});
    ASSERT_TRUE(dropdown->IsExpanded());
    // Items hang below the dropdown, 56 units each: the second is centred 28 + 56 below its bottom edge.
    u.Tap({300, 330 + 84}, {300, 330 + 84});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->Value(), 1);
    EXPECT_EQ(dropdown->captionText->text, "Turkish");
    EXPECT_EQ(values, (std::vector<int>{1}));

    u.Tap({300, 300}, {300, 300});
    ASSERT_TRUE(dropdown->IsExpanded());
    u.Tap({50, 1000}, {50, 1000});  // outside the list
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(values.size(), 1u);

    // Three options give indices 0 to 2, so 7 becomes 2. The list of values then gains a single
    // entry from these two calls.
    dropdown->SetValue(1);  // unchanged: no notification
    dropdown->SetValue(7);  // clamped to the last option
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
    // Goes back to the first option without raising the event, so the count stays at 2.
    dropdown->SetValueWithoutNotify(0);
    EXPECT_EQ(values.size(), 2u);
}
