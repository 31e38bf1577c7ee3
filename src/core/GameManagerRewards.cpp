// Game manager: rewards after a level, rewarded videos and the offers they pay for, and the
// selections that rebuild the level with a new look.
#include "actors/Sweeper.h"
#include "ads/OrvexAdaptor.h"
#include "core/Functions.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/UI.h"

namespace {
// Entry 4 of crm["AskUnlockIndex"]: the theme offered next; -1 none.
int32_t* ThemePointer(const nrbf::MapPtr& crm) {
    // Null when the map, the entry or its fifth element is missing, or when the entry has another
    // type; the callers then leave theme offers out. Otherwise the pointer leads into the stored
    // array, so writing through it changes the saved offer.
    if (!crm) return nullptr;
    nrbf::Value* v = crm->Find(std::string("AskUnlockIndex"));
    nrbf::IntArray* a = v ? v->As<nrbf::IntArray>() : nullptr;
    if (!a || !*a || (*a)->size() < 5) return nullptr;
    return &(**a)[4];
}

bool Owned(const nrbf::BoolArray& skins, int item) {
    // An item outside the array counts as not owned.
    return skins && item >= 0 && size_t(item) < skins->size() && (*skins)[size_t(item)];
}

bool UnlockedAll(const nrbf::MapPtr& unlocked) {
    const nrbf::Value* v = unlocked ? unlocked->Find(std::string("All")) : nullptr;
    const bool* b = v ? v->As<bool>() : nullptr;
    return b && *b;
}
}  // namespace

bool GameManager::ShowReward() {
    if (isChallenging) {
        // This already rebuilds the normal level and shows its screens, so false is returned: no
        // reward screen will call StartNextLevel.
        ChallengeCompleted(true);
        return false;
    }
    // The chest room goes before the unlock screens, since one call opens one screen at most.
    if (key == 3) {
        if (UI* u = ui.Get()) u->ShowChest();
        return true;
    }
    // At level 1 nothing has been finished yet, but level - 1 is 0 and would pass both remainder
    // tests below.
    if (level < 2) return false;
    // LevelIntro has already raised the number, so level - 1 is the level just finished.
    if ((level - 1) % Global::UnlockLevel == 0 && !UnlockedAll(unlocked)) {
        if (UI* u = ui.Get()) u->ShowUnlock();
        return true;
    }
    const int32_t* theme = ThemePointer(crm);
    if ((level - 1) % Global::UnlockThemeLevel == 0 && theme && *theme != -1) {
        if (UI* u = ui.Get()) u->ShowUnlock();
        return true;
    }
    return false;
}

void GameManager::GetUnlokedTheme() {
    int32_t* pointer = ThemePointer(crm);
    if (!pointer) return;
    bool ownsAll = true;
    for (int item = 28; item <= 33; ++item) ownsAll = ownsAll && Owned(skins, item);
    // Stays -1 when every item is owned, which makes ShowReward stop offering themes.
    int result = -1;
    if (!ownsAll) {
        int p = *pointer;
        for (int tries = 0; tries < 20; ++tries) {
            if (!Owned(skins, 27 + p)) {
                result = p;
                break;
            }
            p = (p + 1) % 6;
        }
    }
    *pointer = result;
}

void GameManager::ShowRewarded(int eventId, engine::Component* obj, const std::string& callback) {
    // Video users get the reward straight away, without an advertisement.
    if (Global::videoUser) {
        if (UI* u = ui.Get()) u->ShowAd(true);
        CallBack(obj, callback, Global::RewardedResult::Finished);
        return;
    }
    OrvexAdaptor* ads = adAdaptor.Get();
    if (ads && ads->IsRewardedAvailable()) {
        // Token 6 counts each video shown, whatever the placement; the placement's own number is
        // then counted as a second token if it is in range.
        Track(6);
        if (eventId >= 0 && eventId < Global::AttributionTokenCount) Track(eventId);
        ads->ShowRewarded(eventId, obj, callback);
        return;
    }
    if (UI* u = ui.Get()) u->ShowAd(false);
    // Placement 14 hears of the failure one second later, the others at once. The asking component
    // may go in that second, so it is held by a Ref and CallBack ignores an empty one.
    if (eventId == 14) {
        engine::Ref<engine::Component> target(obj);
        Functions::StartDelayed(
            *this,
            [this, target, callback] { CallBack(target.Get(), callback, Global::RewardedResult::Failed); },
            1.0);
    } else {
        CallBack(obj, callback, Global::RewardedResult::Failed);
    }
}

void GameManager::CallBack(engine::Component* obj, const std::string& callback, Global::RewardedResult r) {
    if (!obj) return;  // the screen that asked is gone
    obj->Call(callback, static_cast<int>(r));
}

void GameManager::StartRewardedLevel() {
    isPlaying = false;
    // Must be set before AddLevel, which picks the bonus template because of it. The player's
    // level number stays as it is, and LevelIntro clears the flag at the end.
    isRewardedLevel = true;
    if (Sweeper* s = sweeper.Get()) s->GetObject().SetPosition(Global::sweeperPos);
    PlaceCamera(Global::sweeperPos);
    RemoveAllLevels();
    AddLevel(false);
    if (UI* u = ui.Get()) uiGame = u->ShowStart();
}

void GameManager::StartWithPowerUp() {
    isPlaying = false;
    Sweeper* s = sweeper.Get();
    Level* l = currentLevel.Get();
    // Choices 0, 3 and 4 become fixed power-ups 2, 0 and 1 on the present sweeper, and the level's
    // own power-ups are removed. Choices 1 and 2 are model numbers and exchange the sweeper
    // itself.
    switch (startPowerUp) {
        case 0:
        case 3:
        case 4:
            if (s) s->SetFixPowerUp(startPowerUp == 0 ? 2 : startPowerUp == 3 ? 0 : 1);
            if (l) l->RemoveAllPowerUp();
            break;
        case 1:
        case 2:
            SetSweeper(startPowerUp);
            // SetSweeper has destroyed the object s pointed to, so the new sweeper is fetched
            // again.
            if (Sweeper* fresh = sweeper.Get()) fresh->isStartPowerUp = true;
            break;
        default:
            engine::LogWarn("no start power-up " + std::to_string(startPowerUp));
            break;
    }
    if (UI* u = ui.Get()) uiGame = u->ShowStart();
}

void GameManager::SetLevelSkin(int id) {
    // Theme items are numbered from 27, so item 30 gives level skin 3.
    levelSkin = id - 27;
    // Taking the theme that was on offer moves the offer on to another one.
    if (const int32_t* p = ThemePointer(crm); p && levelSkin == *p) GetUnlokedTheme();
    // True keeps the start screen from being shown when the normal level is rebuilt with its new
    // look.
    RestartGame(true);
}

void GameManager::SetBallSkin(int id) {
    // Ball items are numbered from 45: item 53 gives ball skin 8, the value a manager starts with.
    ballSkin = id - 45;
    RestartGame(true);
}
