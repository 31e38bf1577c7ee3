#pragma once
// The game-over screen, shown when a stage gate is failed: continue past the failed gate (five free
// continues a day, then by a rewarded video) or restart. Daily challenges and levels with fewer than
// two gates offer only "try again".
#include <array>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "screens/ScreenKit.h"

class GameManager;

class UIGameOver : public engine::ComponentOf<UIGameOver> {
  public:
    using ObjRef = engine::Ref<engine::Object>;

    ObjRef goContinue, goNoThanks, goTryAgain, lyrGift, lyrVideo;
    engine::Ref<engine::Image> imgContinue, imgEmoji;
    engine::Ref<engine::Label> lblGiftCount;
    std::array<std::string, 4> sprEmoji{"star_empty", "lock", "icon_close", "key_slot"};
    GameManager* game = nullptr;

    // Free continues a day.
    static constexpr int FreeContinues = 5;
    static constexpr int ContinuePlacement = 9;

    UIGameOver();
    const char* TypeName() const override { return "UIGameOver"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowNoThanks();
    void OnClickContinue();
    void OnClickRestart();
    void RewardCallback(int result);

    // Whether the level can be continued (not a daily challenge, at least two gates).
    bool CanContinue() const;
    // The control the bot taps: continue, else try again (pointer pixels; empty when none).
    engine::RectF MainButtonRect() const;
    engine::RectF RestartButtonRect() const;

    static engine::TemplatePtr Template();

  private:
    screens::OncePerFrame once_;
    bool videoPending_ = false;
    bool done_ = false;  // continued or restarted: the buttons do nothing more
};
