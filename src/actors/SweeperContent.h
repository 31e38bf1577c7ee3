#pragma once
// The sweeper's content under assets/: the model templates ("Sweepers/Sweeper0".."Sweeper10"), their
// looks (skin textures and materials, assets/Sweepers/looks.json), the hero figures ("Heroes/Cow",
// ...) and the catcher volume the game manager hands to each model.
namespace engine {
class Object;
class World;
}  // namespace engine

class GameManager;

class SweeperContent {
  public:
    static constexpr int ModelCount = 11;
    // Registers the sweeper's component types and its named textures and materials. Once per
    // process; a missing or malformed looks file is logged and the models draw in plain colours.
    static void Register();
    // Sets the game manager's preSweepers and heroes from their resource paths; a missing one is
    // logged and left empty (the game manager falls back to model 0).
    static void AssignTemplates(GameManager& game);
    // Reads every template AssignTemplates hands out (the boot loader does this behind its bar).
    static void Preload();
    // Makes `catcher` the volume inside the scoop: a moving trigger that tells balls they are in.
    static void BuildCatcher(engine::World& world, engine::Object& catcher);
};
