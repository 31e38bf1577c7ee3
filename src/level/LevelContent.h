#pragma once
// The level content under assets/: the component types stage pieces, level templates and sceneries
// name, the named materials and textures they use (assets/Level/materials.json), and the resource
// paths of the templates the game manager builds levels from.
#include <string>

namespace engine {
class World;
class Object;
}  // namespace engine

class GameManager;

class LevelContent {
  public:
    // Registers the game's content components and the level's materials and textures. Once per
    // process; later calls do nothing. A missing or malformed materials file is logged and the
    // materials it would name stay missing (the pieces still load, uncoloured).
    static void Register();
    // Sets the game manager's level templates, sceneries and pickups from their resource paths
    // ("Levels/Level", "Themes/0", "Pickups/Key", ...); a missing one is logged and left empty.
    static void AssignTemplates(GameManager& game);
    // Registers and reads every template AssignTemplates hands out, so a later call finds them
    // parsed (the boot loader does this behind its progress bar).
    static void Preload();

    // Number of regular and VIP themes ("Themes/0".."Themes/11").
    static constexpr int ThemeCount = 12;
};
