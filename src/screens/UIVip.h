#pragma once
// The VIP items screen, a full screen: 36 choices in four tabs of nine (sweeper models, level sets,
// themes, trail effects) on the paging scroll view; every choice is the player's to pick, and a pick
// changes the game at once. Tab headers follow the page; Escape / gamepad B closes to the start
// screen.
#include <array>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "screens/ScreenKit.h"

class GameManager;
class ScrollSanp;
class UIVipItem;

class UIVip : public engine::ComponentOf<UIVip> {
  public:
    std::array<std::string, 2> sprTab{"tab", "tab_active"};  // 0 normal, 1 active
    std::array<engine::Ref<engine::Image>, 4> imgTab;        // headers "Tab0".."Tab3" under lyrMain
    std::array<engine::Ref<engine::Image>, 4> points;        // page dots "trnPoints/Point0".."Point3"
    engine::Ref<ScrollSanp> scrollSnap;
    engine::Ref<engine::Object> btnClose, lyrMain;
    std::array<engine::Ref<UIVipItem>, 36> items;  // by VIP item id, found on the first frame
    GameManager* game = nullptr;
    // The player's first visit (the tip record's "Vip" mark, set by it): the choices not in use
    // carry a "new" sign.
    bool isFirstVisit = false;

    static constexpr double TabDelay = 0.2;  // seconds before a requested tab is paged to

    UIVip();
    const char* TypeName() const override { return "UIVip"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickTab(int id);
    void OnClickClose();
    // Called by the paging view whenever its page is set: the header looks follow.
    void SetTabs();
    // Pages to the game manager's requested tab (vipTabId), then clears the request.
    void GoTab();
    // One action per frame across the screen's controls.
    bool TakeAction();
    int ActiveTab() const;

    static engine::TemplatePtr Template();

  private:
    // Scales the panel to the canvas, for the shape the screen has now.
    void FitToScreen();
    // -1, 0 or +1: the tab step asked by the arrow keys, Page Up/Down or the shoulder buttons.
    static int TabStep(engine::World& world);
    int pendingTab_ = -1;
    int fitWidth_ = 0, fitHeight_ = 0;  // the screen size the panel was fitted to (pixels)
    bool closed_ = false;
    screens::OncePerFrame once_;
};
