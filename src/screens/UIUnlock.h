#pragma once
// The unlock offer after every third finished level (and every seventh while a theme is left): one
// new item, a power-up, skin, animal decoration, hero or theme, picked in a fixed rotation kept in
// the crm record, given for a rewarded video (get it) or declined (lose it). Either way the next
// level follows. The screen's animator reveals the item (a filling bar, then the item in colour on
// sun rays: events OnSunTrigger and OnAnimalTrigger); the get-it button pulses.
#include <array>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "screens/ScreenKit.h"

class GameManager;

class UIUnlock : public engine::ComponentOf<UIUnlock> {
  public:
    using ObjRef = engine::Ref<engine::Object>;
    enum class Type : int { PowerUp = 0, Skin = 1, Sweeper = 2, Hero = 3, Theme = 4 };

    engine::Ref<engine::Label> lblTitle;
    engine::Ref<engine::Image> imgReward, imgTheme;
    ObjRef goNoThanks, goUnlock;
    engine::Ref<engine::Image> imgUnlock;
    // Blade, Magnet, Arm, Scale. Skins, animal decorations, heroes and themes show the store's
    // pictures of their items.
    std::array<std::string, 4> sprPowerUps{"powerup_blade", "powerup_magnet", "powerup_arm",
                                           "powerup_scale2x"};
    ObjRef lyrAnimals, lyrAnimal;
    // The screen's animation (the reveal, then the turning sun rays on trigger "SunRotate").
    engine::Ref<engine::Animator> anim;
    // The unlock bar, which the reveal fills, and its percentage (follows the fill).
    engine::Ref<engine::Image> imgBar;
    engine::Ref<engine::Label> lblBar;

    Type type = Type::PowerUp;
    std::optional<std::string> powerUp;
    int skin = -1;
    int sweeper = -1;
    int hero = -1;
    int theme = -1;
    GameManager* game = nullptr;
    std::array<std::string, 10> titles;

    // The power-ups in search order.
    static constexpr std::array<const char*, 4> PowerUps{"Blade", "Arm", "Magnet", "Scale"};

    UIUnlock();
    const char* TypeName() const override { return "UIUnlock"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickAd();
    void OnClickThanks();
    void RewardCallback(int result);
    void OnSunTrigger();
    void OnAnimalTrigger();
    void ShowNoThanks();

    std::optional<std::string> GetUnlokedPowerUp();
    int GetUnlokedSkin();
    int GetUnlokedSweeper();
    int GetUnlokedHero();
    void SetReward();
    // The analytics item name of the current offer ("Powerup_Blade", "Skin_3", ...).
    std::string GetNameForMallow() const;
    // The store item id whose picture the offer shows (-1 for a power-up or no offer).
    int PictureItem() const;
    // A hero offer's live figure under lyrAnimal (null otherwise, or when its holder shows pictures only).
    engine::Object* HeroFigure() const { return heroFigure_.Get(); }
    // How the hero figure is turned in the offer, degrees.
    static constexpr engine::Vec3 HeroFigureEuler{12, 155, 0};

    // Whether an offer is chosen and the screen waits for the player.
    bool Offering() const { return chosen_ && !done_; }
    // The fill of the unlock bar, 0..1.
    float BarFill() const;
    // The control the bot taps: get it (pointer pixels; empty when the screen does not wait).
    engine::RectF MainButtonRect() const;
    engine::RectF NoThanksRect() const;
    // Where the autoplay bot taps: it takes every other offer (get it) and declines the others (lose
    // it, once shown), so both ways out are played.
    engine::RectF BotTapRect() const;

    static engine::TemplatePtr Template();

    // What taking the offer grants: applied by the screen, or by the keeper of a video that is still
    // playing when the screen goes.
    struct Grant {
        Type type = Type::PowerUp;
        std::string powerUp;
        int item = -1;  // store item id (skins, animals, heroes, themes)
    };
    static void Apply(GameManager& game, const Grant& grant);

  private:
    // Read right to left: the bar fills from the right and its lock and check stand at its left end.
    bool ChooseOffer();
    bool ShowHeroFigure();
    engine::Ref<engine::Object> heroFigure_;
    Grant CurrentGrant() const;
    void Close();
    engine::Ref<GameManager> gameRef_;
    screens::OncePerFrame once_;
    bool chosen_ = false;
    bool videoPending_ = false;
    bool done_ = false;  // the player moved on: the buttons do nothing more
};
