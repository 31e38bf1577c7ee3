/*
 * Hands the engine the game's own settings at start: component types, sounds, package identifier,
 * save format and store art.
 */
#include "core/EngineConfig.h"

#include "core/GameSounds.h"
#include "engine/EngineComponents.h"
#include "engine/platform/Device.h"
#include "engine/serial/nrbf/Nrbf.h"
#include "screens/StoreArt.h"

namespace {

// The type earlier builds of the game wrote for the mission-kind keys (Global.Mission), by value.
constexpr const char* kMissionTypeName = "Global+Mission";
constexpr const char* kMissionLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kPackageId = "com.roadscoop.game";

}  // namespace

void UseGameSaveFormat() {
    // The type name doubles as the "already done" mark, so start-up and save code can both call
    // this, in either order, and the kind is set once.
    if (nrbf::GetEnumKind().typeName == kMissionTypeName) return;
    nrbf::SetEnumKind({kMissionTypeName, kMissionLibrary, "Mission.", {"Fruit", "Level", "Object"}});
}

void ConfigureEngine() {
    engine::RegisterEngineComponents();
    RegisterGameSounds();
    engine::Device::SetPackageId(kPackageId);
    UseGameSaveFormat();
    storeart::Install();
}
