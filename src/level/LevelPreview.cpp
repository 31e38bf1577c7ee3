/*
 * Builds a still scene around one content path. SetupFor turns the path into a level template, a
 * scenery and perhaps a stage piece; Build instantiates the level, hangs the scenery under it and
 * the piece in its first slot, colours them, and adds a camera and a light. Level::Build is not
 * used, so there is no stage selection and nothing here sets the level's game manager.
 */
#include "level/LevelPreview.h"

#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "level/LevelContent.h"

namespace {

// What SetupFor decides for a path. The camera default of -9 suits a stage piece; levels and
// sceneries move it to 10.
struct Setup {
    std::string levelPath;
    std::string themePath;
    std::string piecePath;  // empty: no piece
    float cameraZ = -9;
};

// Which level template and scenery show a path best.
Setup SetupFor(const std::string& path) {
    // The fallback: a path that matches no prefix below is taken as a stage piece on the normal
    // level. The prefixes exclude each other, so at most one of the blocks applies.
    Setup s{"Levels/Level", "Themes/0", path};
    auto starts = [&](const char* p) { return path.rfind(p, 0) == 0; };
    if (starts("Wide/")) s = {"Levels/Wide", "Themes/Wide", path};
    if (starts("Challenges/")) s = {"Levels/Challenge", "Themes/Challenge", path};
    if (starts("Bonus/")) s = {"Levels/Bonus", "Themes/Bonus0", path};
    if (starts("Reward/")) s = {"Levels/Bonus", "Themes/Bonus1", path};
    if (starts("Themes/")) {
        // Here the asked path is itself the scenery and there is no piece. Special sceneries then
        // switch to the level they belong to, while "Themes/3", for example, stays with
        // "Levels/Level". Assigning the whole struct resets cameraZ to its default, so it has to
        // be set after this line.
        s = {"Levels/Level", path, ""};
        if (path == "Themes/Wide") s.levelPath = "Levels/Wide";
        if (path == "Themes/Challenge") s.levelPath = "Levels/Challenge";
        if (path.rfind("Themes/Bonus", 0) == 0) s.levelPath = "Levels/Bonus";
        if (path == "Themes/Curly0") s.levelPath = "Levels/Curly1";
        if (path == "Themes/Curly1") s.levelPath = "Levels/Curly2";
        s.cameraZ = 10;
    }
    if (starts("Levels/")) {
        // The reverse case: the path is the level, and a matching scenery is chosen. Levels
        // without one of their own, such as "Levels/LevelRamp", get "Themes/1".
        s = {path, "Themes/1", ""};
        if (path == "Levels/Wide") s.themePath = "Themes/Wide";
        if (path == "Levels/Challenge") s.themePath = "Themes/Challenge";
        if (path == "Levels/Bonus") s.themePath = "Themes/Bonus0";
        if (path == "Levels/Curly1") s.themePath = "Themes/Curly0";
        if (path == "Levels/Curly2") s.themePath = "Themes/Curly1";
        s.cameraZ = 10;
    }
    return s;
}

// The fog and the camera background share one colour, so distant geometry fades into the backdrop.
// For wide content the camera rises from 14 to 22 and tilts from 36 to 42 degrees.
void AddCameraAndLight(engine::World& world, float z, bool wide) {
    engine::RenderSettings& rs = engine::RenderSettings::Of(world);
    rs.ambientLight = engine::Color(0.6666667f, 0.6666667f, 0.6666667f);
    rs.fog = true;
    rs.fogColor = engine::Color(0.8039216f, 0.8862745f, 0.9529412f);
    rs.fogStartDistance = 45;
    rs.fogEndDistance = 140;
    engine::Object* camObj = world.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->backgroundColor = engine::Color(0.8039216f, 0.8862745f, 0.9529412f, 1);
    cam->fieldOfView = 55;
    camObj->SetPosition({0, wide ? 22.f : 14.f, z});
    camObj->SetEuler({wide ? 42.f : 36.f, 0, 0});
    engine::Object* sun = world.CreateObject("Sun");
    sun->SetEuler({50, -30, 0});
    sun->AddComponent<engine::Light>();
}

}  // namespace

bool LevelPreview::Build(engine::World& world, const std::string& path, std::string* error) {
    LevelContent::Register();
    // Loaded before anything is created, so an unknown path returns false with the world still
    // empty of preview objects. Registration must come before it, because templates name the
    // components and materials.
    engine::TemplatePtr asked = engine::Resources::LoadTemplate(path);
    if (!asked) {
        if (error) *error = "no content named '" + path + "'";
        return false;
    }
    const Setup s = SetupFor(path);
    engine::TemplatePtr levelT = engine::Resources::LoadTemplate(s.levelPath);
    // A missing level or scenery template does not fail the preview; the steps that depend on it
    // are skipped and the result is still true.
    engine::Object* levelObj = levelT ? levelT->Instantiate(world) : nullptr;
    Level* level = levelObj ? levelObj->GetComponent<Level>() : nullptr;
    if (level) {
        if (engine::TemplatePtr themeT = engine::Resources::LoadTemplate(s.themePath))
            themeT->Instantiate(world, levelObj);
        if (!s.piecePath.empty())
            if (engine::Object* slot = level->trnBalls[0].Get())
                if (engine::Object* piece = asked->Instantiate(world, slot)) {
                    if (engine::Object* road = piece->FindChild("Road")) road->SetActive(false);
                    // Called for its side effects, naming the balls and counting them; the goal is
                    // dropped. Without a game manager, GetGoal uses the start goal, SetBallColor
                    // draws random colours and SetColors takes level 1.
                    level->GetGoal(piece, 0);
                    level->SetBallColor(piece);
                }
        level->SetColors();
    } else if (!s.piecePath.empty()) {
        asked->Instantiate(world);  // no level template: the piece on its own road
    }
    AddCameraAndLight(world, s.cameraZ, path.rfind("Wide/", 0) == 0 || path == "Levels/Wide");
    return true;
}
