#pragma once
// The game's sound effects, synthesised at start so that no sound files ship.
#include <string>
#include <vector>

// The names the game's sounds are played by: "contact", "pop", "success", "coin", "key", "click",
// "chest", "fanfare".
const std::vector<std::string>& GameSoundNames();
// Registers every game sound with the engine's audio (made on first use).
void RegisterGameSounds();
