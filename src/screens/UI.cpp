/*
 * Puts screens up and takes them down as children of the object this component sits on. Most
 * public Show methods first set the playable flag, then go through the private Show, which looks
 * for the screen by its template's name, clears the way for a full screen and makes a copy. The
 * game HUD's modes share one template, so ShowGameUI switches the mode on whichever copy Show
 * hands back.
 */
#include "screens/UI.h"

#include "engine/scene/World.h"
#include "screens/RightToLeftLayout.h"
#include "screens/ScreenKit.h"
#include "screens/UIAd.h"
#include "screens/UIAndroidRate.h"
#include "screens/UIBonus.h"
#include "screens/UIChallenge.h"
#include "screens/UIChallengeSpot.h"
#include "screens/UIChest.h"
#include "screens/UIGDPR.h"
#include "screens/UIGameOver.h"
#include "screens/UILevelComplete.h"
#include "screens/UIMission.h"
#include "screens/UIStore.h"
#include "screens/UIUnlock.h"
#include "screens/UIUpdate.h"
#include "screens/UIVip.h"

using engine::Object;
using engine::TemplatePtr;

UI::UI() {
    preGame = UIGame::Template();
    preGameOver = UIGameOver::Template();
    preLevelComplete = UILevelComplete::Template();
    preUnlock = UIUnlock::Template();
    preStore = UIStore::Template();
    preVip = UIVip::Template();
    preChallenge = UIChallenge::Template();
    preBonus = UIBonus::Template();
    preChallengeSpot = UIChallengeSpot::Template();
    preAd = UIAd::Template();
    preUpdate = UIUpdate::Template();
    preChest = UIChest::Template();
    preGDPR = UIGDPR::Template();
    preAndroidRate = UIAndroidRate::Template();
    preMission = UIMission::Template();
}

// Compares with the template members as they are now, so a template held by none of these five
// counts as a full screen and clears what is up.
bool UI::IsOverlay(const TemplatePtr& ui) const {
    return ui == preBonus || ui == preChallengeSpot || ui == preUpdate || ui == preAd || ui == preAndroidRate;
}

Object* UI::FindScreen(const std::string& name) const {
    return GetObject().FindChild(name);
}

Object* UI::Show(const TemplatePtr& ui) {
    // Already up (even if removed earlier in this frame): handed back as it is.
    if (Object* up = FindScreen(ui->Name())) return up;
    // Runs before the copy is made, because HideAll takes every child it finds and would remove
    // the new screen too.
    if (!IsOverlay(ui)) HideAll();
    Object* screen = ui->Instantiate(GetWorld(), &GetObject());
    if (!screen) return nullptr;
    // FindScreen goes by this name. If a copy kept some other name, the next Show would build a
    // second one and Hide would find nothing.
    screen->name = ui->Name();
    // Only a fresh copy gets here, since a screen already up has returned above, so no screen is
    // mirrored twice.
    if (screens::RightToLeft(GetWorld())) screens::MirrorRightToLeft(*screen);
    return screen;
}

void UI::Hide(const TemplatePtr& obj) {
    if (Object* up = FindScreen(obj->Name())) GetWorld().Destroy(up);
}

void UI::HideAll() {
    // Copy: destroying leaves the children in place until the frame ends, but stay safe either way.
    std::vector<Object*> children = GetObject().Children();
    for (Object* child : children)
        if (child->name != CrossPromoCanvas) GetWorld().Destroy(child);
}

void UI::SetPlayable(bool playable) {
    if (setPlayable) setPlayable(playable);
}

// When the HUD is already up, Show returns it before reaching HideAll. Going from Start to Game
// therefore changes the mode in place and leaves any overlay where it is.
UIGame* UI::ShowGameUI(UIGame::Type type) {
    Object* screen = Show(preGame);
    UIGame* game = screen ? screen->GetComponent<UIGame>() : nullptr;
    if (game) game->Show(type);
    return game;
}

UIGame* UI::ShowHome() {
    SetPlayable(true);
    return ShowGameUI(UIGame::Type::Home);
}
UIGame* UI::ShowStart() {
    SetPlayable(true);
    return ShowGameUI(UIGame::Type::Start);
}
UIGame* UI::ShowGame() {
    SetPlayable(true);
    return ShowGameUI(UIGame::Type::Game);
}
UIGame* UI::ShowChallegeStart() {
    SetPlayable(true);
    return ShowGameUI(UIGame::Type::Challenge);
}

Object* UI::ShowGameOver() {
    SetPlayable(false);
    return Show(preGameOver);
}
Object* UI::ShowLevelComplete() {
    SetPlayable(false);
    return Show(preLevelComplete);
}
Object* UI::ShowUnlock() {
    SetPlayable(false);
    return Show(preUnlock);
}
Object* UI::ShowChest() {
    SetPlayable(false);
    return Show(preChest);
}
Object* UI::ShowStore() {
    SetPlayable(false);
    return Show(preStore);
}
Object* UI::ShowVip() {
    SetPlayable(false);
    return Show(preVip);
}
Object* UI::ShowChallenge() {
    SetPlayable(false);
    return Show(preChallenge);
}
Object* UI::ShowMission() {
    SetPlayable(false);
    return Show(preMission);
}
Object* UI::ShowGDPR() {
    SetPlayable(false);
    return Show(preGDPR);
}
Object* UI::ShowBonus() {
    return Show(preBonus);
}
Object* UI::ShowChallengeSpot() {
    return Show(preChallengeSpot);
}
Object* UI::ShowUpdate() {
    return Show(preUpdate);
}
// Unlike the other four overlays, this one also switches play off.
Object* UI::ShowAndroidRate() {
    SetPlayable(false);
    return Show(preAndroidRate);
}

// With a notice already up, Show returns that same one, so a failure rewrites the loading notice
// instead of stacking a second on it.
Object* UI::ShowAd(bool isSuccess) {
    Object* screen = Show(preAd);
    if (screen)
        if (auto* ad = screen->GetComponent<UIAd>()) ad->SetSuccess(isSuccess);
    return screen;
}

void UI::HideAd() {
    Hide(preAd);
}
