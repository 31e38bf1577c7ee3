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
#include "core/GameManager.h"
#include "core/GameSounds.h"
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

engine::Color ColorOr(const json& node, const char* key, engine::Color fallback) {
    engine::Color c = fallback;
    if (auto it = node.find(key); it != node.end()) engine::ParseColor(*it, c);
    return c;
}

void AddTextures(const json& textures) {
    if (!textures.is_object()) return;
    for (const auto& [name, t] : textures.items()) {
        if (!t.is_object()) continue;
        const engine::Color deep = ColorOr(t, "deep", engine::Color::Bytes(20, 110, 200));
        const engine::Color light = ColorOr(t, "light", engine::Color::Bytes(90, 200, 255));
        engine::Assets<engine::Texture>::Add(name, engine::texgen::OceanWaves(deep, light));
    }
}

void AddMaterials(const json& materials) {
    if (!materials.is_object()) return;
    for (const auto& [name, m] : materials.items()) {
        if (!m.is_object()) continue;
        auto mat = std::make_shared<engine::Material>(ColorOr(m, "color", engine::Color(1, 1, 1, 1)), name);
        if (auto t = m.find("texture"); t != m.end() && t->is_string())
            mat->mainTexture = engine::Assets<engine::Texture>::Find(t->get<std::string>());
        if (auto s = m.find("textureScale");
            s != m.end() && s->is_array() && s->size() == 2 && (*s)[0].is_number() && (*s)[1].is_number())
            mat->textureScale = {(*s)[0].get<float>(), (*s)[1].get<float>()};
        if (auto u = m.find("unlit"); u != m.end() && u->is_boolean()) mat->unlit = u->get<bool>();
        if (auto e = m.find("emission"); e != m.end() && e->is_number()) {
            const float k = e->get<float>();
            mat->emission = engine::Color(mat->color.r * k, mat->color.g * k, mat->color.b * k, 0);
        }
        engine::Assets<engine::Material>::Add(name, mat);
    }
}

void LoadMaterials() {
    const char* path = "Level/materials";
    auto text = engine::Resources::LoadText(path, {".json"});
    if (!text) {
        engine::LogWarn(std::string("level content: '") + path + "' is missing; levels draw uncoloured");
        return;
    }
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::LogWarn(std::string("level content: '") + path +
                        "' is not a JSON object; levels draw uncoloured");
        return;
    }
    if (auto t = j.find("textures"); t != j.end()) AddTextures(*t);
    if (auto m = j.find("materials"); m != j.end()) AddMaterials(*m);
}

engine::TemplatePtr Load(const std::string& path) {
    engine::TemplatePtr t = engine::Resources::LoadTemplate(path);
    if (!t) engine::LogWarn("level content: template '" + path + "' is missing or malformed");
    return t;
}

}  // namespace

void LevelContent::Register() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineComponents();
    using engine::ComponentRegistry;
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
    RegisterGameSounds();  // the balls' and pickups' sounds
    BallKit::Register();
    PowerUp::Icons();
    LoadMaterials();
}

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
    game.preTheme.clear();
    for (int i = 0; i < ThemeCount; ++i) game.preTheme.push_back(Load("Themes/" + std::to_string(i)));
    game.preBonusTheme = {Load("Themes/Bonus0"), Load("Themes/Bonus1")};
    game.preChallengeTheme = Load("Themes/Challenge");
    game.preWideTheme = Load("Themes/Wide");
    game.preCurlyTheme = {Load("Themes/Curly0"), Load("Themes/Curly1")};
    game.preKey = Load("Pickups/Key");
    game.preFruit = Load("Pickups/Fruit");
    game.preBall = Load("Pickups/Ball");
}
