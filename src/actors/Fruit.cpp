#include "actors/Fruit.h"

#include "engine/scene/Fields.h"

#include "engine/scene/Template.h"

void Fruit::RemapRefs(const engine::CloneMap& map) {
    for (auto& r : fruits) r = map.Map(r);
}

void Fruit::SetFruit(int t) {
    type = static_cast<Type>(t);
    for (size_t i = 0; i < fruits.size(); ++i)
        if (engine::Object* o = fruits[i].Get()) o->SetActive(int(i) == t);
}

const engine::FieldList* Fruit::Fields() const {
    static const auto fields =
        engine::FieldSet<Fruit>()
            .Path("light", &Fruit::light)
            .Path("particle", &Fruit::particle)
            .Custom("fruits", [](Fruit& f, const nlohmann::json& v, const engine::FieldReader& r) {
                if (!v.is_array()) return r.Bad("fruits", "an array of paths");
                engine::Ref<Fruit> self(&f);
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
