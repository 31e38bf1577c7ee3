#pragma once
// A level: its stage pieces, gates and pickups, under one object; destroying it destroys them.
// This build lays out a plain road of one gate per stage and an end trigger; the stage pieces,
// balls, sceneries and pickups come with the level builder.
#include <array>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class GameManager;
class Door;

class Level : public engine::ComponentOf<Level> {
  public:
    enum class Type : int { Level = 0, Bonus = 1, Challenge = 2, Wide = 3, Curly = 4 };
    enum class Ending : int { Tunel = 0, Ramp = 1, Happy = 2 };

    Type type = Type::Level;
    Ending ending = Ending::Tunel;
    // Where the next level starts: x of the road's end and its length in z (world units).
    float xPos = 0;
    float zScale = 0;
    // Stage ids of the three stages; a continue rebuilds the level from them.
    std::array<int, 3> stageIds{0, 0, 0};
    // Balls laid out in the whole level.
    int totalBallCount = 0;
    // The stage gates in driving order.
    std::vector<engine::Ref<engine::Object>> trnDoors;
    engine::Ref<engine::Object> goConfetti;
    // z of the end trigger, in the level's own space.
    float finishZ = 0;
    int levelId = 0;

    static constexpr float StageLength = 30.f;

    const char* TypeName() const override { return "Level"; }
    // Lays the level out for level id `id` (-1: stages drawn at random). `isOldLevel` keeps the
    // recorded stageIds (a continue).
    void Build(int id, GameManager* gm, bool isOldLevel);
    // Destroys the balls of a passed stage (1-based).
    void RemoveBalls(int stage);
    // Removes the power-up pickup of the level's road.
    void RemovePowerUp();
    void RemoveAllPowerUp();

    Door* GetDoor(size_t index) const;
    // Pickups left on the road (power-ups still to be met).
    int powerUpCount = 0;

  private:
    void AddLooks(GameManager* gm);
};
