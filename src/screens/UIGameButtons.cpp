// What the HUD's controls do: settings toggles, menu screens, leaving a challenge, the info
// pop-ups, the rewarded offers and the developer buttons.
#include <array>

#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/Logger.h"
#include "engine/scene/World.h"
#include "screens/UI.h"
#include "screens/UIGame.h"
#include "services/Services.h"

using namespace engine;

namespace {

// Events sent before a game manager exists carry level 0. The lambda captures by reference, so it
// relies on Report running it before this function returns.
void Event(const std::string& name, std::optional<Params> params = std::nullopt) {
    const int level = GameManager::Instance ? GameManager::Instance->level : 0;
    Services::Report("analytics", [&] { Services::Analytics().Event(name, level, params); });
}

void Social(const std::string& name, std::optional<SocialClient::EventParams> params = std::nullopt) {
    Services::Report("social", [&] { Services::Social().LogAppEvent(name, params); });
}

// Builds a new set of parameters for each call, so one event's parameters are not shared with
// another's.
Params NormalLevel() {
    return Params::New().Set("level_type", "normal_level");
}

// Indexed by startPowerUp, in the same order as sprPowerUp; a change to one list must be made in
// the other.
const std::array<const char*, 5> kPowerUpNames{"2x_sweeper", "fat_sweeper", "long_sweeper", "double_arm",
                                               "single_arm"};

}  // namespace

// Names used by Invoke, CancelInvoke and AskVideo must appear here with exactly the same spelling,
// as they are looked up as text.
void UIGame::BindButtons() {
    Bind("OnClickSettings", &UIGame::OnClickSettings);
    Bind("ShowSound", &UIGame::ShowSound);
    Bind("OnClickHaptic", &UIGame::OnClickHaptic);
    Bind("OnClickSound", &UIGame::OnClickSound);
    Bind("OnClickStore", &UIGame::OnClickStore);
    Bind("OnClickMission", &UIGame::OnClickMission);
    Bind("OnClickChallenge", &UIGame::OnClickChallenge);
    Bind("OnClickVip", &UIGame::OnClickVip);
    Bind("OnClickHome", &UIGame::OnClickHome);
    Bind("OnClickInfoPopup", &UIGame::OnClickInfoPopup);
    Bind("ShowSkipLevel", &UIGame::ShowSkipLevel);
    Bind("OnClickSkipLevel", &UIGame::OnClickSkipLevel);
    Bind("SkipRewardCallback", &UIGame::SkipRewardCallback);
    Bind("OnClickBonus", &UIGame::OnClickBonus);
    Bind("BonusRewardCallback", &UIGame::BonusRewardCallback);
    Bind("OnClickPowerUp", &UIGame::OnClickPowerUp);
    Bind("PowerUpRewardCallback", &UIGame::PowerUpRewardCallback);
    Bind("OnClickReset", &UIGame::OnClickReset);
    Bind("OnClickNextLevel", &UIGame::OnClickNextLevel);
    Bind("OnClickPrevLevel", &UIGame::OnClickPrevLevel);
    Bind("OnSelectLanguage", &UIGame::OnSelectLanguage);
    Bind("OnSelectLevel", &UIGame::OnSelectLevel);
}

bool UIGame::AskVideo(int placement, const char* callback) {
    GameManager* gm = Game();
    // The pending test comes before the frame guard, so a refused request does not use up the
    // frame's one accepted click.
    if (!gm || pendingVideo_ || !once_.Take(GetTime().frameCount)) return false;
    // Set before the request, so that an answer arriving during ShowRewarded already finds its
    // name here. Only the pointer is kept, so the callback name must outlive the request; the
    // callers pass string literals.
    pendingVideo_ = callback;
    gm->ShowRewarded(placement, this, callback);
    return true;
}

// Opens or closes the two toggles; whether the haptic button is visible tells which.
void UIGame::OnClickSettings() {
    Image* haptic = btnHaptic.Get();
    if (haptic && haptic->GetObject().ActiveSelf()) {
        // Closing within 0.05 s of opening would otherwise let the sound button appear alone
        // afterwards.
        CancelInvoke("ShowSound");
        haptic->GetObject().SetActive(false);
        if (Image* s = btnSound.Get()) s->GetObject().SetActive(false);
        return;
    }
    if (haptic) {
        haptic->GetObject().SetActive(true);
        if (GameManager* gm = Game()) haptic->color = _color[gm->haptic ? 1 : 0];
    }
    // The sound button follows the haptic one a moment later, so the two unfold in turn.
    Invoke("ShowSound", 0.05);
}

// The tint is taken when the button appears, so it shows the setting of that moment.
void UIGame::ShowSound() {
    Image* s = btnSound.Get();
    GameManager* gm = Game();
    if (!s || !gm) return;
    s->GetObject().SetActive(true);
    s->color = _color[gm->sound ? 1 : 0];
}

void UIGame::OnClickHaptic() {
    GameManager* gm = Game();
    // Two click events in one frame would switch the setting and straight back again; the guard
    // lets one through.
    if (!gm || !once_.Take(GetTime().frameCount)) return;
    const bool on = !gm->haptic;
    if (Image* h = btnHaptic.Get()) h->color = _color[on ? 1 : 0];
    gm->Haptic(on);
    Social("ClickHaptic", SocialClient::EventParams{{"status", on ? "true" : "false"}});
    Event(std::string("haptic_") + (on ? "enabled" : "disabled"));
}

void UIGame::OnClickSound() {
    GameManager* gm = Game();
    if (!gm || !once_.Take(GetTime().frameCount)) return;
    const bool on = !gm->sound;
    if (Image* s = btnSound.Get()) s->color = _color[on ? 1 : 0];
    gm->Sound(on);
    Social("ClickSound", SocialClient::EventParams{{"status", on ? "true" : "false"}});
    Event(std::string("SFX_") + (on ? "enabled" : "disabled"));
}

void UIGame::OnClickStore() {
    GameManager* gm = Game();
    // The guard is tested last, so a click that cannot open a screen does not spend it. The same
    // guard serves the other controls, which keeps two of them from acting in one frame.
    if (!gm || !gm->ui.Get() || !once_.Take(GetTime().frameCount)) return;
    gm->ui->ShowStore();
    Social("ClickStore");
    Event("store_icon_tapped", Params::New().Set("total_gem_amount", gm->score));
}

void UIGame::OnClickMission() {
    GameManager* gm = Game();
    if (!gm || !gm->ui.Get() || !once_.Take(GetTime().frameCount)) return;
    gm->ui->ShowMission();
    Social("ClickMission");
    Event("mission_icon_tapped");
}

void UIGame::OnClickChallenge() {
    GameManager* gm = Game();
    if (!gm || !gm->ui.Get() || !once_.Take(GetTime().frameCount)) return;
    gm->ui->ShowChallenge();
    Social("ClickChallenge");
    Event("challenge_icon_tapped");
}

void UIGame::OnClickVip() {
    GameManager* gm = Game();
    if (!gm || !gm->ui.Get() || !once_.Take(GetTime().frameCount)) return;
    gm->ui->ShowVip();
}

void UIGame::OnClickHome() {
    GameManager* gm = Game();
    if (!gm || !once_.Take(GetTime().frameCount)) return;
    // Cleared before the restart, so that the restarted game no longer counts as a challenge.
    gm->isChallenging = false;
    gm->RestartGame();
}

// Closes both pop-ups without asking which is open. Update calls it as well, for the back key.
void UIGame::OnClickInfoPopup() {
    screens::SetActive(lyrChallengeInfo, false);
    screens::SetActive(lyrStoreInfo, false);
}

void UIGame::ShowSkipLevel() {
    screens::SetActive(btnSkipLevel, true);
    Event("skip_level_popped", NormalLevel());
}

void UIGame::OnClickSkipLevel() {
    GameManager* gm = Game();
    if (!gm || pendingVideo_) return;
    Sweeper* sw = gm->sweeper.Get();
    // Read before the video is requested, so the choice to stop the sweeper rests on its state at
    // the click.
    const bool wasDriving = sw && sw->play;
    if (!AskVideo(14, "SkipRewardCallback")) return;
    if (sw && wasDriving) sw->Stop();
    screens::SetActive(btnSkipLevel, false);
    Social("SkipLevel", SocialClient::EventParams{{"level", std::to_string(gm->level)}});
    Event("skip_level_tapped", NormalLevel());
}

void UIGame::SkipRewardCallback(int result) {
    GameManager* gm = Game();
    if (!gm || pendingVideo_ != std::string_view("SkipRewardCallback")) return;
    // Cleared before the result is handled, so a new video can be requested from then on.
    pendingVideo_ = nullptr;
    if (result == int(Global::RewardedResult::Finished)) {
        // Reported before SkipLevel, because Event reads the current level and should name the one
        // being skipped.
        Event("level_skipped", NormalLevel());
        gm->SkipLevel();
    } else if (Sweeper* sw = gm->sweeper.Get()) {
        // The video was not finished, so the player stays in this level and the sweeper runs
        // again.
        sw->Play();
    }
}

void UIGame::OnClickBonus() {
    GameManager* gm = Game();
    if (!gm || pendingVideo_) return;
    // Records the click on the offer, whether or not the video is then watched to the end.
    screens::SetRecordBool(gm->crm, "Bonus", true);
    if (!AskVideo(26, "BonusRewardCallback")) return;
    Social("BonusLevel");
}

// Only a finished video starts the level; with another result the game stays as it was.
void UIGame::BonusRewardCallback(int result) {
    GameManager* gm = Game();
    if (!gm || pendingVideo_ != std::string_view("BonusRewardCallback")) return;
    pendingVideo_ = nullptr;
    if (result == int(Global::RewardedResult::Finished)) gm->StartRewardedLevel();
}

// Gives an empty name without a game manager or for an index outside 0 to 4.
std::string UIGame::GetPowerUpName() const {
    const GameManager* gm = GameManager::Instance;
    const int i = gm ? gm->startPowerUp : -1;
    return i >= 0 && i < int(kPowerUpNames.size()) ? kPowerUpNames[size_t(i)] : "";
}

void UIGame::SetPowerUpBtn() {
    GameManager* gm = Game();
    if (!gm) return;
    // The saved index is forced into the range of the sprite list: 7 becomes 4 and -2 becomes 0.
    const int index = std::clamp(screens::RecordInt(gm->crm, "StartPowerIndex"), 0, 4);
    if (Image* img = imgPowerUp.Get()) img->SetSprite(sprPowerUp[size_t(index)]);
    // Must come before the event, whose name is built from it: index 1 reports
    // "fat_sweeper_offer_popped".
    gm->startPowerUp = index;
    screens::SetActive(btnPowerUp, true);
    Event(GetPowerUpName() + "_offer_popped", NormalLevel());
}

void UIGame::OnClickPowerUp() {
    GameManager* gm = Game();
    if (!gm || pendingVideo_) return;
    screens::SetRecordBool(gm->crm, "StartPowerUp", true);
    if (!AskVideo(25, "PowerUpRewardCallback")) return;
    Social("StartWith" + std::to_string(gm->startPowerUp));
    Event(GetPowerUpName() + "_offer_tapped", NormalLevel());
}

void UIGame::PowerUpRewardCallback(int result) {
    GameManager* gm = Game();
    if (!gm || pendingVideo_ != std::string_view("PowerUpRewardCallback")) return;
    pendingVideo_ = nullptr;
    if (result != int(Global::RewardedResult::Finished)) return;
    // The name is taken before the power-up starts, so the event is right even if that call
    // changes startPowerUp.
    const std::string name = GetPowerUpName();
    gm->StartWithPowerUp();
    Event(name + "_powerup_activated", NormalLevel());
}

// Calls the game manager's Reset, not the HUD's method of the same name, and only in developer
// mode.
void UIGame::OnClickReset() {
    if (Global::debug && Game()) Game()->Reset();
}

// Shares SkipLevel with the previous-level button; the flag tells the two directions apart.
void UIGame::OnClickNextLevel() {
    if (Global::debug && Game()) Game()->SkipLevel(true);
}

void UIGame::OnClickPrevLevel() {
    if (Global::debug && Game()) Game()->SkipLevel(false);
}
