/*
 * Makes the names used by sweeper data files known, loads the model and hero templates, and builds
 * the volume that senses the load. Both functions that load templates call Register first, so
 * component types, textures and materials exist before a template is read. A template that fails
 * to load is logged and passed on as null, so one bad file does not stop the rest.
 */
#include "actors/SweeperContent.h"

#include <nlohmann/json.hpp>
#include <string>

#include "actors/Sweeper.h"
#include "actors/SweeperCatcher.h"
#include "core/ContentLooks.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

using nlohmann::json;

namespace {

// The order is part of the skin numbering: Sweeper::CreateAnimal indexes the loaded list with skin
// minus 36, so skin 38 picks entry 2, the Monkey.
const char* const kHeroes[] = {"Cow", "Pig", "Monkey", "Lion", "Zebra", "Rabbit"};

void AddTextures(const json& textures) {
    if (!textures.is_object()) return;
    for (const auto& [name, t] : textures.items()) {
        if (!t.is_object()) continue;
        const engine::Color a = content::ColorOr(t, "a", engine::Color(1, 1, 1, 1));
        const engine::Color b = content::ColorOr(t, "b", engine::Color(0, 0, 0, 1));
        const int count = t.value("count", 8);
        const std::string kind = t.value("kind", std::string("Stripes"));
        // Captures copies, so the maker needs neither the json nor the loop's variables when it
        // runs. A kind other than "Checker" gives stripes.
        auto make = [a, b, count, checker = kind == "Checker"] {
            return checker ? engine::texgen::Checker(a, b, count) : engine::texgen::Stripes(a, b, count);
        };
        engine::Assets<engine::Texture>::Add(name, content::TextureWhenDrawn(256, 256, make));
    }
}

void LoadLooks() {
    const char* path = "Sweepers/looks";
    auto text = engine::Resources::LoadText(path, {".json"});
    // With exceptions switched off, a parse error yields a discarded value, which is not an
    // object; the one test below thus covers a missing file, broken JSON and a wrong top-level
    // type.
    json j = text ? json::parse(*text, nullptr, false) : json();
    if (!j.is_object()) {
        engine::LogWarn(std::string("sweeper content: '") + path +
                        "' is missing or not a JSON object; sweepers draw in plain colours");
        return;
    }
    if (auto t = j.find("textures"); t != j.end()) AddTextures(*t);
    if (auto m = j.find("materials"); m != j.end()) content::AddMaterials(*m);
}

engine::TemplatePtr Load(const std::string& path) {
    engine::TemplatePtr t = engine::Resources::LoadTemplate(path);
    if (!t) engine::LogWarn("sweeper content: template '" + path + "' is missing or malformed");
    return t;
}

}  // namespace

void SweeperContent::Register() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry::Register<Sweeper>("Sweeper");
    engine::ComponentRegistry::Register<SweeperCatcher>("SweeperCatcher");
    LoadLooks();
}

void SweeperContent::AssignTemplates(GameManager& game) {
    Register();
    // Emptied first so that a second call does not append duplicates. Failed loads are still
    // pushed as null, which keeps each index equal to its model number.
    game.preSweepers.clear();
    for (int n = 0; n < ModelCount; ++n)
        game.preSweepers.push_back(Load("Sweepers/Sweeper" + std::to_string(n)));
    game.heroes.clear();
    for (const char* h : kHeroes) game.heroes.push_back(Load(std::string("Heroes/") + h));
}

void SweeperContent::Preload() {
    Register();
    for (int n = 0; n < ModelCount; ++n) Load("Sweepers/Sweeper" + std::to_string(n));
    for (const char* h : kHeroes) Load(std::string("Heroes/") + h);
}

void SweeperContent::BuildCatcher(engine::World& world, engine::Object& catcher) {
    (void)world;
    auto* body = catcher.AddComponent<engine::Rigidbody>();
    // Kinematic, so contacts and gravity do not move it; its position has to be set from code.
    body->SetKinematic(true);
    body->SetUseGravity(false);
    // The scoop's inside, in world units around the sweeper's origin (which stands 0.3 above the road).
    auto* box = catcher.AddComponent<engine::BoxCollider>(engine::Vec3(1.3f, 0.3f, 1.15f),
                                                          engine::Vec3(0, -0.1f, 0.5f));
    box->SetTrigger(true);
    catcher.AddComponent<SweeperCatcher>();
    catcher.SetActive(false);
}
