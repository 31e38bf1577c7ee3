#include "level/Level.h"

#include <algorithm>

#include "actors/Door.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/render/Material.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

namespace {
// Number of gates: normal, bonus and curly levels have three stages; challenge and Wide levels one.
int GateCount(Level::Type t) {
    return t == Level::Type::Challenge || t == Level::Type::Wide ? 1 : 3;
}
}  // namespace

void Level::Build(int id, GameManager* gm, bool isOldLevel) {
    levelId = id;
    engine::World& world = GetWorld();
    if (!isOldLevel) {
        if (type == Type::Level && id >= 1 && id <= Global::StageRows) {
            stageIds = Global::stages[size_t(id - 1)];
        } else {
            for (int& s : stageIds) s = world.GetRandom().Range(1, 58);
        }
    }
    const int gates = GateCount(type);
    int goal = gm ? gm->goal : Global::StartGoal;
    if (type == Type::Challenge && id >= 1 && id <= int(Global::challengeGoals.size()))
        goal = Global::challengeGoals[size_t(id - 1)];
    if (type == Type::Wide && id >= 1 && id <= int(Global::wideGoals.size()))
        goal = Global::wideGoals[size_t(id - 1)];
    trnDoors.clear();
    for (int s = 0; s < gates; ++s) {
        engine::Object* o = world.CreateObject("Door", &GetObject());
        o->SetLocalPosition({0, 0, StageLength * float(s + 1)});
        Door* d = o->AddComponent<Door>();
        d->goal = goal;
        d->stage = s + 1;
        trnDoors.emplace_back(o);
    }
    totalBallCount = goal * gates;
    finishZ = StageLength * float(gates) + 8.f;
    zScale = finishZ + 12.f;
    xPos = 0;
    powerUpCount = 1;
    AddLooks(gm);
    engine::Object* finish =
        world.CreateObject(type == Type::Challenge ? "InTunnel" : "FinishLevel", &GetObject());
    finish->SetLocalPosition({0, 0, finishZ});
}

void Level::AddLooks(GameManager* gm) {
    // A plain road in the level's colour and a bar across it at each gate.
    static const engine::MeshPtr box = engine::meshgen::RoundedBox(engine::Vec3(1), 0.02f, 1);
    const size_t colour =
        size_t(std::max(0, (gm ? gm->level : 1) - 1) / Global::ColorWorld) % Global::roadColors.size();
    engine::Color roadColour =
        type == Type::Challenge ? Global::challengeRoadColor : Global::roadColors[colour];
    engine::Object* road = GetWorld().CreateObject("Road", &GetObject());
    road->tag = "Road";
    road->SetLocalPosition({0, -0.1f, zScale / 2});
    road->SetLocalScale({type == Type::Wide ? 12.f : 6.f, 0.2f, zScale});
    road->AddComponent<engine::MeshRenderer>(box, std::make_shared<engine::Material>(roadColour, "mtrRoad"));
    auto gate = std::make_shared<engine::Material>(Global::shoulderColors[colour], "mtrDoor");
    for (auto& d : trnDoors) {
        engine::Object* bar = GetWorld().CreateObject("DoorBar", d.Get());
        bar->SetLocalPosition({0, 0.4f, 0});
        bar->SetLocalScale({type == Type::Wide ? 12.f : 6.f, 0.8f, 0.4f});
        bar->AddComponent<engine::MeshRenderer>(box, gate);
    }
}

void Level::RemoveBalls(int) {}

void Level::RemovePowerUp() {
    powerUpCount = 0;
}

void Level::RemoveAllPowerUp() {
    powerUpCount = 0;
}

Door* Level::GetDoor(size_t index) const {
    if (index >= trnDoors.size()) return nullptr;
    engine::Object* o = trnDoors[index].Get();
    return o ? o->GetComponent<Door>() : nullptr;
}
