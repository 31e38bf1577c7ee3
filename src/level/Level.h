#pragma once
// A level: a copy of a level template (road, three stage slots, gates, ending) that Build fills with
// its scenery and stage pieces, goals and colours. It owns its pieces, balls, gates and pickups;
// destroying it destroys them. The implementation is split by topic: Level.cpp (assembly and stage
// selection), LevelGoals.cpp (goals, colours, keys and fruits), LevelFields.cpp (the template's fields).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class MeshRenderer;
class Spline;
class Template;
}  // namespace engine

class Door;
class GameManager;
class HappyEnding;
class RampEnding;

class Level : public engine::ComponentOf<Level> {
  public:
    enum class Type : int { Level = 0, Bonus = 1, Challenge = 2, Wide = 3, Curly = 4 };
    enum class Ending : int { Tunel = 0, Ramp = 1, Happy = 2 };

    // --- set in the level template ---
    Type type = Type::Level;
    Ending ending = Ending::Tunel;
    // Shared materials coloured by SetColors; mtrNightOcean is the ocean of the dark challenge.
    engine::MaterialPtr mtrRoad, mtrShoulder, mtrCity, mtrShattered, mtrOcean, mtrNightOcean;
    engine::Ref<engine::MeshRenderer> rndTunnel;
    // Road and shoulder pieces leading into the next level; each gets a colour of its own.
    std::vector<engine::Ref<engine::MeshRenderer>> rndNextRoad, rndNextShoulder;
    // Stage slots: stage i is loaded as a child of trnBalls[i].
    std::array<engine::Ref<engine::Object>, 3> trnBalls;
    // The gates' objects and their Door components, in driving order.
    std::vector<engine::Ref<engine::Object>> trnDoors;
    std::vector<engine::Ref<Door>> doors;
    engine::Ref<engine::Object> goConfetti;
    // The ramp ending of this level, if it has one.
    engine::Ref<RampEnding> rampEnding;
    // Ocean texture per colour world.
    std::vector<engine::TexturePtr> txtOcean;
    engine::Ref<HappyEnding> happyEnding;  // the prize drive of this level, if it has one
    // Road centre line of Curly levels, in the level's own space.
    std::shared_ptr<const engine::Spline> splineComputer;
    // Sideways position of the road's end: the next level is placed at this x.
    float xPos = 0;

    // --- set by Build ---
    float zScale = 0;  // length along z; the next level is placed at this z
    engine::Ref<engine::MeshRenderer> rndOcean;
    bool isHasEnergy = false;
    int id = 0;
    std::array<int, 3> stageIds{0, 0, 0};
    float totalBallCount = 0;
    GameManager* game = nullptr;
    std::array<float, 3> ballCount{0, 0, 0};
    // z of the "FinishLevel" (or "InTunnel") marker in the level's own space; 0 when there is none.
    float finishZ = 0;

    Level();
    const char* TypeName() const override { return "Level"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;

    // Fills the level for level id `id`; `isOldLevel` rebuilds the stages recorded in stageIds
    // (a continue after a failed gate).
    void Build(int id, GameManager* game, bool isOldLevel);
    void AddTheme();
    void AddStages(bool isOldLevel);
    void AddVipStages(bool isOldLevel);
    void AddCurlyStages();
    void AddWideStage();
    void AddChallengeStage();
    void AddBonusStages();
    void AddRewardedStages();

    // Destroys, 3 s from now, everything in the slot of `stage` (1-based).
    void RemoveBalls(int stage);
    // Hides the "PowerUp" pad of the first stage, or of every stage.
    void RemovePowerUp();
    void RemoveAllPowerUp();
    // Replaces the first stage with the emoji stage; for scene events.
    void SetEmojiStage();
    // The sweeper's power-up reset; for scene events.
    void ResetSweeperPowerUp();

    // Measures `stage` (a piece loaded into slot `slot`), names its balls "Ball_<slot>_<n>", adds to
    // ballCount[slot] and returns the gate goal.
    int GetGoal(engine::Object* stage, int slot);
    void SetBallColor(engine::Object* stage);
    void SetColors();
    void AddKey();
    void AddFruit();

    // The gate of stage index `index` (0-based), or null.
    Door* GetDoor(size_t index) const;

  private:
    // Loads the piece at `path` into slot `slot` with its road hidden; null (and one log line
    // naming the path and the fault) when it is missing or malformed.
    engine::Object* LoadStage(const std::string& path, int slot);
    // A bonus or rewarded piece is missing: the level is restarted, once.
    void RestartForMissingStage();
    // The sweeper's double size of bonus levels.
    void GiveBonusPowerUp();
    void SetDarkRoad();
    void FindFinish();
    int RandomRange(int min, int max);
};
