/*
 * Builds the two scenes object by object and gives the loader its work. RegisterGameScenes has to
 * run before the boot scene's loader starts, because it fills the step list that the loader walks.
 * The `templates` pointer links the two halves: the first step sets it, and BuildMainScene makes
 * the content itself if the pointer is still null.
 */
#include "boot/Scenes.h"

#include <memory>

#include "actors/Ball.h"
#include "actors/SweeperContent.h"
#include "ads/OrvexAdaptor.h"
#include "boot/Loader.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/LocalNotification.h"
#include "engine/audio/Audio.h"
#include "engine/path/SplineFollower.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"
#include "level/Level.h"
#include "level/LevelContent.h"
#include "localisation/Language.h"
#include "screens/UI.h"

using engine::Object;
using engine::Template;
using engine::TemplatePtr;
using engine::Vec3;
using engine::World;

namespace {

// The main scene's templates, made once by the loader's first step.
struct MainTemplates {
    std::vector<TemplatePtr> sweepers;
};
// Doubles as the sign that the preloads have been asked for, which is how BuildMainScene reads it.
std::shared_ptr<MainTemplates> templates;

void MakeTemplates() {
    auto t = std::make_shared<MainTemplates>();
    templates = t;
    // The sweeper models, their looks and the hero figures.
    SweeperContent::Preload();
    // The level content: its component types, materials and templates, read once here.
    LevelContent::Preload();
}

// The measured sizes are dropped: the calls are made only for the work they cause in each of the
// two fonts, ahead of the main scene.
void WarmFonts() {
    engine::TextStyle style;
    style.font = engine::kFontLatin;
    engine::MeasureText("0123456789%", style);
    style.font = engine::kFontOther;
    engine::MeasureText("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe3\x81\x93\xe3\x82\x93", style);
}

void WarmSounds() {
    // The clips are all requested in one loader step, so this whole loop falls within a single
    // frame and the bar stands still meanwhile.
    for (const std::string& name : engine::Audio::ClipNames()) engine::Audio::Clip(name);
}

}  // namespace

void RegisterGameScenes(World& world) {
    world.RegisterScene("Boot", BuildBootScene);
    world.RegisterScene("Main", BuildMainScene);
    // Assigning the list replaces the old one, so registering again does not double the steps. The
    // order matters to the bar only as far as each entry counts for the same share, however long
    // it takes.
    Loader::preparation = {MakeTemplates, [] { engine::SpriteAtlas::Default(); }, WarmFonts, WarmSounds};
}

void BuildBootScene(World& world) {
    world.Sys<engine::UiSystem>();
    Object* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>()->backgroundColor = engine::Color::Bytes(60, 70, 120);
    Object* root = engine::CreateUiObject(world, "LoaderCanvas", nullptr);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {720, 1280};
    canvas->Refresh(engine::Display::Width(), engine::Display::Height());
    Object* back = engine::CreateUiObject(world, "BarBack", root);
    back->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {500, 36});
    back->AddComponent<engine::Image>()->color = engine::Color::Bytes(30, 30, 60);
    Object* fill = engine::CreateUiObject(world, "Bar", back);
    auto* rt = fill->GetComponent<engine::RectTransform>();
    rt->SetStretch(0, 0, 0, 0);
    // With the pivot on the left edge, the horizontal scale set by the loader grows the fill
    // rightwards; a centred pivot would spread it both ways. At progress 0.45 it covers the left
    // 225 of the 500 units.
    rt->pivot = {0, 0.5f};
    fill->AddComponent<engine::Image>()->color = engine::Color::Bytes(120, 220, 90);
    Object* text = engine::CreateUiObject(world, "Label", root);
    text->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 70}, {300, 60});
    auto* label = text->AddComponent<engine::Label>();
    label->fontSize = 40;
    label->wrap = false;
    Object* loaderObj = world.CreateObject("Loader");
    auto* loader = loaderObj->AddComponent<Loader>();
    // The loader skips a missing bar or label, so without these two references the load would
    // still run, but nothing on screen would move.
    loader->bar = fill;
    loader->label = label;
}

void BuildMainScene(World& world) {
    // Covers a main scene built without the loader's steps having run. The content must be
    // preloaded before the AssignTemplates calls below.
    if (!templates) MakeTemplates();
    Object* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    Object* sun = world.CreateObject("Directional Light");
    sun->SetEuler({50, -30, 0});
    sun->AddComponent<engine::Light>();
    // The bot finds the road's contents by looking for a root object with this name, so it must
    // keep the name and stay without a parent.
    Object* lyrLevel = world.CreateObject("Levels");
    Object* root = world.CreateObject("Game");
    Object* catcher = world.CreateObject("Catcher", root);
    SweeperContent::BuildCatcher(world, *catcher);
    // A Wide or challenge level's scoop carries a crowd: what it has gathered (their own layer)
    // passes through one another, and still meets the scoop, the road, the rest and the gate.
    world.Sys<engine::PhysicsWorld>().SetLayerCollision(Ball::WideLayer, Ball::WideLayer, false);
    // Carries the camera along the road's spline in curly levels.
    Object* cameraFollower = world.CreateObject("CameraFollower", root);
    cameraFollower->AddComponent<engine::SplineFollower>()->SetEnabled(false);
    Object* canvasObj = engine::CreateUiObject(world, "Canvas", nullptr);
    auto* canvas = canvasObj->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {720, 1280};
    canvas->Refresh(engine::Display::Width(), engine::Display::Height());
    Object* gmObj = world.CreateObject("GameManager", root);
    // The manager's fields are set before its Awake runs.
    world.BeginBatch();
    auto* gm = gmObj->AddComponent<GameManager>();
    SweeperContent::AssignTemplates(*gm);
    LevelContent::AssignTemplates(*gm);
    gm->lyrLevel = lyrLevel;
    gm->light = sun;
    gm->trnCatcher = catcher;
    gm->cameraSplineFollower = cameraFollower;
    gm->localNotification = gmObj->AddComponent<LocalNotification>();
    // The UI sits on the canvas object itself, and the bot looks for open screens by name among
    // that object's children.
    gm->ui = canvasObj->AddComponent<UI>();
    gm->lang = world.CreateObject("Language", root)->AddComponent<Language>();
    auto* ads = world.CreateObject("OrvexAdaptor", root)->AddComponent<OrvexAdaptor>();
    ads->ui = gm->ui;
    gm->adAdaptor = ads;
    // Ending the batch any earlier would let the manager's Awake run while the fields assigned
    // after that point were still unset.
    world.EndBatch();
}
