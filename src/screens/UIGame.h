#pragma once
// The home screen and in-game HUD, one object in four modes: Home (with the logo), Start (before the
// first drag of a level), Challenge (before the first drag of a daily challenge) and Game (during
// play). The screen manager creates it from its template and re-enters a mode on the same object.
// Every frame it refreshes the level numbers, the diamond count, the stage marks, the "new" signs
// and the energy bar; other components trigger its animations (key and fruit flights, the energy
// bar's bounce, the ending's diamonds, the daily gift).
#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/time/Routine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "screens/ScreenKit.h"

class GameManager;

class UIGame : public engine::ComponentOf<UIGame> {
  public:
    enum class Type : int { Home = 0, Game = 1, Start = 2, Challenge = 3 };
    using ObjRef = engine::Ref<engine::Object>;

    // Layers and buttons (set by the template).
    ObjRef lyrStageBar, lyrScore, lyrButtons, lyrSetting, lyrLogo, lyrHand, lyrTapHand, lyrStoreInfo,
        lyrChallengeInfo, lyrVipGift, lyrPanel, lyrEnergy;
    ObjRef btnReset, btnHome, btnBonus, btnVip, btnPowerUp, btnSkipLevel, btnChallenge, btnStore, btnMission;
    engine::Ref<engine::Image> energyLevel;
    // Key icons ("Key0".."Key2") and empty slots ("Slot0".."Slot2") are children of these.
    ObjRef trnKeys, trnKeySlots;
    std::array<ObjRef, 3> activeKeys, passiveKeys;
    engine::Ref<engine::Image> btnHaptic, btnSound;
    // Stage marks ("Mark0".."Mark2") and level badges ("Badge0", "Badge1") are children of these.
    ObjRef trnStages, trnBadges;
    std::array<engine::Ref<engine::Image>, 3> imgStage;
    std::array<engine::Ref<engine::Image>, 2> imgLevel;
    engine::Ref<engine::Image> imgLogo, imgPowerUp;
    ObjRef goMissionNew, goStoreNew, goChallengeNew;
    // Fruit icons by fruit type (Apple 0, Orange 1, Pine 2), children "Fruit0".."Fruit2".
    ObjRef trnFruits;
    std::array<ObjRef, 3> trnMissionIcons;
    engine::Ref<engine::Label> lblLevel, lblNextLevel, lblScore, lblVipGift, lblEnergyLevel;
    ObjRef goVipLevels, rtVipGift, rtVipDiamond, goStar;
    // Developer tools (shown in developer mode): the bar and its language and level selectors.
    ObjRef lyrDeveloper;
    engine::Ref<engine::Dropdown> dropdown, dropdownLevel;

    // Sprite names of the atlas.
    std::array<std::string, 3> sprStage{"stage_mark", "stage_mark_done", "stage_mark_vip"};
    std::array<std::string, 2> sprLevel{"badge_level", "badge_vip"};
    std::array<std::string, 2> sprLogo{"logo", "logo"};
    std::array<std::string, 5> sprPowerUp{"powerup_scale2x", "powerup_fat", "powerup_long", "powerup_blade2x",
                                          "powerup_blade"};

    // What was last shown; -1 until the first refresh writes every label.
    int level = -1;
    int score = -1;
    int stage = -1;
    Type type = Type::Home;
    // How many times a mode was entered on this object (a HUD kept across modes counts up).
    int showCount = 0;
    std::vector<ObjRef> starPool;    // 20 flying ending diamonds
    std::vector<ObjRef> vipDioPool;  // 10 gift diamonds
    int vipDioIndex = 0;
    int vipGiftCounter = 0;
    bool isFirstLangChage = true;
    // Toggle tints: 0 off, 1 on.
    std::array<engine::Color, 2> _color{engine::Color{150 / 255.f, 150 / 255.f, 150 / 255.f, 1},
                                        engine::Color{1, 1, 1, 1}};

    static constexpr int StarPoolSize = 20;
    static constexpr int VipDiamondCount = 10;

    UIGame();
    const char* TypeName() const override { return "UIGame"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // Enters a mode.
    void Show(Type t);
    // Hides everything that modes switch.
    void Reset();
    // The per-frame refresh, in this order.
    void SetLabel();
    void SetStages();
    void SetNewSigns();
    void SetButtons();
    void setEnergyLevel();
    // One key icon per key held.
    void SetKeys();

    // A key just collected at this world position flies to its slot.
    void AnimateKey(engine::Vec3 pos);
    // A fruit picked up at this world position flies to its mission icon.
    void AnimateFruit(engine::Vec3 pos, int fruitType);
    void AnimateEnergy();
    void CloseEnergy();
    // The ending's prize: 20 diamonds fly from this world position and the counter grows once.
    void AnimateEndingDiamonds(engine::Vec3 from, int diamond);
    // The daily VIP gift's animation: ten steps of +100 (the game manager has paid the 1000 already).
    void VipGiftAnim();
    void VipGiftStep();

    // Controls: settings toggles, menu screens, leaving a challenge, the info pop-ups, the three
    // rewarded offers (skip the level, a bonus level, a start power-up) and the developer tools.
    void OnClickSettings();
    void ShowSound();
    void OnClickHaptic();
    void OnClickSound();
    void OnClickStore();
    void OnClickMission();
    void OnClickChallenge();
    void OnClickVip();
    void OnClickHome();
    void OnClickInfoPopup();
    void ShowSkipLevel();
    void OnClickSkipLevel();
    void SkipRewardCallback(int result);
    void OnClickBonus();
    void BonusRewardCallback(int result);
    void SetPowerUpBtn();
    void OnClickPowerUp();
    void PowerUpRewardCallback(int result);
    void OnClickReset();
    void OnClickNextLevel();
    void OnClickPrevLevel();
    // The developer selectors: a language stored in the save (then the progress is reset), a level
    // id put first in the level order (then level 1 starts with it).
    void OnSelectLanguage(int change);
    void OnSelectLevel(int change);
    // The level selector's options: C1-C21, B1-B10, W1-W4, X1-X57 and 1-57, with a separator
    // between the groups (153 options).
    static std::vector<std::string> LevelOptions();
    static constexpr const char* LevelSeparator = "--------";
    // The analytics name of the offered start power-up ("" for none).
    std::string GetPowerUpName() const;

    // The drag hint's rectangle in pointer pixels (where a finger starts a level), empty when hidden.
    engine::RectF MainButtonRect() const { return screens::PointerRect(lyrHand); }

    // The HUD's template (the data file "Screens/UIGame", or a bare HUD when it is missing).
    static engine::TemplatePtr Template();

  private:
    void BindButtons();
    void StartDeveloperTools();
    void ShowDeveloperTools();
    // Asks for a rewarded video unless one is pending; false when one is.
    bool AskVideo(int placement, const char* callback);
    GameManager* Game() const;
    engine::Vec2 ToScreen(engine::Vec3 world) const;
    engine::Routine KeyFlight(ObjRef icon, engine::Vec3 target);
    void StartStar(int i, engine::Vec3 from, engine::Vec3 target);
    bool started_ = false;
    const char* pendingVideo_ = nullptr;  // the callback a requested video will answer
    screens::OncePerFrame once_;
};
