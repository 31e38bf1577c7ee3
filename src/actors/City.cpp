#include "actors/City.h"

#include "engine/scene/Fields.h"

const engine::FieldList* City::Fields() const {
    static const auto fields =
        engine::FieldSet<City>()
            .Value("speed", &City::speed)
            .Custom("mshModel", [](City& c, const nlohmann::json& v, const engine::FieldReader& r) {
                if (!v.is_array()) return r.Bad("mshModel", "an array of mesh names");
                c.mshModel.clear();
                for (const auto& m : v)
                    if (m.is_string()) c.mshModel.push_back(m.get<std::string>());
            });
    return &fields;
}
