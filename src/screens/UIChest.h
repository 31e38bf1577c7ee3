#pragma once
// The chest room, opened instead of the next screen when a level ends with three keys held: nine
// closed chests of diamonds and three keys, one key per chest. A rewarded video gives two more sets
// of three keys, and in the second of them one chest holds the best reward (an animal decoration the
// player does not own). Closing leads to the unlock offer when one is due, else to the next level.
#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "screens/ScreenKit.h"

class GameManager;
class UIChestItem;

class UIChest : public engine::ComponentOf<UIChest> {
  public:
    using ObjRef = engine::Ref<engine::Object>;

    engine::Ref<engine::Label> lblScore;
    // The key icons, "Key0".."Key2" of the key layer.
    std::array<ObjRef, 3> activeKeys;
    ObjRef goKeyLayer, adButton, noThanks, goContinue, goBestLayer, goBest, goX2, goHand;
    // The best-reward panel's picture, and the one on the key offer: the store's picture of the item.
    engine::Ref<engine::Image> imgBest, imgBestOffer;
    // The diamond icon flying diamonds head for.
    ObjRef rtStar;
    engine::Ref<engine::Label> lblReward, lblPlus;
    // The chests, "Chest0".."Chest8" under this.
    ObjRef trnChests;
    // Flying diamonds are drawn on this layer, above every chest.
    ObjRef trnFly;
    // Trigger "Star" bumps the diamond counter.
    engine::Ref<engine::Animator> anim;

    std::array<int, 9> itemValues{10, 20, 40, 60, 80, 100, 120, 140, 160};
    bool giveBestReward = false;
    int best = -1;
    bool isRewarded = false;
    int rewardKey = 0;
    int key = 3;
    bool multi = false;
    int totalUsedKey = 0;
    int addClickCount = 0;
    GameManager* game = nullptr;

    UIChest();
    const char* TypeName() const override { return "UIChest"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // Spends one key; false when none is left.
    bool UseKey();
    // The key icon spent last flies to `target` (a world position) and is gone on arrival.
    void FlyKey(engine::Vec3 target, float seconds);
    void CheckButtons();
    void ShowNoThanks();
    // Adds `val` diamonds and bumps the diamond counter.
    void AnimateStar(int val);
    void OnClickAd();
    void OnClickNoThanks();
    void OnClickContinue();
    void RewardCallback(int result);
    void Close(bool isNoThanks);

    // The chest components, in grid order.
    std::vector<UIChestItem*> Chests() const;
    bool Closed() const { return closed_; }
    // The control the bot taps: a closed chest while keys are left, then the key offer, then
    // continue (pointer pixels; empty while nothing waits for a tap).
    engine::RectF MainButtonRect() const;

    static engine::TemplatePtr Template();

  private:
    screens::OncePerFrame once_;
    void PopKeys();
    ObjRef spentKey_;
    bool videoPending_ = false;
    bool closed_ = false;
};
