/*
 * Assembles one level under its own object: the scenery, the length and finish position, then
 * stage pieces loaded by path into the template's slots, along with door goals and colours. Build
 * is the entry point and its order matters, since the length is measured on the ocean that the
 * theme brings, and the ball total is summed after the stages are in place. The kind of level
 * selects one stage builder. The other public steps change a level that already stands, by
 * removing balls, hiding power-ups or swapping in another piece. Missing templates, slots or doors
 * are mostly logged or skipped, so a level can come out partly empty.
 */
#include "level/Level.h"

#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/time/Routine.h"
#include "level/LevelRules.h"

namespace {

// End margin between the ocean's length and the level's: challenge roads end in a longer run-out.
float OceanMargin(Level::Type t) {
    switch (t) {
        case Level::Type::Challenge:
            return 20.f;
        case Level::Type::Curly:
            return 2.58f;
        default:
            return 1.7f;
    }
}

// The list is taken by value because the routine outlives the call that starts it; a reference
// would dangle after the wait. Objects destroyed in the meantime read as null and are skipped.
engine::Routine DestroyLater(engine::World& world, std::vector<engine::Ref<engine::Object>> objects,
                             double delay) {
    co_await engine::WaitSeconds(delay);
    for (auto& r : objects)
        if (engine::Object* o = r.Get()) world.Destroy(o);
}

void HideChild(engine::Object* parent, const char* name) {
    if (!parent) return;
    if (engine::Object* c = parent->FindChild(name)) c->SetActive(false);
}

}  // namespace

Level::Level() {
    Bind("SetEmojiStage", &Level::SetEmojiStage);
    Bind("ResetSweeperPowerUp", &Level::ResetSweeperPowerUp);
}

// After a clone the references still name the original's objects; this points them at the copies.
// A new Ref member that refers into the template needs a line here as well.
void Level::RemapRefs(const engine::CloneMap& map) {
    for (auto& r : rndNextRoad) r = map.Map(r);
    for (auto& r : rndNextShoulder) r = map.Map(r);
    for (auto& r : trnBalls) r = map.Map(r);
    for (auto& r : trnDoors) r = map.Map(r);
    for (auto& r : doors) r = map.Map(r);
    rndOcean = map.Map(rndOcean);
}

int Level::RandomRange(int min, int max) {
    return GetWorld().GetRandom().Range(min, max);
}

void Level::Build(int levelId, GameManager* gm, bool isOldLevel) {
    game = gm;
    id = levelId;
    ballCount = {0, 0, 0};
    // Only ordinary levels can have energy, and only when one of the two remote switches is on.
    // Without a game or remote values it is false.
    isHasEnergy = type == Type::Level && game && game->remote &&
                  (game->remote->happyEnding || game->remote->rampEndingWithPower);
    AddTheme();
    zScale = 0;
    // The length stays 0 when the theme has no ocean or its bounds are not valid. An ocean 200
    // long gives 180 for a Challenge, 197.42 for a Curly and 198.3 for the other types.
    if (engine::MeshRenderer* ocean = rndOcean.Get()) {
        engine::Bounds b = ocean->WorldBounds();
        if (b.valid) zScale = b.Size().z - OceanMargin(type);
    }
    FindFinish();
    // The first match decides. A rewarded level overrides its type, and the VIP flag is looked at
    // only for types without a branch of their own.
    const bool rewarded = game && game->isRewardedLevel;
    if (rewarded) {
        AddRewardedStages();
        GiveBonusPowerUp();
    } else if (type == Type::Bonus) {
        AddBonusStages();
        GiveBonusPowerUp();
    } else if (type == Type::Challenge) {
        AddChallengeStage();
    } else if (type == Type::Wide) {
        AddWideStage();
    } else if (type == Type::Curly) {
        AddCurlyStages();
    } else if (game && game->vip && game->vip->size() > 10 && (*game->vip)[10]) {
        AddVipStages(isOldLevel);
    } else {
        AddStages(isOldLevel);
    }
    SetColors();
    totalBallCount = ballCount[0] + ballCount[1] + ballCount[2];
}

void Level::AddTheme() {
    if (!game) return;
    engine::TemplatePtr pick;
    // An index past the end gives null instead of reading outside the list, which leads to the
    // fallback or the warning below.
    auto at = [](const std::vector<engine::TemplatePtr>& v, size_t i) {
        return i < v.size() ? v[i] : nullptr;
    };
    // A rewarded level takes the second bonus theme whatever its type. A Curly level takes the
    // first theme if xPos is above 0, otherwise the second. A negative levelSkin counts as 0.
    if (game->isRewardedLevel)
        pick = at(game->preBonusTheme, 1);
    else if (type == Type::Bonus)
        pick = at(game->preBonusTheme, 0);
    else if (type == Type::Challenge)
        pick = game->preChallengeTheme;
    else if (type == Type::Wide)
        pick = game->preWideTheme;
    else if (type == Type::Curly)
        pick = at(game->preCurlyTheme, xPos > 0 ? 0 : 1);
    else
        pick = at(game->preTheme, size_t(std::max(0, game->levelSkin)));
    if (!pick && type == Type::Level && !game->isRewardedLevel && !game->preTheme.empty()) {
        // A theme number this build does not have (a save from elsewhere): the first theme.
        engine::LogWarn("level: no theme " + std::to_string(game->levelSkin) + "; the first theme is used");
        pick = game->preTheme.front();
    }
    if (!pick) {
        engine::LogWarn("level: no scenery for this level's kind and theme");
        return;
    }
    engine::Object* theme = pick->Instantiate(GetWorld(), &GetObject());
    if (!theme) return;
    // Only direct children of the theme are searched. Build and SetDarkRoad both depend on the
    // renderer found here.
    for (engine::Object* c : theme->Children())
        if (c->name == "Ocean") {
            rndOcean = c->GetComponent<engine::MeshRenderer>();
            break;
        }
}

void Level::FindFinish() {
    finishZ = 0;
    // The names are in order of priority: the first marker that exists sets the finish, even if
    // others are present. With none, finishZ stays 0.
    for (const char* name : {"FinishLevel", "InTunnel", "GoToRamp", "StartPrize"})
        if (engine::Object* m = GetObject().FindChild(name)) {
            finishZ = m->LocalPosition().z;
            return;
        }
}

// Puts one piece under a stage slot and hides the piece's own Road. The slot counts from 0 and
// must lie within trnBalls, as it is not checked; the log shows it counted from 1. Each failure is
// logged and returns null, which callers take as an empty stage.
engine::Object* Level::LoadStage(const std::string& path, int slot) {
    engine::Object* holder = trnBalls[size_t(slot)].Get();
    if (!holder) {
        engine::LogWarn("level: stage '" + path + "': the template has no stage slot " +
                        std::to_string(slot + 1));
        return nullptr;
    }
    engine::TemplatePtr t = engine::Resources::LoadTemplate(path);
    if (!t) {
        engine::LogWarn("level: stage '" + path + "': missing or malformed; the stage stays empty");
        return nullptr;
    }
    engine::Object* copy = t->Instantiate(GetWorld(), holder);
    if (!copy) {
        engine::LogWarn("level: stage '" + path + "': could not be built; the stage stays empty");
        return nullptr;
    }
    HideChild(copy, "Road");
    return copy;
}

void Level::AddStages(bool isOldLevel) {
    // An old level keeps its stored ids, so slots without a grid row get the same stages again
    // instead of new random ones.
    if (!isOldLevel) stageIds = {0, 0, 0};
    static const int fallbackMin[3] = {80, 90, 55};
    static const int fallbackMax[3] = {87, 97, 55};
    for (int i = 0; i < 3; ++i) {
        int stageId;
        if (!LevelRules::HasGridRow(id))
            stageId = isOldLevel ? stageIds[size_t(i)] : RandomRange(fallbackMin[i], fallbackMax[i]);
        else
            stageId = LevelRules::GridStage(id, i);
        // The choice is a chain: if GridStage(5, 0) gave 12, the next slot would read
        // GridStage(12, 1). After the loop id holds the last stage chosen, not the number passed
        // to Build. It moves on even when the piece fails to load.
        id = stageId;  // the next slot reads the grid row of the stage just chosen
        if (engine::Object* copy = LoadStage("Stages/" + std::to_string(stageId), i)) {
            const int goal = GetGoal(copy, i);
            if (Door* d = GetDoor(size_t(i))) d->goal = goal;
            SetBallColor(copy);
        }
        stageIds[size_t(i)] = id;
    }
    AddKey();
    AddFruit();
}

void Level::AddVipStages(bool isOldLevel) {
    // Each slot draws from its own range, so the three pieces cannot repeat one another. An old
    // level reuses the stored ids.
    if (!isOldLevel) stageIds = {RandomRange(1, 10), RandomRange(11, 20), RandomRange(21, 30)};
    for (int i = 0; i < 3; ++i) {
        if (engine::Object* copy = LoadStage("Vip/" + std::to_string(stageIds[size_t(i)]), i)) {
            const int goal = GetGoal(copy, i);
            if (Door* d = GetDoor(size_t(i))) d->goal = goal;
            SetBallColor(copy);
        }
    }
    AddKey();
    AddFruit();
}

// Three stages share the first door, so their goals are added up instead of set per slot. The id
// moves along the grid as in AddStages, and a missing row ends the loop, leaving the later slots
// empty.
void Level::AddCurlyStages() {
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        // A Curly id without a grid row is not produced by the level orders; such a slot stays empty.
        if (!LevelRules::HasGridRow(id)) {
            engine::LogWarn("level: Curly level id " + std::to_string(id) + " has no stage grid row");
            break;
        }
        const int stageId = LevelRules::GridStage(id, i);
        id = stageId;
        if (engine::Object* copy = LoadStage("Stages/" + std::to_string(stageId), i)) {
            sum += GetGoal(copy, i);
            SetBallColor(copy);
        }
    }
    // Stage goals of 20, 25 and 30 make a door goal of 90. Pieces that failed to load add nothing,
    // so with none loaded the goal is 15.
    if (Door* d = GetDoor(0)) d->goal = sum + 15;
    // The template's own trails of balls through the bends are coloured as the stages' are.
    for (engine::Object* c : GetObject().Children())
        if (c->name == "Trail") SetBallColor(c);
    AddKey();
    AddFruit();
}

void Level::AddWideStage() {
    const int stageId = id >= 1 && id <= 4 ? id : RandomRange(1, 4);
    LoadStage("Wide/" + std::to_string(stageId), 0);
    // The goal is looked up by the level's id, not by the piece that was picked: id 1 reads entry
    // 0. An id outside the table leaves the door with the goal it already has.
    if (Door* d = GetDoor(0); d && id >= 1 && id <= int(Global::wideGoals.size()))
        d->goal = Global::wideGoals[size_t(id - 1)];
    AddKey();
    AddFruit();
}

void Level::AddChallengeStage() {
    const int stageId = id >= 1 && id <= 22 ? id : RandomRange(1, 21);
    LoadStage("Challenges/" + std::to_string(stageId), 0);
    // Also looked up by id, so a randomly picked piece does not bring its own goal.
    if (Door* d = GetDoor(0); d && id >= 1 && id <= int(Global::challengeGoals.size()))
        d->goal = Global::challengeGoals[size_t(id - 1)];
    if (id == 1) SetDarkRoad();
    AddKey();
    AddFruit();
}

// Has to run after AddTheme, which finds the ocean. The light, fog, ambient colour, camera
// background and headlight belong to the game or the world, not to this level's object, so the
// change reaches beyond it.
void Level::SetDarkRoad() {
    engine::World& world = GetWorld();
    if (game)
        if (engine::Object* l = game->light.Get()) l->SetActive(false);
    engine::RenderSettings& rs = engine::RenderSettings::Of(world);
    rs.fog = false;
    rs.ambientLight = engine::Color::Bytes(30, 30, 30);
    if (engine::MeshRenderer* ocean = rndOcean.Get(); ocean && mtrNightOcean)
        ocean->sharedMaterial = mtrNightOcean;
    if (engine::Camera* cam = engine::Camera::Main(world))
        cam->backgroundColor = engine::Color(0.5f, 0.5f, 0.5f, 1);
    if (game)
        if (Sweeper* s = game->sweeper.Get())
            if (engine::Object* h = s->headlight.Get()) h->SetActive(true);
}

void Level::AddBonusStages() {
    const int stageId = id >= 1 && id <= 10 ? id : RandomRange(1, 10);
    if (!LoadStage("Bonus/" + std::to_string(stageId), 0)) RestartForMissingStage();
}

void Level::AddRewardedStages() {
    if (!LoadStage("Reward/" + std::to_string(RandomRange(1, 5)), 0)) RestartForMissingStage();
}

void Level::RestartForMissingStage() {
    // The restart builds the level again (another random piece may exist). A restart that meets a
    // missing piece again keeps its empty road instead of restarting without end.
    static int restarting = 0;
    if (!game || restarting > 0) return;
    // The counter is static, so it also holds when the restart builds a different Level object. It
    // covers only what is built before RestartGame returns.
    ++restarting;
    game->RestartGame(false);
    --restarting;
}

void Level::GiveBonusPowerUp() {
    if (game)
        if (Sweeper* s = game->sweeper.Get()) s->SetPowerUp(2);
}

// Stages count from 1 here, and other numbers are ignored. The children are listed now and
// destroyed 3 seconds later, so anything added to the slot in between stays.
void Level::RemoveBalls(int stage) {
    if (stage < 1 || stage > 3) return;
    engine::Object* slot = trnBalls[size_t(stage - 1)].Get();
    if (!slot) return;
    std::vector<engine::Ref<engine::Object>> children;
    for (engine::Object* c : slot->Children()) children.emplace_back(c);
    StartRoutine(DestroyLater(GetWorld(), std::move(children), 3.0));
}

// Looks only in the first child of the first slot, and hides the power-up without destroying it.
void Level::RemovePowerUp() {
    engine::Object* slot = trnBalls[0].Get();
    if (slot && !slot->Children().empty()) HideChild(slot->Children().front(), "PowerUp");
}

void Level::RemoveAllPowerUp() {
    for (auto& r : trnBalls)
        if (engine::Object* slot = r.Get(); slot && !slot->Children().empty())
            HideChild(slot->Children().front(), "PowerUp");
}

void Level::SetEmojiStage() {
    engine::TemplatePtr t = engine::Resources::LoadTemplate("Stages/emoji");
    engine::Object* slot = trnBalls[0].Get();
    // Checked before anything is hidden, so if the piece or the slot is missing the current stage
    // stays visible. The old children are only switched off and remain in the slot.
    if (!t || !slot) return;
    for (engine::Object* c : slot->Children()) c->SetActive(false);
    if (engine::Object* copy = t->Instantiate(GetWorld(), slot)) HideChild(copy, "Road");
}

void Level::ResetSweeperPowerUp() {
    if (game)
        if (Sweeper* s = game->sweeper.Get()) s->resetPowerUp();
}

// Prefers the direct reference and falls back to searching under the door's transform. The index
// counts from 0, and the result is null when neither leads to a door, so callers must check it.
Door* Level::GetDoor(size_t index) const {
    if (index < doors.size())
        if (Door* d = doors[index].Get()) return d;
    if (index >= trnDoors.size()) return nullptr;
    engine::Object* o = trnDoors[index].Get();
    return o ? o->GetComponentInChildren<Door>(true) : nullptr;
}
