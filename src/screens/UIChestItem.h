#pragma once
// One chest of the chest room: takes one of the room's diamond amounts on its first frame; a tap
// spends a key and plays the opening clip (trigger "Play": a shake, the lid flying open), whose events
// play the sound and send five diamonds to the room's counter, each adding a fifth of the amount, or
// present the best reward (trigger "Best").
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

class GameManager;
class UIChest;

class UIChestItem : public engine::ComponentOf<UIChestItem> {
  public:
    using ObjRef = engine::Ref<engine::Object>;

    // Trigger "Play" opens the chest, "Best" presents the best reward.
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Label> lblScore;
    ObjRef goStar;  // the diamond icon, template of the flying diamonds
    engine::Ref<engine::Image> imgBest;
    ObjRef asChoice, asOpen, asBest;
    UIChest* chest = nullptr;
    int animatedStar = 0;
    int value = 0;
    bool isOpened = false;
    GameManager* game = nullptr;

    // Seconds from the tap to the lid opening (where the spent key arrives), and to the first diamond;
    // the opening clip has its events there, and a chest without one keeps these times itself.
    static constexpr float OpenTime = 0.35f;
    static constexpr float StarsTime = 0.6f;

    UIChestItem();
    const char* TypeName() const override { return "UIChestItem"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClick();
    void PlayOpenSound();
    void AnimateStars();
    // Starts the flight of one diamond to the room's counter.
    void GoUp(engine::Object* star);

    // Whether this chest held the best reward.
    bool HeldBest() const { return best_; }
    // Diamonds of this chest not yet arrived at the counter.
    int Owed() const { return owed_; }

  private:
    void Play(const ObjRef& source);
    // Whether the opening is a clip of the chest's animator.
    bool Animated() const;
    struct Flight {
        ObjRef star;
        engine::Vec3 target;
    };
    std::vector<Flight> flights_;
    engine::Ref<GameManager> gameRef_;
    bool best_ = false;
    int owed_ = 0;
};
