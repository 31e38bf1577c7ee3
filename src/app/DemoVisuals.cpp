// The demo's looks: rounded shapes sized from each object's collider, bright flat materials, a warm
// sun with soft ambient light and sky-coloured fog, blob shadows under the balls, a counter over the
// pit that pops with sparkles as balls fall in, a camera riding behind the pusher, and a small UI.
#include <algorithm>
#include <string>

#include "app/Demo.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace app {

using namespace engine;

namespace {

const Color kSky = Color::Bytes(125, 206, 255);
// The ball loop in AddDemoVisuals picks an entry with `% 6`, so this array's size and that divisor
// must change together.
const Color kBallColors[6] = {Color::Bytes(255, 82, 82),   Color::Bytes(255, 199, 0),
                              Color::Bytes(56, 152, 255),  Color::Bytes(90, 220, 110),
                              Color::Bytes(190, 100, 255), Color::Bytes(255, 140, 40)};

// Rides behind and above the pusher, looking down the road.
class DemoCamera : public ComponentOf<DemoCamera> {
  public:
    Ref<Object> target;
    Vec3 offset{0, 7.f, -7.5f};
    const char* TypeName() const override { return "DemoCamera"; }
    // Follows the target in z alone: x stays 0 and the height stays offset.y, so a pusher at z =
    // 10 puts the camera at (0, 7, 2.5). If the target no longer resolves, the camera keeps its
    // last place.
    void LateUpdate() override {
        if (Object* t = target.Get()) GetObject().SetPosition({0, offset.y, t->Position().z + offset.z});
    }
};

// Shows the pit's count over the pit as count " / " goal, with a pop and sparkles for each new ball.
class DemoCountLabel : public ComponentOf<DemoCountLabel> {
  public:
    Ref<PitCounter> counter;
    Ref<ParticleSystem> sparkles;
    const char* TypeName() const override { return "DemoCountLabel"; }
    void Update() override {
        const PitCounter* c = counter.Get();
        int n = c ? int(c->counted.size()) : 0;
        // The text is rebuilt only when the count changes. Because shown_ starts at -1, the first
        // update writes the label without a pop, while a later jump from 3 to 5 emits 16 sparkles.
        if (n != shown_) {
            if (n > shown_ && shown_ >= 0) {
                pop_ = 1;
                if (ParticleSystem* p = sparkles.Get()) p->Emit(8 * (n - shown_));
            }
            shown_ = n;
            if (auto* label = GetObject().GetComponent<TextLabel3D>())
                label->text = std::to_string(n) + " / " + std::to_string(kDemoBalls);
        }
        // pop_ loses 4 per second, so a full pop fades in a quarter of a second as the scale goes
        // from 1.25 back to 1. The clamp at 0 keeps the label from shrinking below its normal
        // size.
        pop_ = std::max(0.f, pop_ - GetTime().deltaTime * 4);
        GetObject().SetLocalScale(Vec3(1 + 0.25f * pop_));
    }

  private:
    int shown_ = -1;
    float pop_ = 0;
};

MeshRenderer* AddRenderer(Object* o, MeshPtr mesh, MaterialPtr mat) {
    return o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
}

// A rounded box the size of the object's box collider.
void Dress(World& world, const std::string& name, const MaterialPtr& mat, float round = 0.08f) {
    // The world's own lookup goes first; if it finds nothing, each root's children are searched
    // and the first match wins, so names should be unique among the dressed objects.
    Object* o = world.Find(name);
    if (!o) {
        // Children of the pit and the pusher.
        for (Object* root : world.Roots())
            if (Object* f = root->Find(name, true)) {
                o = f;
                break;
            }
    }
    // An object that is missing or has no box collider is left without a renderer, and the rest of
    // the scene is still built.
    if (!o) return;
    auto* box = o->GetComponent<BoxCollider>();
    if (!box) return;
    Vec3 s = box->Size();
    // The corner radius may not exceed half the thinnest side, or the roundings would overlap: a
    // box 0.1 thick asked for 0.08 gets 0.05.
    float r = std::min({round, s.x * 0.5f, s.y * 0.5f, s.z * 0.5f});
    AddRenderer(o, meshgen::RoundedBox(s, r, 3), mat)->receiveShadows = true;
}

// Creates a purely visual object with no collider, so scenery cannot disturb the balls. Callers
// mostly share one unit-sized mesh between many props and give each its real size through the
// scale.
Object* Prop(World& world, const char* name, const MeshPtr& mesh, const MaterialPtr& mat, Vec3 pos,
             Vec3 scale, Vec3 euler = Vec3(0)) {
    Object* o = world.CreateObject(name);
    o->SetPosition(pos);
    o->SetLocalScale(scale);
    o->SetEuler(euler);
    AddRenderer(o, mesh, mat);
    return o;
}

void AddScenery(World& world) {
    auto grass = MakeMaterial(Color::Bytes(112, 204, 110), "mtrGrass");
    auto trunk = MakeMaterial(Color::Bytes(170, 110, 70), "mtrTrunk");
    auto leaves = MakeMaterial(Color::Bytes(60, 190, 110), "mtrLeaves");
    auto leavesLight = MakeMaterial(Color::Bytes(150, 225, 90), "mtrLeavesLight");
    auto house = MakeMaterial(Color::Bytes(255, 214, 140), "mtrCity");
    auto roof = MakeMaterial(Color::Bytes(255, 110, 120), "mtrRoof");
    auto cloud = MakeMaterial(Color{1, 1, 1, 1}, "mtrCloud");
    cloud->unlit = true;

    Prop(world, "Grass", meshgen::Plane(), grass, {0, -0.55f, 60}, {40, 1, 40});  // reaches past the fog
    MeshPtr cone = meshgen::Cone(0.5f, 1, 20), ball = meshgen::Sphere(0.5f, 16, 10),
            stem = meshgen::Cylinder(0.5f, 1, 10);
    MeshPtr box = meshgen::RoundedBox(Vec3(1), 0.12f, 3), pyramid = meshgen::Pyramid();
    for (int i = 0; i < 9; ++i) {
        // Nine rows, 5.5 apart, run from z = 2 to z = 46, so the trees and houses continue a
        // little beyond the pit.
        float z = 2.f + float(i) * 5.5f;
        for (float side : {-1.f, 1.f}) {
            // The remainder staggers the trees at 4.2, 5.0 or 5.8 from the centre line without
            // using random numbers. For i = 1 the left side gets 7 % 3 = 1, so x = -5.0, and the
            // right side gets 9 % 3 = 0, so x = 4.2.
            float x = side * (4.2f + float((i * 7 + int(side + 1)) % 3) * 0.8f);
            Prop(world, "Trunk", stem, trunk, {x, 0.1f, z}, {0.25f, 1.3f, 0.25f});
            if ((i + int(side + 1)) % 2)
                Prop(world, "Tree", cone, leaves, {x, 1.5f, z}, {1.4f, 2.f, 1.4f});
            else
                Prop(world, "Tree", ball, leavesLight, {x, 1.35f, z}, {1.5f, 1.5f, 1.5f});
            // House heights cycle through 1.6, 2.2 and 2.8. Centring at hh / 2 - 0.5 keeps each
            // base at y = -0.5, just above the grass at -0.55, whatever the height; the roof below
            // is placed from the house top at hh - 0.5.
            float hx = side * 9.f, hz = z + 2.5f, hh = 1.6f + float(i % 3) * 0.6f;
            Prop(world, "House", box, house, {hx, hh / 2 - 0.5f, hz}, {2.4f, hh, 2.4f});
            Prop(world, "Roof", pyramid, roof, {hx, hh - 0.5f + 0.5f, hz}, {2.7f, 1.f, 2.7f});
        }
    }
    for (int i = 0; i < 5; ++i) {
        // Five clouds spread over x = -14 to 14, alternating between heights 12 and 15. Each is
        // three overlapping balls, the middle one larger and slightly raised.
        float x = -14.f + float(i) * 7.f, y = 12.f + float(i % 2) * 3.f, z = 70.f + float(i % 3) * 8.f;
        for (int k = 0; k < 3; ++k)
            Prop(world, "Cloud", ball, cloud, {x + float(k) * 1.6f, y + (k == 1 ? 0.6f : 0.f), z},
                 Vec3(k == 1 ? 3.f : 2.2f));
    }
}

void AddUi(World& world) {
    world.Sys<UiSystem>();  // lays the UI out again whenever the render size changes
    Object* root = CreateUiObject(world, "DemoCanvas", nullptr);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {720, 1280};
    // Sizes the canvas right away from the current display size, before its children are added.
    canvas->Refresh(Display::Width(), Display::Height());

    // Greetings in three scripts near the top, one label each.
    const char* greetings[3] = {"Hello", "مرحبا", "こんにちは"};
    for (int i = 0; i < 3; ++i) {
        Object* o = CreateUiObject(world, std::string("lblHello") + std::to_string(i), root);
        // Anchored to the middle of the top edge, the labels sit at x = -230, 0 and 230; at 220
        // wide this leaves a gap of 10 between neighbours.
        o->GetComponent<RectTransform>()->SetFixed({0.5f, 1}, {float(i - 1) * 230.f, -80}, {220, 70});
        auto* label = o->AddComponent<Label>();
        label->text = greetings[i];
        label->font = kFontOther;
        label->fontSize = 44;
        label->outline = 4;
        label->outlineColor = Color::Bytes(40, 60, 120);
        label->wrap = false;
    }

    // A button near the bottom.
    Object* btn = CreateUiObject(world, "btnPlay", root);
    btn->GetComponent<RectTransform>()->SetFixed({0.5f, 0}, {0, 150}, {340, 120});
    auto* img = btn->AddComponent<Image>();
    img->SetSprite("button_green");
    img->type = Image::Type::Sliced;
    btn->AddComponent<Button>();
    Object* text = CreateUiObject(world, "lblPlay", btn);
    text->GetComponent<RectTransform>()->SetStretch(0, 8, 0, 0);
    auto* play = text->AddComponent<Label>();
    play->text = "PLAY";
    play->fontSize = 54;
    play->outline = 3;
    play->outlineColor = Color::Bytes(30, 110, 40);
}

}  // namespace

// The demo's physical objects must already exist, since they are looked up by name here and a name
// that is not found is skipped.
void AddDemoVisuals(World& world) {
    // Comes before AddUi, which reads the display size for the canvas.
    Display::SetRenderWidth(600);

    RenderSettings& rs = RenderSettings::Of(world);
    rs.ambientLight = Color::Bytes(150, 160, 190);
    rs.fog = true;
    // The same colour as the camera's background, so distant scenery fades into the sky instead of
    // ending at a visible edge.
    rs.fogColor = kSky;
    rs.fogStartDistance = 28;
    rs.fogEndDistance = 75;
    rs.shadowStrength = 0.38f;

    Object* camObj = world.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = kSky;
    cam->farClipPlane = 200;
    camObj->SetEuler({27, 0, 0});
    auto* follow = camObj->AddComponent<DemoCamera>();
    follow->target = world.Find("Pusher");
    // Called by hand once so the camera is already in place before the first frame; it needs the
    // target set on the line above.
    follow->LateUpdate();

    Object* sun = world.CreateObject("Sun");
    sun->SetEuler({55, -35, 0});
    auto* light = sun->AddComponent<Light>();
    light->color = Color::Bytes(255, 246, 232);
    light->intensity = 0.95f;

    auto road = MakeMaterial(Color::Bytes(72, 84, 120), "mtrRoad");
    auto wall = MakeMaterial(Color::Bytes(255, 125, 170), "mtrShoulder");
    auto pit = MakeMaterial(Color::Bytes(255, 196, 60), "mtrPit");
    auto pitFloor = MakeMaterial(Color::Bytes(90, 70, 160), "mtrPitFloor");
    auto pusher = MakeMaterial(Color::Bytes(255, 120, 40), "mtrNormal");
    Dress(world, "Road", road, 0.05f);
    Dress(world, "RoadWallLeft", wall);
    Dress(world, "RoadWallRight", wall);
    Dress(world, "PitFloor", pitFloor);
    for (const char* n : {"PitWallNear", "PitWallFar", "PitWallLeft", "PitWallRight"}) Dress(world, n, pit);
    for (const char* n : {"PusherBack", "PusherLeft", "PusherRight"}) Dress(world, n, pusher, 0.1f);

    // Balls: one shared mesh, a colour of their own each (drawn together, one call per shape).
    MeshPtr sphere = meshgen::Sphere(0.25f);
    auto ballMat = MakeMaterial({1, 1, 1, 1}, "mtrBall");
    for (int i = 0; i < kDemoBalls; ++i) {
        Object* b = world.Find("Ball" + std::to_string(i));
        if (!b) continue;
        auto* r = AddRenderer(b, sphere, ballMat);
        // The unsigned product wraps at 32 bits, and its shifted value mixes the colours without a
        // random generator, so each run looks the same. Balls 0, 1 and 3 get entry 0 and ball 2
        // gets entry 5.
        r->material()->color = kBallColors[(uint32_t(i) * 2654435761u >> 9) % 6];
        r->castShadows = true;
        r->receiveShadows = false;
    }

    // The gate over the pit: two posts, a bar and the counter above it.
    if (Object* pitObj = world.Find("Pit")) {
        // z = 42 is used only when the far wall is not found; otherwise the whole gate, the
        // sparkles and the label line up with that wall.
        Vec3 at{0, 0, 42};
        if (Object* far = pitObj->Find("PitWallFar")) at.z = far->Position().z;
        MeshPtr post = meshgen::Cylinder(0.5f, 1, 16);
        auto gate = MakeMaterial(Color{1, 1, 1, 1}, "mtrGate");
        Prop(world, "GatePostLeft", post, gate, {-2.6f, 1.6f, at.z}, {0.35f, 3.2f, 0.35f});
        Prop(world, "GatePostRight", post, gate, {2.6f, 1.6f, at.z}, {0.35f, 3.2f, 0.35f});
        // The bar spans x = -2.8 to 2.8, just covering the posts at 2.6 on both sides, and its
        // lower edge at 2.95 hides their tops at 3.2.
        Prop(world, "GateBar", meshgen::RoundedBox({5.6f, 0.9f, 0.4f}, 0.2f, 3), pit, {0, 3.4f, at.z},
             Vec3(1));

        Object* fx = world.CreateObject("PitSparkles");
        fx->SetPosition({0, -0.5f, at.z - 2});
        auto* sparkles = fx->AddComponent<ParticleSystem>();
        sparkles->ApplyPreset(ParticleSystem::Preset::Burst);
        sparkles->colors = {Color::Bytes(255, 240, 120), Color{1, 1, 1, 1}, Color::Bytes(255, 170, 210)};
        // Set after the preset so that these values stand: the system emits nothing by itself, and
        // sparkles come from DemoCountLabel's Emit calls.
        sparkles->burstCount = 0;
        sparkles->playOnAwake = false;

        Object* labelObj = world.CreateObject("PitCount");
        // The bar's near face is 0.2 in front of its centre, so an offset of 0.25 keeps the text
        // 0.05 clear of it on the camera's side.
        labelObj->SetPosition({0, 3.45f, at.z - 0.25f});
        auto* label = labelObj->AddComponent<TextLabel3D>();
        label->size = 0.85f;
        label->color = Color{1, 1, 1, 1};
        label->style.outline = 8;
        label->style.outlineColor = Color::Bytes(150, 80, 10);
        label->text = "0 / " + std::to_string(kDemoBalls);
        auto* count = labelObj->AddComponent<DemoCountLabel>();
        // The counter is looked up once, here, so it has to be in the world by now; without it the
        // label would stay at zero.
        count->counter = world.FindComponent<PitCounter>();
        count->sparkles = sparkles;
    }

    AddScenery(world);
    AddUi(world);
}

}  // namespace app
