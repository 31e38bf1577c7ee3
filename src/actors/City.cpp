/*
 * Gives the buildings directly under the block one shared mesh, picked at random by name from a
 * list in the level data, and then switches itself off.
 */
#include "actors/City.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

void City::Start() {
    const int i = GetWorld().GetRandom().Range(0, 6);
    // A block with fewer models keeps the buildings it has.
    if (size_t(i) >= mshModel.size()) return;
    engine::MeshPtr m = engine::Assets<engine::Mesh>::Find(mshModel[size_t(i)]);
    // An unknown mesh name also leaves the buildings as they are.
    if (!m) return;
    for (engine::Object* child : GetObject().Children())
        if (auto* r = child->GetComponent<engine::MeshRenderer>()) r->mesh = m;
    SetEnabled(false);
}

const engine::FieldList* City::Fields() const {
    static const auto fields =
        engine::FieldSet<City>()
            .Value("speed", &City::speed)
            .Custom("mshModel", [](City& c, const nlohmann::json& v, const engine::FieldReader& r) {
                if (!v.is_array()) return r.Bad("mshModel", "an array of mesh names");
                // Clearing first makes a new list replace the old one. Entries that are not
                // strings are skipped, so later names move up.
                c.mshModel.clear();
                for (const auto& m : v)
                    if (m.is_string()) c.mshModel.push_back(m.get<std::string>());
            });
    return &fields;
}
