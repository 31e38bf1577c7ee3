/*
 * Builds objects from JSON text and checks that the components end up with the values, shared
 * assets and references the text names. The path is the same throughout: register component types
 * and named assets, parse the text into a template, instantiate it in a World, then look at the
 * components and at the captured log lines. Registration has to come first, because types and
 * assets are looked up by name. One test goes on to run the world for two seconds, another feeds
 * in faulty fields, and the last two cover copies of a live object and a controller read from a
 * file.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "engine/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/path/SplineFollower.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Resources.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

using namespace engine;

namespace {

// Parse errors are reported with EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns one. The result is null when parsing fails, so callers
// assert on it before using it.
Object* Build(World& w, const std::string& text) {
    std::string error;
    TemplatePtr t = Template::FromJson("piece", text, &error);
    EXPECT_TRUE(t) << error;
    return t ? t->Instantiate(w) : nullptr;
}

// A gate of a stage: a road with a kinematic sweeper on a spline, a ball, a pit trigger and a counter.
const char* kPiece = R"({
  "name": "Piece",
  "children": [
    {"name": "Road", "components": [
      {"type": "MeshRenderer", "mesh": "Plane", "material": "TestRoad", "receiveShadows": false},
      {"type": "BoxCollider", "size": [10, 0.2, 10], "center": [0, -0.1, 0], "material": "TestIce"}]},
    {"name": "Sweeper", "position": [0, 0.5, 0], "components": [
      {"type": "MeshRenderer", "mesh": "TestScoop", "material": {"base": "TestRoad", "color": "#FF000080", "unlit": true}},
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false, "mass": 3,
       "constraints": ["PositionY", "Rotation"], "collisionDetection": "ContinuousSpeculative"},
      {"type": "MeshCollider", "mesh": "TestScoop", "convex": false,
       "material": {"friction": 0.1, "bounceCombine": "Maximum"}},
      {"type": "SplineFollower", "spline": {"points": [[0, 0, 0], [0, 0, 5], [0, 0, 10]]}, "space": "Road",
       "followSpeed": 2, "motionOffset": [1, 0.5], "wrap": "PingPong"}]},
    {"name": "Ball", "position": [0, 3, 2], "components": [
      {"type": "MeshRenderer", "mesh": "Sphere", "castShadows": true},
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "Rigidbody", "drag": 0.5, "velocity": [0, 0, 1]},
      {"type": "Animator", "controller": "TestPop", "speed": 1.5},
      {"type": "ParticleSystem", "preset": "Confetti", "burstCount": 7, "colors": ["#FF0000", [0, 1, 0]],
       "look": "Star", "playOnAwake": false},
      {"type": "AudioSource", "clip": "test-click", "volume": 0.25, "loop": true}]},
    {"name": "Pit", "components": [
      {"type": "CapsuleCollider", "radius": 0.4, "height": 3, "direction": "Z", "isTrigger": true},
      {"type": "CylinderCollider", "radius": 0.3, "height": 1.5, "center": [0, 0.2, 0]},
      {"type": "ConeCollider", "radius": 0.6, "isTrigger": true},
      {"type": "TextLabel3D", "text": "0/20", "size": 0.8, "billboard": true, "align": "Left", "outline": 4},
      {"type": "Light", "lightType": "Spot", "range": 6, "color": "#FFEEAA"}]}
  ]})";

// Registers the names that the test piece refers to. Both tests that call this may run in one
// process, so adding the same names a second time must do no harm.
void AddTestAssets() {
    RegisterEngineComponents();
    Audio::AddClip("test-click", [](int rate) {
        SynthBuffer b(rate, 0.05);
        b.Noise(0, 1, 0.01, 3);
        return b.Finish("test-click");
    });
    Assets<Material>::Add("TestRoad", MakeMaterial(Color{0.3f, 0.3f, 0.4f, 1}, "road"));
    // Four corners that do not lie in one plane. Giving the mesh vertices matters, since a
    // MeshCollider reports a mesh without them as not found.
    auto scoop = std::make_shared<Mesh>();
    for (Vec3 p : {Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)})
        scoop->Add(p, {0, 1, 0}, {0, 0});
    Assets<Mesh>::Add("TestScoop", scoop);
    Assets<PhysicMaterial>::Add("TestIce", std::make_shared<PhysicMaterial>(PhysicMaterial{0.02f, 0.1f}));
    // A single state without a clip is enough here, because the test only checks that the Animator
    // finds this controller by its name.
    auto pop = std::make_shared<AnimatorController>();
    pop->AddState("Idle");
    Assets<const AnimatorController>::Add("TestPop", pop);
}

}  // namespace

TEST(EngineReaders, AStagePieceSetsEveryEngineComponentFromItsDataFile) {
    AddTestAssets();
    World w;
    // Capturing starts after the assets are registered, so the empty log expected below speaks for
    // building the piece alone.
    LogCapture warn;
    Object* piece = Build(w, kPiece);
    ASSERT_TRUE(piece);
    // The message after << is evaluated only when the check fails, so lines[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(warn.lines.empty()) << warn.lines[0];

    Object* road = piece->Find("Road");
    auto* roadMesh = road->GetComponent<MeshRenderer>();
    EXPECT_EQ(roadMesh->mesh, Assets<Mesh>::Find("Plane"));  // a built-in, shared
    EXPECT_EQ(roadMesh->sharedMaterial, Assets<Material>::Find("TestRoad"));
    EXPECT_FALSE(roadMesh->receiveShadows);
    auto* floor = road->GetComponent<BoxCollider>();
    EXPECT_EQ(floor->Size(), Vec3(10, 0.2f, 10));
    EXPECT_EQ(floor->Center(), Vec3(0, -0.1f, 0));
    // The collider names its material, so 0.02 is the friction registered as TestIce and not a
    // number from the piece itself.
    EXPECT_FLOAT_EQ(floor->Material().friction, 0.02f);

    Object* sweeper = piece->Find("Sweeper");
    const MaterialPtr& own = sweeper->GetComponent<MeshRenderer>()->sharedMaterial;
    ASSERT_TRUE(own);
    EXPECT_NE(own, Assets<Material>::Find("TestRoad"));  // its own, starting from the named one
    // The name comes along from the base material, which was made as "road"; "TestRoad" is only
    // the key it is registered under.
    EXPECT_EQ(own->name, "road");
    // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(own->color.a, 128 / 255.f, 1e-6f);
    EXPECT_TRUE(own->unlit);
    auto* body = sweeper->GetComponent<Rigidbody>();
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    EXPECT_FLOAT_EQ(body->Mass(), 3);
    // The list of names becomes one set of bits, with "Rotation" standing for the whole rotation
    // mask.
    EXPECT_EQ(body->Constraints(), uint32_t(FreezePositionY | FreezeRotation));
    EXPECT_EQ(body->GetCollisionDetection(), CollisionDetection::ContinuousSpeculative);
    auto* hull = sweeper->GetComponent<MeshCollider>();
    EXPECT_EQ(hull->SharedMesh(), Assets<Mesh>::Find("TestScoop"));
    EXPECT_FALSE(hull->Convex());  // the triangles, for a kinematic body
    EXPECT_FLOAT_EQ(hull->Material().friction, 0.1f);
    EXPECT_EQ(hull->Material().bounceCombine, PhysicCombine::Maximum);
    auto* follower = sweeper->GetComponent<SplineFollower>();
    ASSERT_TRUE(follower->spline);
    // The three points lie on a straight line from z = 0 to z = 10, so the curve through them is
    // 10 long.
    EXPECT_NEAR(follower->spline->Length(), 10, 1e-3);
    // Road is a sibling of Sweeper, so a path in the data can reach objects outside the one that
    // holds the component.
    EXPECT_EQ(follower->space.Get(), road);
    EXPECT_EQ(follower->wrap, SplineFollower::Wrap::PingPong);
    EXPECT_EQ(follower->motionOffset, Vec2(1, 0.5f));

    Object* ball = piece->Find("Ball");
    EXPECT_TRUE(ball->GetComponent<MeshRenderer>()->castShadows);
    EXPECT_FLOAT_EQ(ball->GetComponent<SphereCollider>()->Radius(), 0.25f);
    EXPECT_FLOAT_EQ(ball->GetComponent<Rigidbody>()->Drag(), 0.5f);
    auto* anim = ball->GetComponent<Animator>();
    EXPECT_EQ(anim->controller, Assets<const AnimatorController>::Find("TestPop"));
    EXPECT_FLOAT_EQ(anim->speed, 1.5f);
    auto* fx = ball->GetComponent<ParticleSystem>();
    EXPECT_EQ(fx->burstCount, 7);  // over the preset's
    // A colour may be written as a hex text or as an array of numbers, and one list can mix the
    // two.
    EXPECT_EQ(fx->colors.size(), 2u);
    EXPECT_EQ(fx->look, ParticleSystem::Look::Star);
    EXPECT_FALSE(fx->playOnAwake);
    auto* sound = ball->GetComponent<AudioSource>();
    EXPECT_TRUE(sound->clip);
    EXPECT_TRUE(sound->loop);

    Object* pit = piece->Find("Pit");
    auto* capsule = pit->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(capsule->IsTrigger());
    // The axis letters X, Y and Z become 0, 1 and 2.
    EXPECT_EQ(capsule->Direction(), 2);
    EXPECT_FLOAT_EQ(capsule->Height(), 3);
    auto* cylinder = pit->GetComponent<CylinderCollider>();
    EXPECT_FLOAT_EQ(cylinder->Radius(), 0.3f);
    EXPECT_FLOAT_EQ(cylinder->Height(), 1.5f);
    EXPECT_EQ(cylinder->Center(), Vec3(0, 0.2f, 0));
    auto* cone = pit->GetComponent<ConeCollider>();
    EXPECT_TRUE(cone->IsTrigger());
    EXPECT_FLOAT_EQ(cone->Radius(), 0.6f);
    // The data gives no height for the cone, so this is the component's default.
    EXPECT_FLOAT_EQ(cone->Height(), 1.f);
    auto* label = pit->GetComponent<TextLabel3D>();
    EXPECT_EQ(label->text, "0/20");
    EXPECT_TRUE(label->billboard);
    EXPECT_EQ(label->style.align, TextAlign::Left);
    EXPECT_FLOAT_EQ(label->style.outline, 4);
    auto* lamp = pit->GetComponent<Light>();
    EXPECT_EQ(lamp->type, Light::Type::Spot);
    EXPECT_FLOAT_EQ(lamp->range, 6);

    // And the pieces work together: the ball falls onto the road, the sweeper drives along it.
    for (int i = 0; i < 120; ++i) w.Frame(1 / 60.f);
    // The road's box is 0.2 high and centred at -0.1, which puts its top at 0. A ball of radius
    // 0.25 therefore comes to rest with its centre at 0.25.
    EXPECT_NEAR(ball->Position().y, 0.25f, 0.05f);
    // The spline runs along x = 0, so the whole sideways distance comes from the first number of
    // motionOffset.
    EXPECT_NEAR(sweeper->Position().x, 1, 1e-3f);
    // 120 frames of 1/60 s are 2 s, and at speed 2 that is about 4 units along z. This is short of
    // the end at 10, so PingPong has not turned the sweeper back yet; the limit of 3 leaves some
    // slack.
    EXPECT_GT(sweeper->Position().z, 3);
}

// Every fault names the object, the component type and the key; the rest of the tree is still built.
TEST(EngineReaders, FaultsAreReportedByObjectTypeAndKey) {
    AddTestAssets();
    // The first text is one component's JSON, and the second is a part of the log line it must
    // cause, so the rest of the wording may change freely.
    struct Case {
        const char* component;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "Teapot"})", "X: MeshRenderer 'mesh': no mesh named 'Teapot'"},
        {R"({"type": "MeshRenderer", "material": 3})", "X: MeshRenderer 'material' must be"},
        {R"({"type": "MeshRenderer", "material": {"colour": "#FFFFFF"}})",
         "MeshRenderer material has no field 'colour'"},
        {R"({"type": "Rigidbody", "mass": "heavy"})", "X: Rigidbody 'mass' must be a number"},
        {R"({"type": "Rigidbody", "isKinematik": true})", "X: Rigidbody has no field 'isKinematik'"},
        {R"({"type": "Rigidbody", "constraints": ["Sideways"]})", "X: Rigidbody 'constraints' must be"},
        {R"({"type": "Rigidbody", "collisionDetection": "Fast"})", "must be one of Discrete, Continuous"},
        {R"({"type": "BoxCollider", "size": [1, 2]})",
         "X: BoxCollider 'size' must be an array of three numbers"},
        {R"({"type": "SphereCollider", "material": "Rubber"})", "no physic material named 'Rubber'"},
        {R"({"type": "CapsuleCollider", "direction": 1})",
         "X: CapsuleCollider 'direction' must be one of X, Y, Z"},
        {R"({"type": "MeshCollider", "mesh": "Teapot"})",
         "X: MeshCollider 'mesh': no mesh with vertices named 'Teapot'"},
        {R"({"type": "MeshCollider", "points": [[0, 0]]})", "X: MeshCollider 'points' must be"},
        {R"({"type": "Animator", "controller": "Nowhere/Ctrl"})",
         "X: Animator 'controller': no controller named"},
        {R"({"type": "SplineFollower", "spline": {"points": [[0, 0, 0]]}})",
         "X: SplineFollower 'spline' must be"},
        {R"({"type": "SplineFollower", "space": "Missing"})",
         "X: SplineFollower 'space' names no suitable object"},
        {R"({"type": "ParticleSystem", "colors": ["red"]})", "X: ParticleSystem 'colors' must be"},
        {R"({"type": "TextLabel3D", "align": "Middle"})",
         "X: TextLabel3D 'align' must be one of Left, Center, Right"},
        {R"({"type": "AudioSource", "clip": "no such sound"})",
         "X: AudioSource 'clip' must be the name of a registered"},
        {R"({"type": "AudioSource", "enabled": "no"})", "X: AudioSource 'enabled' must be true or false"},
        {R"({"type": "Dropdown", "options": ["Easy", 2]})",
         "X: Dropdown 'options' must be an array of strings"},
    };
    for (const Case& c : cases) {
        // Each case gets its own world and its own capture, so a message from an earlier case
        // cannot satisfy a later one.
        World w;
        LogCapture warn;
        // The component is wrapped in an object named X, the name that the expected messages begin
        // with. The child comes after the faulty component and shows that building went on.
        Object* root = Build(w, std::string(R"({"name": "X", "components": [)") + c.component +
                                    R"(], "children": [{"name": "Child"}]})");
        ASSERT_TRUE(root) << c.component;
        EXPECT_TRUE(root->Find("Child")) << c.component;
        EXPECT_EQ(root->Components().size(), 1u) << c.component;  // the component stays, with its defaults
        // A case may log nothing at all, so the first line is printed only if there is one.
        EXPECT_TRUE(warn.Has(c.expected))
            << c.component << "\n  got: " << (warn.lines.empty() ? "" : warn.lines[0]);
        // A component that kept its defaults, such as a collider whose mesh was not found, must
        // also get through a frame.
        w.Frame(1 / 60.f);
    }
    // A template copied for every ball says each fault once, not once a ball.
    std::string error;
    TemplatePtr ball =
        Template::FromJson("Ball", R"({"components": [{"type": "Rigidbody", "mass": "x"}]})", &error);
    ASSERT_TRUE(ball) << error;
    World w;
    LogCapture warn;
    // The capture began after the template was parsed, so the one expected line is written while
    // instantiating, and the second and third copies add none.
    for (int i = 0; i < 3; ++i) ball->Instantiate(w);
    EXPECT_EQ(warn.lines.size(), 1u);
}

namespace {

// A game component described once: the data file sets its reference, copies point it into the copy.
struct Watcher : ComponentOf<Watcher> {
    // References are held as Ref and listed by Path below, which is what lets a copy be pointed at
    // its own objects. A plain pointer would have no such entry and would go on naming the
    // prototype's object.
    Ref<Object> watched;
    Ref<Rigidbody> body;
    int count = 0;
    // The list is built on the first call and shared by all Watchers, since it holds pointers to
    // members and not values of one object. It is static because callers receive its address.
    const FieldList* Fields() const override {
        static const auto fields = FieldSet<Watcher>()
                                       .Value("count", &Watcher::count)
                                       .Path("watched", &Watcher::watched)
                                       .Path("body", &Watcher::body);
        return &fields;
    }
};

struct Sink : ComponentOf<Sink> {
    int moved = 0;
    // Binding in the constructor ties the name to this very instance, so every copy answers
    // "Moved" with its own counter.
    Sink() { Bind("Moved", &Sink::Moved); }
    void Moved() { ++moved; }
};

}  // namespace

// The description read from the data file is the one that remaps copies of a live prototype.
TEST(EngineReaders, CopiesOfAPrototypeFollowTheSameDescription) {
    RegisterEngineComponents();
    // Watcher needs no reader of its own, because its fields come from the list above. Sink has
    // nothing to read, so its factory ignores the JSON and just adds the component.
    ComponentRegistry::Register<Watcher>("Watcher");
    ComponentRegistry::Register(
        "Sink", [](Object& o, const nlohmann::json&, TemplateContext&) { return o.AddComponent<Sink>(); });
    World w;
    LogCapture warn;
    Object* proto = Build(w, R"({"name": "Proto", "components": [
        {"type": "Watcher", "count": 2, "watched": "Arm", "body": "Arm"},
        {"type": "Sink"},
        {"type": "ScrollRect", "content": "Arm", "onValueChanged": [{"target": "", "method": "Moved"}]}],
      "children": [{"name": "Arm", "components": [
        {"type": "RectTransform"}, {"type": "Rigidbody"},
        {"type": "SplineFollower", "space": ""},
        {"type": "Toggle", "graphic": "Arm/Check"}],
        "children": [{"name": "Check", "components": [{"type": "Image"}]}]}]})");
    ASSERT_TRUE(proto);
    EXPECT_TRUE(warn.lines.empty()) << warn.lines[0];
    proto->SetActive(false);
    // This template is taken from the live object and not from the JSON text, so the references
    // have to be carried over from objects that already exist.
    TemplatePtr t = Template::FromObject(proto);
    Object* copy = t->Instantiate(w);
    ASSERT_TRUE(copy);
    Object* arm = copy->Find("Arm");
    auto* watcher = copy->GetComponent<Watcher>();
    EXPECT_EQ(watcher->count, 2);
    // Both the prototype and the copy have an Arm, so these checks compare with the one found
    // under the copy. A reference copied unchanged would still be set, but to the prototype's Arm.
    EXPECT_EQ(watcher->watched.Get(), arm);
    // The data names only the object "Arm"; a reference to a component type picks that component
    // from the object.
    EXPECT_EQ(watcher->body.Get(), arm->GetComponent<Rigidbody>());
    EXPECT_EQ(arm->GetComponent<SplineFollower>()->space.Get(), copy);
    // The Toggle sits on Arm, yet its path is written "Arm/Check", from the top of the piece and
    // not from the object holding it.
    EXPECT_EQ(arm->GetComponent<Toggle>()->graphic.Get(), copy->Find("Arm/Check")->GetComponent<Image>());
    auto* scroll = copy->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->content.Get(), arm->GetComponent<RectTransform>());
    // The event's call goes to the copy's own method, not the prototype's.
    scroll->onValueChanged.Invoke(Vec2(0.5f, 0.25f));
    EXPECT_EQ(copy->GetComponent<Sink>()->moved, 1);
    EXPECT_EQ(proto->GetComponent<Sink>()->moved, 0);
}

// An animator names its controller by resource path; the controller's states may use clips the program
// added by name, and a boolean event argument stays a boolean.
TEST(EngineReaders, AnimatorControllerFromAResourceFileWithNamedClips) {
    RegisterEngineComponents();
    auto shared = std::make_shared<AnimClip>();
    shared->length = 1;
    // The clip has to be registered before the gate is built, because the controller file refers
    // to it by name and does not define it.
    Assets<const AnimClip>::Add("TestSharedClip", shared);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("roadscoop-readers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Anim");
    std::ofstream(dir / "Anim" / "TestGate.json") << R"({
        "clips": [{"name": "Open", "length": 1, "events": [{"time": 0.5, "method": "Flag", "arg": true}]}],
        "states": [{"name": "Idle", "clip": "TestSharedClip"}, {"name": "Open", "clip": "Open"}]})";
    // The root is shared by the whole process, so the old one is kept and put back as soon as the
    // gate is built.
    const std::string oldRoot = Resources::Root();
    Resources::SetRoot(dir.string());
    World w;
    LogCapture warn;
    Object* gate =
        Build(w, R"({"name": "Gate", "components": [{"type": "Animator", "controller": "Anim/TestGate"}]})");
    Resources::SetRoot(oldRoot);
    // Cleaning up before the first ASSERT means a failed check leaves no folder behind. It also
    // means the controller must be fully in memory by now.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(gate);
    EXPECT_TRUE(warn.lines.empty()) << warn.lines[0];
    auto ctrl = gate->GetComponent<Animator>()->controller;
    ASSERT_TRUE(ctrl);
    ASSERT_EQ(ctrl->states.size(), 2u);
    // The same pointer is expected, so the state uses the registered clip itself. The other state
    // finds its clip among those defined in the file.
    EXPECT_EQ(ctrl->states[0].clip, shared);
    ASSERT_EQ(ctrl->states[1].clip->events.size(), 1u);
    EXPECT_EQ(ctrl->states[1].clip->events[0].arg, MethodArg(true));
    EXPECT_EQ(Assets<const AnimatorController>::Find("Anim/TestGate"), ctrl);  // read once, kept by path
}
