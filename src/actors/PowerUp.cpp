/*
 * Runs a power-up pad from its first sight to its pickup. Awake fills the references and icons
 * that the data left empty, then Update waits until the pad is visible, switches itself off and
 * calls Choose, which settles the type and puts the matching mesh on the icon renderer. The
 * sweeper's touch plays the burst and sound, hides the pad's parts at once and the whole object
 * half a second later. The type's number doubles as the index into the icon list, so the enum and
 * the list must keep the same order.
 */
#include "actors/PowerUp.h"

#include <glm/gtc/matrix_transform.hpp>

#include "actors/Pickups.h"
#include "core/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "services/Services.h"

using engine::Mat4;
using engine::MeshPtr;
using engine::Vec3;
namespace mg = engine::meshgen;

namespace {

// A missing manager, table or key, or a value that is not a bool, reads as locked.
bool Unlocked(const GameManager* gm, const char* key) {
    if (!gm || !gm->unlocked) return false;
    const nrbf::Value* v = gm->unlocked->Find(std::string(key));
    const bool* b = v ? v->As<bool>() : nullptr;
    return b && *b;
}

// Merges the placed parts into one mesh, so a single renderer can show the icon. The bounds are
// worked out once, after the last part is in.
MeshPtr Icon(const char* name, std::initializer_list<std::pair<MeshPtr, Mat4>> parts) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = name;
    for (const auto& [p, at] : parts) m->Append(*p, at);
    m->RecalculateBounds();
    return m;
}

// The matrices apply right to left: scale first, then the roll about z, then the move. A part is
// thus scaled along its own axes and rolled about its own origin before it is placed.
Mat4 At(Vec3 p, Vec3 s = Vec3(1), float rollDeg = 0) {
    return glm::translate(Mat4(1), p) * glm::mat4_cast(engine::EulerToQuat({0, 0, rollDeg})) *
           glm::scale(Mat4(1), s);
}

// Upright icons about 1 across, facing the sweeper (-z).
std::vector<MeshPtr> MakeIcons() {
    MeshPtr star = mg::Star(1.f, 0.25f), box = mg::RoundedBox(Vec3(1), 0.2f), cone = mg::Pyramid(1.f, 1.f);
    MeshPtr ring = mg::Torus(0.35f, 0.13f), stub = mg::RoundedBox(Vec3(1), 0.1f);
    // A quarter turn about x carries the y axis onto z. It stands to the right of At, so it comes
    // first, and At's scale then stretches the already turned shape.
    const Mat4 faceUp = glm::rotate(Mat4(1), glm::radians(90.f), Vec3(1, 0, 0));
    // The order follows Type 0 to 4, as Choose picks by that number.
    return {
        Icon("PowerUp.Blade2X",
             {{star, At({-0.3f, 0, 0}, Vec3(0.65f))}, {star, At({0.3f, 0, 0}, Vec3(0.65f))}}),
        Icon("PowerUp.Blade", {{star, At(Vec3(0))},
                               {mg::Cylinder(0.5f, 2.f, 16), At(Vec3(0), {0.25f, 0.12f, 0.25f}) * faceUp}}),
        Icon("PowerUp.Scale2X",
             {{cone, At({0, 0.3f, 0}, {0.8f, 0.5f, 0.25f})}, {box, At({0, -0.2f, 0}, {0.4f, 0.5f, 0.25f})}}),
        Icon("PowerUp.Arm", {{box, At({0, 0, 0}, {0.3f, 0.6f, 0.25f})},
                             {box, At({-0.35f, 0.1f, 0}, {0.5f, 0.14f, 0.2f}, 30)},
                             {box, At({0.35f, 0.1f, 0}, {0.5f, 0.14f, 0.2f}, -30)}}),
        Icon("PowerUp.Magnet", {{ring, At({0, 0.1f, 0}, Vec3(1.3f)) * faceUp},
                                {stub, At({-0.46f, -0.3f, 0}, {0.2f, 0.3f, 0.22f})},
                                {stub, At({0.46f, -0.3f, 0}, {0.2f, 0.3f, 0.22f})}})};
}

}  // namespace

const std::vector<MeshPtr>& PowerUp::Icons() {
    // Built and registered on the first call only; later calls share the same meshes.
    static const std::vector<MeshPtr> icons = [] {
        std::vector<MeshPtr> v = MakeIcons();
        for (const auto& m : v) engine::Assets<engine::Mesh>::Add(m->name, m);
        return v;
    }();
    return icons;
}

PowerUp::PowerUp() {
    // Invoke in OnTriggerEnter finds Hide by this name, so the two strings must match.
    Bind("Hide", &PowerUp::Hide);
}

// Passes the references that Awake may have filled through the clone map, so that a copied pad can
// work on its own parts.
void PowerUp::RemapRefs(const engine::CloneMap& map) {
    blast = map.Map(blast);
    collider = map.Map(collider);
    audioSource = map.Map(audioSource);
}

void PowerUp::Awake() {
    engine::Object& o = GetObject();
    if (powerup.empty()) powerup = Icons();
    if (!collider) collider = o.GetComponent<engine::Collider>();
    if (!audioSource) audioSource = pickups::Sound(o, "pop");
    if (!blast) blast = pickups::Blast(o);
    // Update reads whether the pad has been seen.
    if (engine::Object* pad = goObject.Get()) engine::WatchVisibilityBelow(*pad);
}

// From level 50 the flags no longer matter. Below it, Random and StartScale fall to the default
// and are refused.
bool PowerUp::Allowed(Type t, int level, bool blade, bool scale, bool arm, bool magnet) {
    if (level >= 50) return true;
    switch (t) {
        case Type::Blade2X:
            return true;
        case Type::Blade:
            return blade;
        case Type::Scale2X:
            return scale;
        case Type::Arm:
            return arm;
        case Type::Magnet:
            return magnet;
        default:
            return false;
    }
}

void PowerUp::Update() {
    // The pad's look is drawn once it is first seen (the unlocks may change while the level waits).
    const engine::Object* pad = goObject.Get();
    // With no pad or no renderer there is nothing to wait for, and the icon is chosen on the first
    // update.
    const auto* r = pad ? pad->GetComponentInChildren<engine::MeshRenderer>() : nullptr;
    if (r && !r->IsVisible()) return;
    // Makes the choice happen once: no further Update runs to draw again.
    SetEnabled(false);
    Choose();
}

void PowerUp::Choose() {
    const GameManager* gm = GameManager::Instance;
    // The drawn type is written back to the field, so a second call keeps it. Without a game
    // manager the level counts as 1 and nothing is unlocked, which leaves only Blade2X.
    if (type == Type::Random) {
        const int level = gm ? gm->level : 1;
        const bool blade = Unlocked(gm, "Blade"), scale = Unlocked(gm, "Scale"), arm = Unlocked(gm, "Arm"),
                   magnet = Unlocked(gm, "Magnet");
        // Blade2X is always allowed, so the draw ends.
        do type = Type(GetWorld().GetRandom().Range(0, 4));
        while (!Allowed(type, level, blade, scale, arm, magnet));
    }
    const int t = int(type);
    // StartScale is 5, past the end of the five default icons, so such a pad keeps the mesh it
    // already has.
    if (t < 0 || size_t(t) >= powerup.size()) return;
    for (auto* r : GetObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        if (r->GetObject().name == "Icon") {
            r->mesh = powerup[size_t(t)];
            break;
        }
}

void PowerUp::OnTriggerEnter(const engine::Contact& c) {
    if (!pickups::IsSweeper(c)) return;
    engine::Collider* own = collider.Get();
    // The collider's enabled state marks a pad as taken. The first touch disables it below, so
    // another part of the sweeper entering afterwards does not replay the burst or report twice.
    if (own && !own->Enabled()) return;
    if (engine::ParticleSystem* b = blast.Get()) b->Play();
    if (engine::AudioSource* a = audioSource.Get()) a->Play();
    if (engine::Object* g = goObject.Get()) g->SetActive(false);
    if (engine::Object* p = particle.Get()) p->SetActive(false);
    if (own) own->SetEnabled(false);
    // The burst and the sound may sit on this object or under it, so it stays active half a second
    // for them to play.
    Invoke("Hide", 0.5);
    const int level = GameManager::Instance ? GameManager::Instance->level : 0;
    Services::Report("analytics",
                     [&] { Services::Analytics().Event("spinner_activated", level, std::nullopt); });
}

void PowerUp::Hide() {
    GetObject().SetActive(false);
    SetEnabled(false);
}

const engine::FieldList* PowerUp::Fields() const {
    // Built once and shared by all pads. The collider, sound and icon list are not described here;
    // Awake supplies them when they are unset.
    static const auto fields = engine::FieldSet<PowerUp>()
                                   .Enum("powerUpType", &PowerUp::type,
                                         {{"Random", PowerUp::Type::Random},
                                          {"Blade2X", PowerUp::Type::Blade2X},
                                          {"Blade", PowerUp::Type::Blade},
                                          {"Scale2X", PowerUp::Type::Scale2X},
                                          {"Arm", PowerUp::Type::Arm},
                                          {"Magnet", PowerUp::Type::Magnet},
                                          {"StartScale", PowerUp::Type::StartScale}})
                                   .Path("particle", &PowerUp::particle)
                                   .Path("goObject", &PowerUp::goObject)
                                   .Path("blast", &PowerUp::blast);
    return &fields;
}
