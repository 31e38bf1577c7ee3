/*
 * Makes the game's content usable by the template loader and hands the loaded templates to the
 * game manager. Preload and AssignTemplates both call Register first, so component types,
 * materials and textures are known before a template is read by either. Every template then goes
 * through Load, which logs a failure and passes the null on. The named textures and materials come
 * from one JSON file and end up in the shared asset tables, where a Level looks up the names in
 * its template.
 */
#include "level/LevelContent.h"

#include <nlohmann/json.hpp>

#include "actors/Animal.h"
#include "actors/Ball.h"
#include "actors/BallKit.h"
#include "actors/Blender.h"
#include "actors/City.h"
#include "actors/Door.h"
#include "actors/DoorPit.h"
#include "actors/Drone.h"
#include "actors/Enemy.h"
#include "actors/Fruit.h"
#include "actors/Human.h"
#include "actors/Key.h"
#include "actors/Moving.h"
#include "actors/PowerUp.h"
#include "actors/ShatteredBall.h"
#include "actors/Truck.h"
#include "core/ContentLooks.h"
#include "core/GameManager.h"
#include "core/GameSounds.h"
#include "endings/HappyClaim.h"
#include "endings/HappyEnding.h"
#include "endings/RampClaim.h"
#include "endings/RampEnding.h"
#include "engine/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "level/Level.h"

namespace {

using nlohmann::json;

// Entries that are not objects are skipped, and a missing colour takes the default given here, so
// a partly filled entry still yields a texture. The generator lambda holds copies of both colours
// because it may run after this iteration and the parsed JSON are gone.
void AddTextures(const json& textures) {
    if (!textures.is_object()) return;
    for (const auto& [name, t] : textures.items()) {
        if (!t.is_object()) continue;
        const engine::Color deep = content::ColorOr(t, "deep", engine::Color::Bytes(20, 110, 200));
        const engine::Color light = content::ColorOr(t, "light", engine::Color::Bytes(90, 200, 255));
        engine::Assets<engine::Texture>::Add(name, content::TextureWhenDrawn(256, 256, [deep, light] {
                                                 return engine::texgen::OceanWaves(deep, light);
                                             }));
    }
}

// Each failure logs one line and returns, leaving the asset tables as they were; callers are not
// told and carry on.
void LoadMaterials() {
    const char* path = "Level/materials";
    auto text = engine::Resources::LoadText(path, {".json"});
    if (!text) {
        engine::LogWarn(std::string("level content: '") + path + "' is missing; levels draw uncoloured");
        return;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next test catches together with valid JSON that is not an object.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::LogWarn(std::string("level content: '") + path +
                        "' is not a JSON object; levels draw uncoloured");
        return;
    }
    // Either section may be absent. Textures go in first, so they are already registered when the
    // materials are added.
    if (auto t = j.find("textures"); t != j.end()) AddTextures(*t);
    if (auto m = j.find("materials"); m != j.end()) content::AddMaterials(*m);
}

// A null result is stored by AssignTemplates like any other, so a missing file leaves a gap in a
// list instead of shifting the entries after it.
engine::TemplatePtr Load(const std::string& path) {
    engine::TemplatePtr t = engine::Resources::LoadTemplate(path);
    if (!t) engine::LogWarn("level content: template '" + path + "' is missing or malformed");
    return t;
}

}  // namespace

// The flag is set before the work starts, so a materials file that failed to load is not tried
// again in this process.
void LevelContent::Register() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineComponents();
    using engine::ComponentRegistry;
    // The string is the name that content files use for the component. Changing one without
    // changing the content breaks every template that names it.
    ComponentRegistry::Register<Level>("Level");
    ComponentRegistry::Register<Door>("Door");
    ComponentRegistry::Register<DoorPit>("DoorPit");
    ComponentRegistry::Register<Ball>("Ball");
    ComponentRegistry::Register<Human>("Human");
    ComponentRegistry::Register<Drone>("Drone");
    ComponentRegistry::Register<Blender>("Blender");
    ComponentRegistry::Register<Truck>("Truck");
    ComponentRegistry::Register<Moving>("Moving");
    ComponentRegistry::Register<City>("City");
    ComponentRegistry::Register<Enemy>("Enemy");
    ComponentRegistry::Register<PowerUp>("PowerUp");
    ComponentRegistry::Register<Key>("Key");
    ComponentRegistry::Register<Fruit>("Fruit");
    ComponentRegistry::Register<Animal>("Animal");
    ComponentRegistry::Register<ShatteredBall>("ShatteredBall");
    ComponentRegistry::Register<HappyEnding>("HappyEnding");
    ComponentRegistry::Register<HappyClaim>("HappyClaim");
    ComponentRegistry::Register<RampEnding>("RampEnding");
    ComponentRegistry::Register<RampClaim>("RampClaim");
    RegisterGameSounds();  // the balls' and pickups' sounds
    BallKit::Register();
    PowerUp::Icons();
    LoadMaterials();
}

// The returned pointers are dropped; only the reading matters. The list has to match
// AssignTemplates: 17 named paths here plus the 12 numbered themes. A template added there but not
// here is first read when AssignTemplates runs.
void LevelContent::Preload() {
    Register();
    for (const char* p : {"Levels/Level", "Levels/LevelRamp", "Levels/LevelHappy", "Levels/Bonus",
                          "Levels/Challenge", "Levels/Wide", "Levels/Curly1", "Levels/Curly2",
                          "Themes/Bonus0", "Themes/Bonus1", "Themes/Challenge", "Themes/Wide",
                          "Themes/Curly0", "Themes/Curly1", "Pickups/Key", "Pickups/Fruit", "Pickups/Ball"})
        Load(p);
    for (int i = 0; i < ThemeCount; ++i) Load("Themes/" + std::to_string(i));
}

void LevelContent::AssignTemplates(GameManager& game) {
    Register();
    game.preLevel = Load("Levels/Level");
    game.preLevelRamp = Load("Levels/LevelRamp");
    game.preLevelHappy = Load("Levels/LevelHappy");
    game.preBonus = Load("Levels/Bonus");
    game.preChallenge = Load("Levels/Challenge");
    game.preWide = Load("Levels/Wide");
    game.preCurly = {Load("Levels/Curly1"), Load("Levels/Curly2")};
    // Clearing first keeps a second call from appending another 12 entries. Afterwards preTheme[i]
    // is "Themes/i" for i from 0 to 11, with null where the file failed.
    game.preTheme.clear();
    for (int i = 0; i < ThemeCount; ++i) game.preTheme.push_back(Load("Themes/" + std::to_string(i)));
    game.preBonusTheme = {Load("Themes/Bonus0"), Load("Themes/Bonus1")};
    game.preChallengeTheme = Load("Themes/Challenge");
    game.preWideTheme = Load("Themes/Wide");
    // Curly themes are numbered from 0 but curly levels from 1, so index 0 pairs "Themes/Curly0"
    // with "Levels/Curly1".
    game.preCurlyTheme = {Load("Themes/Curly0"), Load("Themes/Curly1")};
    game.preKey = Load("Pickups/Key");
    game.preFruit = Load("Pickups/Fruit");
    game.preBall = Load("Pickups/Ball");
}
