/*
 * Handles a fruit from its placement to its collection. Awake finds the parts that data left unset
 * and hides all the models, so SetFruit must come after it to show one. The sweeper's trigger
 * contact leads to Explode, which raises the mission count, swaps the visible parts for the blast
 * and sound, and schedules Hide a second later. isExploded guards the whole sequence and also
 * stops the turning.
 */
#include "actors/Fruit.h"

#include "actors/Pickups.h"
#include "core/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Haptics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"
#include "persistence/Database.h"

Fruit::Fruit() {
    Bind("Explode", &Fruit::Explode);
    Bind("Hide", &Fruit::Hide);
    Bind("SetFruit", &Fruit::SetFruit);
}

void Fruit::RemapRefs(const engine::CloneMap& map) {
    for (auto& r : fruits) r = map.Map(r);
    blast = map.Map(blast);
    renderer = map.Map(renderer);
    audioSource = map.Map(audioSource);
}

void Fruit::Awake() {
    engine::Object& o = GetObject();
    if (!renderer) renderer = o.GetComponentInChildren<engine::MeshRenderer>(true);
    if (!audioSource) audioSource = pickups::Sound(o, "coin");
    if (!blast) blast = pickups::Blast(o);
    for (auto& f : fruits)
        if (engine::Object* m = f.Get()) m->SetActive(false);
}

void Fruit::Start() {
    isExploded = false;
    game = GameManager::Instance;
}

// An index outside the list is stored but shows no model. A model shown by an earlier call is not
// hidden again.
void Fruit::SetFruit(int t) {
    type = static_cast<Type>(t);
    if (t >= 0 && size_t(t) < fruits.size())
        if (engine::Object* m = fruits[size_t(t)].Get()) m->SetActive(true);
}

void Fruit::FixedUpdate() {
    if (isExploded) return;
    engine::Object& o = GetObject();
    o.SetLocalRotation(o.LocalRotation() * engine::EulerToQuat({0, TurnSpeed * GetTime().deltaTime, 0}));
}

void Fruit::OnTriggerEnter(const engine::Contact& c) {
    if (pickups::IsSweeper(c) && GetObject().ActiveInHierarchy()) Explode();
}

void Fruit::Explode() {
    if (isExploded) return;
    isExploded = true;
    // Looked up again in case Start has not run yet or found no manager.
    if (!game) game = GameManager::Instance;
    if (game && game->mission) {
        const nrbf::EnumValue key = Database::MissionKey(int32_t(Global::Mission::Fruit));
        const nrbf::Value* v = game->mission->Find(key);
        // A missing entry, or one that is not an int32, counts as zero, so the first fruit stores
        // 1 and a stored 2 becomes 3. The value is written back as int32 so that this lookup can
        // read it next time.
        const int32_t* n = v ? v->As<int32_t>() : nullptr;
        game->mission->Set(key, nrbf::Value(int32_t((n ? *n : 0) + 1)));
    }
    const int t = int(type);
    if (t >= 0 && size_t(t) < fruits.size())
        if (engine::Object* m = fruits[size_t(t)].Get()) m->SetActive(false);
    if (engine::Object* l = light.Get()) l->SetActive(false);
    if (engine::Object* p = particle.Get()) p->SetActive(false);
    if (engine::ParticleSystem* b = blast.Get()) b->Play();
    if (game && game->haptic) engine::Haptics::Play(engine::Haptics::Kind::MediumImpact);
    if (engine::AudioSource* a = audioSource.Get()) a->Play();
    // The object stays active for this second so that the blast and sound can play.
    Invoke("Hide", 1.0);
}

void Fruit::Hide() {
    GetObject().SetActive(false);
    SetEnabled(false);
}

const engine::FieldList* Fruit::Fields() const {
    static const auto fields =
        engine::FieldSet<Fruit>()
            .Path("light", &Fruit::light)
            .Path("particle", &Fruit::particle)
            .Path("blast", &Fruit::blast)
            .Path("model", &Fruit::model)
            .Custom("fruits", [](Fruit& f, const nlohmann::json& v, const engine::FieldReader& r) {
                // Wrong data is reported through Bad, which ends the reading of this list.
                if (!v.is_array()) return r.Bad("fruits", "an array of paths");
                engine::Ref<Fruit> self(&f);
                // The list gets its full size before any path is resolved, because each deferred
                // callback writes to its own index.
                f.fruits.assign(v.size(), {});
                for (size_t i = 0; i < v.size(); ++i) {
                    if (!v[i].is_string()) return r.Bad("fruits", "an array of paths");
                    engine::FieldSet<Fruit>::DeferPath<engine::Object>(
                        r, "fruits", v[i].get<std::string>(), self,
                        [i](Fruit& s, engine::Object* o) { s.fruits[i] = o; });
                }
            });
    return &fields;
}
