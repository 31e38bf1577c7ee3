#pragma once
// The game's two scenes: "Boot" (the loader's progress bar) and "Main" (camera, light, the level
// layer and the game manager with its templates).
namespace engine {
class World;
}

// Registers both scenes and the main scene's preparation steps with the loader.
void RegisterGameScenes(engine::World& world);
void BuildBootScene(engine::World& world);
void BuildMainScene(engine::World& world);
