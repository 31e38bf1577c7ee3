/*
 * Pages the tabs of choices through a scroll view and keeps the headers, dots and panel size in
 * step with it. Awake finds the tab images and fits the panel; Start hands the items a reference
 * back to this screen and then asks for the tab the game manager requested. Keys and taps both go
 * through OnClickTab and OnClickClose, which share one action per frame. The current page is held
 * by the scroll view, so ActiveTab reads it there and no copy is kept.
 */
#include "screens/UIVip.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/ScrollSanp.h"
#include "screens/UI.h"
#include "screens/UIVipItem.h"

using namespace engine;

namespace {

// The screen's main panel in canvas units, taller than wide and (its landscape form) wider than tall:
// it is shrunk should the canvas be smaller.
constexpr float kPanelWidth = 700, kPanelHeight = 1080;
constexpr float kLandscapeWidth = 1240, kLandscapeHeight = 700;

}  // namespace

UIVip::UIVip() {
    Bind("OnClickTab", &UIVip::OnClickTab);
    Bind("OnClickClose", &UIVip::OnClickClose);
    Bind("SetTabs", &UIVip::SetTabs);
    Bind("GoTab", &UIVip::GoTab);
}

const FieldList* UIVip::Fields() const {
    static const auto fields = FieldSet<UIVip>()
                                   .Path("scrollSnap", &UIVip::scrollSnap)
                                   .Path("btnClose", &UIVip::btnClose)
                                   .Path("lyrMain", &UIVip::lyrMain);
    return &fields;
}

void UIVip::Awake() {
    game = GameManager::Instance;
    if (Object* main = lyrMain.Get()) {
        Object* dots = main->FindChild("trnPoints");
        for (size_t t = 0; t < imgTab.size(); ++t) {
            Object* tab = main->FindChild("Tab" + std::to_string(t));
            // A missing header or dot leaves a null reference, which SetTabs skips.
            imgTab[t] = tab ? tab->GetComponent<Image>() : nullptr;
            Object* dot = dots ? dots->FindChild("Point" + std::to_string(t)) : nullptr;
            points[t] = dot ? dot->GetComponent<Image>() : nullptr;
        }
    }
    screens::LocaliseLabels(GetObject());
    FitToScreen();
    // Left/right step through the tabs here instead of steering a virtual finger over the items.
    GetWorld().GetInput().SetSteerPointer(false);
}

void UIVip::OnDestroy() {
    GetWorld().GetInput().SetSteerPointer(true);
}

int UIVip::TabStep(World& w) {
    const Input& in = w.GetInput();
    // Steps on screen: right is the next tab left to right, the previous one right to left.
    int step = int(in.KeyPressed(Input::kKeyRight) || in.KeyPressed(Input::kKeyPageDown)) -
               int(in.KeyPressed(Input::kKeyLeft) || in.KeyPressed(Input::kKeyPageUp));
    // Opposite keys in one frame cancel to 0. Read right to left, the Right key's +1 becomes -1,
    // so from tab 2 it goes to tab 1.
    return screens::RightToLeft(w) ? -step : step;
}

void UIVip::FitToScreen() {
    if (Object* main = lyrMain.Get()) {
        const UiSystem& ui = GetWorld().Sys<UiSystem>();
        // Kept so that Update refits only when the screen size changes.
        fitWidth_ = ui.ScreenWidth();
        fitHeight_ = ui.ScreenHeight();
        const bool wide = ui.ScreenWidth() > ui.ScreenHeight();
        const float fit = screens::FitScale(
            GetObject(), wide ? Vec2(kLandscapeWidth, kLandscapeHeight) : Vec2(kPanelWidth, kPanelHeight));
        main->SetLocalScale(Vec3(fit, fit, 1));
    }
}

void UIVip::Start() {
    for (Object* o : GetWorld().FindAllWithTag("StoreItem")) {
        auto* item = o->GetComponent<UIVipItem>();
        // An id outside 0 to 35 would index past the array; such an item also gets no store
        // reference.
        if (!item || item->id < 0 || item->id >= int(items.size())) continue;
        items[size_t(item->id)] = item;
        item->store = this;
    }
    if (game) {
        // Read before the mark is set below; in the other order no visit would count as the first.
        isFirstVisit = !screens::RecordBool(game->tip, "Vip");
        screens::SetRecordBool(game->tip, "Vip", true);
    }
    SetTabs();
    if (game && game->vipTabId >= 0) {
        pendingTab_ = game->vipTabId;
        Invoke("GoTab", TabDelay);
    }
}

void UIVip::GoTab() {
    // The request comes from outside, so it is checked against the real page count. It is cleared
    // even when it cannot be met, or the next opening would try it again.
    if (ScrollSanp* s = scrollSnap.Get(); s && pendingTab_ >= 0 && pendingTab_ < s->PageCount())
        s->GoPage(pendingTab_);
    pendingTab_ = -1;
    if (game) game->vipTabId = -1;
}

void UIVip::Update() {
    World& w = GetWorld();
    if (const UiSystem& ui = w.Sys<UiSystem>();
        ui.ScreenWidth() != fitWidth_ || ui.ScreenHeight() != fitHeight_)
        FitToScreen();
    if (screens::BackPressed(w)) {
        OnClickClose();
        return;
    }
    const ScrollSanp* s = scrollSnap.Get();
    const int step = screens::DialogUp(w) ? 0 : TabStep(w);
    if (s && step != 0) {
        const int next = ActiveTab() + step;
        // Tabs do not wrap: a step of -1 from tab 0 gives -1, which is dropped.
        if (next >= 0 && next < s->PageCount()) OnClickTab(next);
    }
}

bool UIVip::TakeAction() {
    return once_.Take(GetTime().frameCount);
}

int UIVip::ActiveTab() const {
    const ScrollSanp* s = scrollSnap.Get();
    return s ? s->activePage : 0;
}

void UIVip::OnClickTab(int id) {
    ScrollSanp* s = scrollSnap.Get();
    // TakeAction comes last, so a refused tap does not use up the frame's one action.
    if (!s || id < 0 || id >= s->PageCount() || !TakeAction()) return;
    s->GoPage(id);
}

void UIVip::OnClickClose() {
    if (closed_ || !TakeAction()) return;
    closed_ = true;
    // Without a game or its UI there is no start screen to show, so the screen removes itself.
    UI* ui = game ? game->ui.Get() : nullptr;
    if (ui)
        game->uiGame = ui->ShowStart();
    else
        GetWorld().Destroy(&GetObject());
}

void UIVip::SetTabs() {
    const int active = ActiveTab();
    for (size_t t = 0; t < imgTab.size(); ++t) {
        // With no scroll view ActiveTab is 0, so the first tab looks active.
        if (Image* tab = imgTab[t].Get()) tab->SetSprite(sprTab[int(t) == active ? 1 : 0]);
        if (Image* dot = points[t].Get()) dot->SetSprite(int(t) == active ? "stage_mark_done" : "stage_mark");
    }
}

TemplatePtr UIVip::Template() {
    ComponentRegistry::Register<UIVip>("UIVip");
    ComponentRegistry::Register<UIVipItem>("UIVipItem");
    return screens::LoadScreen("UIVip", [](Object& root) { root.AddComponent<UIVip>(); });
}
