// Game manager: the level loop (building levels, play, gates, ending, level complete).
#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/RemoteValues.h"
#include "engine/core/Log.h"
#include "engine/path/SplineFollower.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/UI.h"
#include "services/Clients.h"

// Carries a level from its construction to the start of the next one. AddLevel picks a template
// and builds the level at the end of the one still standing, which becomes oldLevel. PlayGame
// starts the run, NextStage and GameOver handle a gate passed or failed, and LevelIntro raises the
// level number and builds the next level while the finished one is still there. LevelComplete then
// shifts both back so that the new level lies at the origin, and StartNextLevel opens it for play.
// Code that runs after LevelIntro therefore sees the next level's number.
int GameManager::GoalFor(int lvl) {
    // Integer division raises the goal in steps of ten levels: levels 1 to 9 add nothing, 10 to 19
    // add one GoalIncrease, and so on up to MaxGoal.
    int g = (lvl / 10) * Global::GoalIncrease + Global::StartGoal;
    return g > Global::MaxGoal ? Global::MaxGoal : g;
}

GameManager::LevelType GameManager::GetLevelType() const {
    // The special modes are tested first, because level still holds the player's normal progress
    // during them. Challenge ids count from 0, so id 0 is reported as daily_challenge_1.
    if (isChallenging) return {-1, "daily_challenge_" + std::to_string(challengeId + 1)};
    if (isRewardedLevel) return {-2, "rw_bonus_level"};
    if (level % Global::BonusLevel == 0) return {level, "bonus_level"};
    return {level, "normal_level"};
}

void GameManager::PlaceCamera(const engine::Vec3& target) {
    if (engine::Object* cam = camera.Get()) {
        // Detached first, so that a follower the camera was riding no longer moves it.
        cam->SetParent(nullptr);
        cam->SetPosition(target + cameraDist);
        cam->SetEuler({cameraAngle, 0, 0});
    }
}

Level* GameManager::Build(const engine::TemplatePtr& t, engine::Vec3 pos) {
    // Null tells the caller that nothing was built; it also comes back when the template's object
    // has no Level component.
    if (!t || !lyrLevel.Get()) return nullptr;
    engine::Object* o = t->Instantiate(GetWorld(), lyrLevel.Get());
    if (!o) return nullptr;
    o->SetLocalPosition(pos);
    o->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    return o->GetComponent<Level>();
}

void GameManager::AddLevel(bool isOldLevel) {
    engine::World& world = GetWorld();
    if (engine::Object* l = light.Get()) l->SetActive(true);
    engine::RenderSettings& rs = engine::RenderSettings::Of(world);
    rs.fog = true;
    rs.ambientLight = engine::Color(0.6666667f, 0.6666667f, 0.6666667f);
    if (engine::Object* cam = camera.Get())
        if (auto* c = cam->GetComponent<engine::Camera>())
            c->backgroundColor = engine::Color(0.8039216f, 0.8862745f, 0.9529412f, 0.f);

    goal = GoalFor(level);
    // A level still standing becomes the old one, and the new level is joined to it below. After
    // RemoveAllLevels there is none, so the new level starts at the origin.
    if (currentLevel.Get()) oldLevel = currentLevel;
    // The remote level list counts from 0, level numbers from 1.
    const int t = remote->GetLevelType(level - 1);
    engine::TemplatePtr pick = preLevel;
    if (isRewardedLevel) {
        pick = preBonus;
    } else if (level <= int(remote->levelOrder.size())) {
        switch (t) {
            case 1:
                pick = preBonus;
                break;
            case 2:
                pick = preChallenge;
                break;
            case 3:
                pick = preWide;
                break;
            case 4:
                // Without a curly template the pick stays preLevel, so the ending choice below
                // applies to it as well.
                if (!preCurly.empty())
                    pick = preCurly[size_t(world.GetRandom().Range(0, int(preCurly.size()) - 1))];
                break;
            default:
                pick = preLevel;
                break;
        }
    } else if (level % Global::BonusLevel == 0) {
        pick = preBonus;
    }
    if (pick == preLevel) {
        // The ending switches in their order: a ramp (either variant), else the prize drive, else
        // the tunnel. An ending whose template is missing ends in the tunnel.
        const engine::TemplatePtr& ending = remote->rampEnding    ? preLevelRamp
                                            : remote->happyEnding ? preLevelHappy
                                                                  : preLevel;
        if (ending) pick = ending;
    }
    Level* previous = oldLevel.Get();
    // The new road starts where the previous one ends: after a level with xPos 2 and zScale 120 it
    // is placed at (2, 0, 120).
    engine::Vec3 pos{previous ? previous->xPos : 0.f, 0.f, previous ? previous->zScale : 0.f};
    Level* built = Build(pick, pos);
    // Assigned even when null, so after a failed build currentLevel is empty and the other
    // methods' checks skip it.
    currentLevel = built;
    if (!built) {
        engine::LogError("no level template for level " + std::to_string(level));
        return;
    }
    // Handed over before Build runs. ContinueGame has copied these ids from the failed level and
    // passes isOldLevel as true.
    built->stageIds = stageIds;
    built->Build(remote->GetLevelId(level - 1), this, isOldLevel);
}

void GameManager::RemoveOldLevel() {
    if (Level* l = oldLevel.Get()) GetWorld().Destroy(&l->GetObject());
}

namespace {
// Stops an object following a road that is about to go.
void StopFollowing(engine::Object& o) {
    if (auto* f = o.GetComponent<engine::SplineFollower>()) {
        f->SetEnabled(false);
        f->spline.reset();
    }
}
}  // namespace

void GameManager::RemoveAllLevels() {
    // The followers are stopped before the levels are destroyed, since they hold the road's
    // spline. The sweeper is also moved first, because the camera's place below is taken from it.
    if (Sweeper* s = sweeper.Get()) {
        StopFollowing(s->GetObject());
        s->GetObject().SetPosition(Global::sweeperPos);
    }
    if (engine::Object* f = cameraSplineFollower.Get()) {
        StopFollowing(*f);
        f->SetPosition({0, 0, 0});
    }
    if (engine::Object* cam = camera.Get()) {
        cam->SetParent(nullptr);
        cam->SetLocalPosition({0, 0, 0});
        Sweeper* s = sweeper.Get();
        cam->SetPosition((s ? s->GetObject().Position() : Global::sweeperPos) + cameraDist);
        cam->SetEuler({cameraAngle, 0, 0});
    }
    // Walks a copy of the list, as destroying children may change the list itself.
    if (engine::Object* lyr = lyrLevel.Get())
        for (engine::Object* child : std::vector<engine::Object*>(lyr->Children())) GetWorld().Destroy(child);
    // With both cleared, the next AddLevel builds at the origin and not behind a level that is
    // being removed.
    currentLevel = {};
    oldLevel = {};
}

void GameManager::PlayGame() {
    isPlaying = true;
    if (UI* u = ui.Get()) uiGame = u->ShowGame();
    Level* l = currentLevel.Get();
    // A wide level lifts the camera by 2 and draws it back by 2 from where it stands, instead of
    // placing it behind the sweeper.
    if (l && l->type == Level::Type::Wide) {
        if (engine::Object* cam = camera.Get()) cam->SetPosition(cam->Position() + engine::Vec3(0, 2, -2));
    } else if (Sweeper* s = sweeper.Get()) {
        // A camera riding the road's follower (a Curly level) stays its child: only its place is set.
        engine::Object* cam = camera.Get();
        if (cam && cam->Parent())
            cam->SetPosition(s->GetObject().Position() + cameraDist);
        else
            PlaceCamera(s->GetObject().Position());
    }
    LevelType r = GetLevelType();
    Analytics([&](AnalyticsClient& a) { a.LevelStarted(r.level, Params::New().Set("level_type", r.type)); });
}

void GameManager::NextStage(Door* door) {
    Level* l = currentLevel.Get();
    const bool wide = l && l->type == Level::Type::Wide;
    if (!isChallenging && !wide) {
        // Needs the number of the stage just finished, so it comes before the increment.
        if (l) l->RemoveBalls(stage);
        // Runs from 1 to 4 in a normal level: passing the third gate gives 4, which means no stage
        // follows and the sweeper is not rescaled. The report below sends stage - 1, so the first
        // gate is reported as 1.
        stage += 1;
        if (stage <= 3)
            if (Sweeper* s = sweeper.Get()) s->SetScale();
    }
    if (Sweeper* s = sweeper.Get()) {
        if (wide)
            s->GoCenterX();
        else
            s->Play();
    }
    LevelType r = GetLevelType();
    Analytics([&](AnalyticsClient& a) {
        a.Event("phase_passed", r.level,
                Params::New()
                    .Set("level_type", r.type)
                    .Set("phase_number", stage - 1)
                    .Set("collected_balls", door ? door->collected : 0)
                    .Set("phase_ball_amount", double(door ? door->goal : 0)));
    });
}

void GameManager::GameOver(Door* door) {
    isPlaying = false;
    isDied = true;
    if (UI* u = ui.Get()) u->ShowGameOver();
    if (Sweeper* s = sweeper.Get()) s->isFixPowerUp = false;
    showedGiftBall = true;
    // The two streaks exclude each other. A failure clears this one and raises levelWithFail;
    // LevelIntro clears levelWithFail and LevelComplete raises this one.
    levelWithoutFail = 0;
    energyCount = 0;
    levelWithFail += 1;
    Social([&](SocialClient& s) { s.LogAppEvent("GameOver", LevelParams(level)); });
    LevelType r = GetLevelType();
    Analytics([&](AnalyticsClient& a) {
        a.LevelFailed(r.level, Params::New()
                                   .Set("level_type", "normal_level")
                                   .Set("phase_number", stage)
                                   .Set("collected_balls", door ? door->collected : 0)
                                   .Set("phase_ball_amount", double(door ? door->goal : 0)));
    });
}

void GameManager::LevelIntro() {
    isPlaying = false;
    isPlayable = false;
    showedGiftBall = true;
    if (!remote->rampEndingWithPower && !remote->happyEnding && !remote->rampEndingWithTap)
        if (UI* u = ui.Get()) u->HideAll();
    stage = 1;
    static constexpr std::pair<int, int> milestones[] = {{1, 12}, {4, 5}, {14, 1}, {24, 2}, {34, 3}, {44, 4}};
    // Compared before the level number goes up, so finishing level 4 sends token 5.
    for (auto [finished, token] : milestones)
        if (level == finished) Track(token);
    Social([&](SocialClient& s) { s.LogAppEvent(SocialClient::LevelAchieved, LevelParams(level)); });
    // A rewarded level does not count as progress: only its flag is dropped, and the level the
    // player had reached is built next. The flag must be cleared before AddLevel, which would
    // otherwise build another bonus level.
    if (isRewardedLevel)
        isRewardedLevel = false;
    else
        level += 1;
    levelWithFail = 0;
    AddLevel(false);
    // AddLevel has just made the finished level the old one.
    if (Level* old = oldLevel.Get())
        if (engine::Object* c = old->goConfetti.Get()) c->SetActive(false);
}

void GameManager::LevelComplete() {
    if (Sweeper* s = sweeper.Get()) s->LevelComplete();
    isPlaying = false;
    isDied = false;
    // The number is already raised, so a remainder of 1 means that a multiple of UnlockThemeLevel
    // was finished. The offer is settled here, before ShowReward reads it.
    if (level % Global::UnlockThemeLevel == 1) GetUnlokedTheme();
    if (UI* u = ui.Get()) u->ShowLevelComplete();
    // The new level moves to the origin, where the sweeper now starts. It must move even when the
    // finished level is already gone: a camera rise that ends after the sweeper has driven into the
    // new level (a Wide level's high camera) has removed it, and a level left where it was built
    // would have the next one built on top of it.
    Level* old = oldLevel.Get();
    if (old || !isChallenging)
        if (Level* cur = currentLevel.Get()) cur->GetObject().SetLocalPosition({0, 0, 0});
    // Shifts the finished level by the same distance as the new one, so the joint between them
    // stays closed. With xPos 2 and zScale 120 the new level goes from (2, 0, 120) to the origin
    // and the old one from the origin to (-2, 0, -120).
    if (old) old->GetObject().SetLocalPosition({-old->xPos, 0, -old->zScale});
    LevelType r = GetLevelType();
    energyCount = 0;
    levelWithoutFail += 1;
    Analytics(
        [&](AnalyticsClient& a) { a.LevelCompleted(r.level - 1, Params::New().Set("level_type", r.type)); });
}

void GameManager::StartNextLevel() {
    isPlaying = false;
    levelScore = 0;
    if (UI* u = ui.Get()) uiGame = u->ShowStart();
    energyCount = 0;
    if (Level* l = currentLevel.Get()) energyMax = float(l->totalBallCount);
    if (unlockPowerUp) {
        Sweeper* s = sweeper.Get();
        // A reference into the optional, so the reset has to wait until after the last use. A name
        // not listed below gives no power-up.
        const std::string& p = *unlockPowerUp;
        if (s) {
            if (p == "Blade")
                s->SetPowerUp(1);
            else if (p == "Magnet")
                s->SetPowerUp(4);
            else if (p == "Arm")
                s->SetPowerUp(3);
            else if (p == "Scale")
                s->SetPowerUp(2);
        }
        // The level's own power-up is removed when one was unlocked, even if there is no sweeper
        // to receive it.
        if (Level* l = currentLevel.Get()) l->RemovePowerUp();
    }
    unlockPowerUp.reset();
}
