#pragma once
// The store: 54 items in six tabs of nine (sweeper skins, colours, animal decorations, themes, heroes,
// ball skins), paged by a ScrollSanp. Owned items are equipped by a tap; unowned ones are won by a
// random draw within the tab, paid with diamonds or a rewarded video. Closes to the start screen.
//
// Beyond the game's design: a draw is bound to the tab it was paid on (the pager is held while it
// runs), a second draw or a video request while one is running or awaited does nothing, a video
// answer counts once and only while the screen waits for it, a draw with nothing left to win is
// refused before paying, a video's draw runs on the tab it was asked for on, and closing mid-payout
// of the video bonus pays the rest at once.
#include <array>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "screens/ScreenKit.h"

class GameManager;
class ScrollSanp;
class UIStoreItem;

class UIStore : public engine::ComponentOf<UIStore> {
  public:
    using ObjRef = engine::Ref<engine::Object>;
    using ImgRef = engine::Ref<engine::Image>;
    using BtnRef = engine::Ref<engine::Button>;
    static constexpr int TabCount = 6;
    static constexpr int TabSize = 9;

    engine::Ref<engine::Label> lblScore;
    std::array<std::string, 54> skins;                                 // item pictures, by id
    std::array<std::string, 2> sprBtn{"button_grey", "button_green"};  // disabled, enabled
    std::array<std::string, 2> sprTab{"tab", "tab_active"};            // normal, active
    std::array<ImgRef, TabCount> imgTab;
    engine::Ref<ScrollSanp> scrollSnap;
    ImgRef imgBtnCoin, imgBtnTheme, imgBtnHero, imgBtnRewarded, imgBtnRewarded2;
    BtnRef btnCoin, btnTheme, btnHero, btnRewarded, btnRewarded2;
    ObjRef goUnlockInChest;
    engine::Ref<engine::Animator> anim;  // trigger "Score" swells the diamond counter
    engine::Ref<engine::RectTransform> rctArrow;
    engine::Ref<engine::RectTransform> rctScore;
    bool isRandomSelecting = false;
    int randomSelectId = -1;
    int score = -1;
    std::array<engine::Ref<UIStoreItem>, 54> items;
    int skinCost = 3000;
    int themeCost = 6000;
    int heroCost = 6000;
    int rewardScore = 0;
    std::array<bool, TabCount> pageAvaiable{};
    GameManager* game = nullptr;
    bool rwUnlocked = false;

    // Rewarded-video placement of the store's draws; the video bonus on tabs 0 and 1.
    static constexpr int RewardedPlacement = 13;
    static constexpr int VideoBonus = 1000;

    UIStore();
    const char* TypeName() const override { return "UIStore"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickTab(int id);
    void OnClickCoin();
    void OnClickTheme();
    void OnClickHero();
    void OnClickRewarded();
    void OnClickRewardedWithoutCoin();
    void OnClickClose();
    void RewardCallback(int result);
    void RewardCallbackWithoutCoin(int result);
    void SetTabs();
    void CheckUnlocked();
    void SetButtons();
    void StartSelection();
    void ChangeSelection();
    void FinishSelection();
    void SetScore();
    void GoTab();
    void CallAttributionToken(int id);
    void CallMallowEvent();

    // The active tab (the pager's page).
    int ActiveTab() const;
    // The tab a running draw was started on (-1 when none).
    int DrawTab() const { return drawTab_; }
    // Store item rules, also used by the items.
    bool Owned(int id) const;
    void SetOwned(int id);
    static bool NeverAvailable(int id);
    // Whether a draw on tab `tab` may land on `id`: unowned, and not one of the never-available ids.
    bool Drawable(int id) const;
    // Equips item `id` by its tab's rule.
    void Equip(int id);
    bool IsClosed() const { return closed_; }
    // The control the bot and Enter press: the draw button shown and usable, if any.
    engine::RectF MainButtonRect() const;

    static engine::TemplatePtr Template();

  private:
    // Puts the diamond counter where the screen's shape wants it.
    void PlaceScore();
    float scoreY_ = 0;  // the counter's place in a tall screen (anchored y)
    void PayDraw(int cost, const char* source);
    void RequestVideo(const char* callback);
    bool VideoAnswer(int result);
    void FinishPayout();
    void HoldPager(bool hold);
    void Event(const std::string& name, const std::string& key, const std::string& value);

    screens::OncePerFrame once_;
    int drawTab_ = -1;
    int videoTab_ = -1;  // the tab a video was asked for on: its draw is held there
    int paidCost_ = 0;   // diamonds the running draw cost (refunded should it find nothing)
    bool videoPending_ = false;
    bool closed_ = false;
};
