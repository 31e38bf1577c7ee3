#pragma once
// What the game tells the engine at start: its sounds, its package identifier (store links) and the
// .NET enum type its save file's mission keys carry. The engine holds none of these itself.

// Everything below, and the engine's component types for data files. Call once at start.
void ConfigureEngine();
// The save file's enum type and its JSON names; done by whatever reads or writes the save first.
void UseGameSaveFormat();
