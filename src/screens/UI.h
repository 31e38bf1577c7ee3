#pragma once
// The screen manager: the one component on the screen root. Every screen is a child of the root,
// copied from one of the templates below and named exactly as its template; a screen is up exactly
// when the root has a direct child of that name. Full screens replace everything (except
// "CrossPromoCanvas"); overlays are laid over what is up. Removal takes effect at the end of the frame,
// so a screen removed in this frame is still found by name and handed back by a later Show.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "screens/UIGame.h"

class UI : public engine::ComponentOf<UI> {
  public:
    // Screen templates, in declaration order. Each starts as the game's built-in screen.
    engine::TemplatePtr preGame;
    engine::TemplatePtr preGameOver;
    engine::TemplatePtr preLevelComplete;
    engine::TemplatePtr preUnlock;
    engine::TemplatePtr preStore;
    engine::TemplatePtr preVip;
    engine::TemplatePtr preChallenge;
    engine::TemplatePtr preBonus;
    engine::TemplatePtr preChallengeSpot;
    engine::TemplatePtr preAd;
    engine::TemplatePtr preUpdate;
    engine::TemplatePtr preChest;
    engine::TemplatePtr preGDPR;
    engine::TemplatePtr preAndroidRate;
    engine::TemplatePtr preMission;

    // Sets the game manager's isPlayable flag; called before the screen is shown. Until the game
    // manager wires it, nothing is set.
    std::function<void(bool)> setPlayable;

    // The child spared by HideAll.
    static constexpr const char* CrossPromoCanvas = "CrossPromoCanvas";

    UI();
    const char* TypeName() const override { return "UI"; }

    // Removes the screen made from this template, if it is up.
    void Hide(const engine::TemplatePtr& obj);
    // Removes every screen except "CrossPromoCanvas" (at the end of the frame).
    void HideAll();
    // Shows the HUD (creating it when it is not up) and puts it in this mode.
    UIGame* ShowGameUI(UIGame::Type type);

    UIGame* ShowHome();
    UIGame* ShowStart();
    UIGame* ShowGame();
    UIGame* ShowChallegeStart();
    engine::Object* ShowGameOver();
    engine::Object* ShowLevelComplete();
    engine::Object* ShowUnlock();
    engine::Object* ShowChest();
    engine::Object* ShowStore();
    engine::Object* ShowVip();
    engine::Object* ShowChallenge();
    engine::Object* ShowMission();
    engine::Object* ShowGDPR();
    engine::Object* ShowBonus();
    engine::Object* ShowChallengeSpot();
    // The ad notice: true the loading notice, false the failed-to-load notice.
    engine::Object* ShowAd(bool isSuccess);
    void HideAd();
    engine::Object* ShowUpdate();
    engine::Object* ShowAndroidRate();

    // The screen of this name, if it is up (including one removed in this frame).
    engine::Object* FindScreen(const std::string& name) const;
    // Whether this template is one of the overlays (never removes what is up).
    bool IsOverlay(const engine::TemplatePtr& ui) const;

  private:
    engine::Object* Show(const engine::TemplatePtr& ui);
    void SetPlayable(bool playable);
};
