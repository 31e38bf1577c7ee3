// Game manager: restarts, the second chance after a failed gate, skips and the daily challenge.
#include <algorithm>

#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/UI.h"
#include "services/Clients.h"

// Clears the road and builds it again for a retry, a second chance, a skipped level or a daily
// challenge. Each path first sets the level number, stage and mode flags, because the rebuild
// reads them. RestartGame is the shared way back for skips and ended challenges, and it hands over
// to StartChallenge while isChallenging is set. ContinueGame keeps the stages of the failed level
// and puts the sweeper down behind a gate instead of at the start.
void GameManager::RestartGame(bool noUI) {
    isPlaying = false;
    levelScore = 0;
    stage = 1;
    if (isChallenging) {
        StartChallenge(challengeId);
    } else {
        isChallenging = false;
        RemoveAllLevels();
        AddLevel(false);
        UI* u = ui.Get();
        if (!noUI && u) uiGame = u->ShowStart();
    }
    // Makes a fresh sweeper after the level is built, so a bonus level's double scoop can be
    // passed on to it. Stop must then be called on this new one.
    SetSweeper();
    if (Sweeper* s = sweeper.Get()) s->Stop();
    LevelType r = GetLevelType();
    Analytics([&](AnalyticsClient& a) {
        a.Event("second_chance_skipped", r.level, Params::New().Set("level_type", r.type));
    });
}

void GameManager::ContinueGame() {
    isPlaying = false;
    // Failing at gate 1 continues in stage 2 and failing at gate 2 in stage 3. Failing at gate 3
    // stays in stage 3, so that stage is played again.
    stage = std::min(stage + 1, 3);
    // Must be read before RemoveAllLevels clears currentLevel.
    if (Level* l = currentLevel.Get()) stageIds = l->stageIds;
    RemoveAllLevels();
    AddLevel(true);
    Level* l = currentLevel.Get();
    // The gate in front of the stage to play: stage 2 gives index 0 and stage 3 gives index 1.
    const size_t gateIndex = size_t(std::max(stage - 2, 0));
    engine::Object* gate = l && gateIndex < l->trnDoors.size() ? l->trnDoors[gateIndex].Get() : nullptr;
    if (Sweeper* s = sweeper.Get()) {
        engine::Vec3 p = s->GetObject().Position();
        // Centred on the road and 2 units past the gate. When the gate is not found, the sweeper
        // goes 2 units ahead of where it stands.
        engine::Vec3 to{0.f, p.y, (gate ? gate->Position().z : p.z) + 2.f};
        // The trail would draw a streak across the jump: hide it while the sweeper is moved.
        const int effect = s->effect;
        s->effect = -1;
        s->GetObject().SetPosition(to);
        s->effect = effect;
        s->Stop();
        // RemoveAllLevels has put the camera at the start of the road, so it has to follow the
        // jump.
        PlaceCamera(to);
    }
    if (gate)
        if (Door* d = gate->GetComponent<Door>()) d->Close();
    if (UI* u = ui.Get()) uiGame = u->ShowStart();
    LevelType r = GetLevelType();
    Analytics([&](AnalyticsClient& a) {
        a.Event("second_chance_continue_tapped", r.level, Params::New().Set("level_type", r.type));
    });
}

void GameManager::SkipLevel() {
    isDied = false;
    level += 1;
    RestartGame(false);
}

void GameManager::SkipLevel(bool next) {
    // Level numbers start at 1: stepping back from the first level stays there.
    level = next ? level + 1 : std::max(1, level - 1);
    // Stored before the rebuild, without waiting for the repeating save.
    SaveDb();
    RestartGame(false);
}

void GameManager::StartChallenge(int id) {
    isPlaying = false;
    isChallenging = true;
    challengeId = id;
    if (Sweeper* s = sweeper.Get()) s->GetObject().SetPosition(Global::sweeperPos);
    PlaceCamera(Global::sweeperPos);
    if (UI* u = ui.Get()) uiGame = u->ShowChallegeStart();
    RemoveAllLevels();
    // Bypasses AddLevel, so the player's level number has no say in the template. It comes after
    // RemoveAllLevels, which would remove the new level too. Ids count from 0 and built challenges
    // from 1.
    if (Level* l = Build(preChallenge, {0, 0, 0})) {
        currentLevel = l;
        l->Build(id + 1, this, false);
    }
    // Ids 0 to 5 use tokens 15 to 20, and higher ids share token 20.
    Track(std::min(id + 15, 20));
    Social([&](SocialClient& s) {
        s.LogAppEvent("PlayChallenge", SocialClient::EventParams{{"Day", std::to_string(id)}});
    });
}

void GameManager::ChallengeCompleted(bool isCompleted) {
    // Set before RestartGame, which reads it: a completed challenge goes back to the normal level,
    // an uncompleted one starts again.
    isChallenging = !isCompleted;
    RestartGame(false);
    if (isCompleted) {
        // challengeId still names the finished challenge, as the restart of a normal level leaves
        // it alone.
        if (challengeCompleted && challengeId >= 0 && size_t(challengeId) < challengeCompleted->size())
            (*challengeCompleted)[size_t(challengeId)] = true;
        // Comes last because RestartGame has just shown the start screen.
        if (UI* u = ui.Get()) u->ShowChallenge();
    }
}
