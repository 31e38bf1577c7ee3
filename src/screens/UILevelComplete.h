#pragma once
// The level-complete screen: pays the level's diamonds (levelScore) into the player's diamonds in
// about ten flying diamonds, optionally multiplied by a rewarded video, counts the level toward the
// daily missions and pays each mission it completes, shows the progress toward the next unlock
// reward, and then hands over to the game manager (reward screen, store prompt or the next level).
#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "screens/ScreenKit.h"

class GameManager;

class UILevelComplete : public engine::ComponentOf<UILevelComplete> {
  public:
    using ObjRef = engine::Ref<engine::Object>;

    engine::Ref<engine::Label> lblScore, lblLevelScore, lblClaim, lblGiftLevel;
    engine::Ref<engine::Image> imgBar, imgCurrentTheme, imgNextTheme, imgClaim2X, imgEmoji;
    ObjRef goGift, rtBar, goClaim, goClaim2X, goContinue, goGetNewSkin, goGetNewTheme, goWithoutSkin;
    ObjRef lyrLevel, lyrClaim, lyrMission, goStar, rtStar, asClaim;
    // Mission rows by mission kind ("Row0".."Row2", each with "Diamond" and "lblCoin") under this.
    ObjRef trnMissions;
    std::array<ObjRef, 3> goMissionItem, goDiamond;
    std::array<engine::Ref<engine::Label>, 3> lblCoin;
    // Triggers "LevelScore" (the claim is taken) and "Score" (a flying diamond arrived).
    engine::Ref<engine::Animator> anim;
    // One picture per theme (levelSkin 0..5).
    std::array<std::string, 6> sprThemes{"theme_0", "theme_1", "theme_2", "theme_3", "theme_4", "theme_5"};
    std::array<std::string, 5> sprEmoji{"star", "diamond", "icon_gift", "chest", "confetti"};

    GameManager* game = nullptr;
    int claimLimit = 6;
    bool isMissionShowed = false;
    std::array<int, 3> missionScore{0, 0, 0};
    int missionAnimCount = 0;
    int diamondCount = 0;
    int nextTheme = -1;
    // Diamonds carried by the flying pictures (paid on arrival).
    int flying = 0;

    UILevelComplete();
    const char* TypeName() const override { return "UILevelComplete"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ShowNoThanks();
    // The plain claim; `noClaimX` when the player turned the multiplied claim down.
    void OnClickClaim(bool noClaimX);
    void OnClickClaim2X();
    void RewardCallback(int result);
    void AnimateStars();
    void CheckMissions();
    void ShowMission();
    void HideMission();
    void Close();
    void OnClickGetNewSkin();
    void OnClickGetNewTheme();
    void OnClickWithoutSkin();

    // The control the bot taps: the multiplied claim, else the plain claim, else the no-thanks
    // button, else the store prompt's "no" (pointer pixels; empty when none is shown).
    engine::RectF MainButtonRect() const;
    // The rewarded-video placement for a multiplier.
    static int PlacementFor(int claimX);
    // The unlock-reward progress after finishing: the fill of the bar and the percentage shown.
    static std::pair<float, int> GiftProgress(int level);

    static engine::TemplatePtr Template();

  private:
    int ClaimX() const;
    void SetClaimX(int v);
    void StartPayout();
    // A level diamond's flight to the counter, stepped each frame in Update.
    void GoUp(ObjRef star, engine::Vec3 target, int value);
    // A mission diamond's flight: 1 s to the counter, shrinking and spinning.
    void FlyMissionDiamond(ObjRef star, engine::Vec3 target, int value);
    // A diamond arrived: it goes and its value is paid.
    void Arrive(ObjRef star, int value);
    void StepFlights(float dt);
    struct Flight {
        ObjRef star;
        engine::Vec3 target;
        int value = 0;
    };
    std::vector<Flight> flights_;
    void AnimateMissionItem(int kind);
    void AnimateMissionDiamond(int kind);
    void CompletedMissonAnimate();
    void Trigger(const char* name);
    engine::Ref<GameManager> gameRef_;
    screens::OncePerFrame once_;
    bool paying_ = false;        // a claim was taken: the buttons do nothing more
    bool videoPending_ = false;  // the multiplier video is playing
    bool closed_ = false;
};
