// The fields a level template sets on its Level.
#include <nlohmann/json.hpp>

#include "actors/Door.h"
#include "endings/HappyEnding.h"
#include "endings/RampEnding.h"
#include "engine/path/Spline.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "level/Level.h"

namespace {

using engine::FieldReader;
using engine::FieldSet;
using nlohmann::json;

// "mtrRoad": "Road" — a shared material by name.
auto NamedMaterial(engine::MaterialPtr Level::*m, const char* key) {
    // The reader keeps the key as a bare pointer and lives as long as the static field list, so
    // the key must be a string literal or something else that lasts as long.
    return [m, key](Level& l, const json& v, const FieldReader& r) {
        if (!v.is_string()) return r.Bad(key, "the name of a material");
        l.*m = engine::Assets<engine::Material>::Find(v.get<std::string>());
        // An unknown name leaves the member null and reports an error. SetColors tests each of the
        // materials it colours, so that part simply stays uncoloured.
        if (!(l.*m))
            r.ctx.Error(r.obj.name + ": Level '" + key + "': no material named '" + v.get<std::string>() +
                        "'");
    };
}

// A list of paths into the template, each resolved to a component U (or the object) once the tree exists.
template <class U, class Container>
auto PathList(Container Level::*m, const char* key) {
    // Works in two steps: the list gets its length now, and each entry is filled in later, when
    // its path is resolved. Until then the entries of a resized vector are not usable.
    return [m, key](Level& l, const json& v, const FieldReader& r) {
        if (!v.is_array()) return r.Bad(key, "an array of paths");
        auto& list = l.*m;
        // Only containers with resize grow to the length of the JSON array. trnBalls is a
        // std::array and keeps its three entries: two paths fill 0 and 1 and leave 2 untouched,
        // while a fourth path is ignored by the loop bound below.
        if constexpr (requires { list.resize(0); }) list.resize(v.size());
        engine::Ref<Level> self(&l);
        for (size_t i = 0; i < v.size() && i < list.size(); ++i) {
            if (!v[i].is_string()) return r.Bad(key, "an array of paths");
            // The callback remembers the member pointer and the index, not the address of the
            // element, and reaches the level through the handle, so it does not depend on where
            // the list's storage was when the path was read.
            FieldSet<Level>::DeferPath<U>(r, key, v[i].get<std::string>(), self,
                                          [m, i](Level& s, U* target) { (s.*m)[i] = target; });
        }
    };
}

// Replaces the whole list. A bad entry is reported but still stored as null, because the position
// is the colour-world index used by SetColors: if the second name is unknown, the third texture
// must remain at index 2.
void ReadTextures(Level& l, const json& v, const FieldReader& r) {
    if (!v.is_array()) return r.Bad("txtOcean", "an array of texture names");
    l.txtOcean.clear();
    for (const json& t : v) {
        engine::TexturePtr tex =
            t.is_string() ? engine::Assets<engine::Texture>::Find(t.get<std::string>()) : nullptr;
        if (!tex) r.ctx.Error(r.obj.name + ": Level 'txtOcean': no texture named " + t.dump());
        l.txtOcean.push_back(tex);
    }
}

// All points are checked before the level is touched, so a single bad point leaves splineComputer
// as it was. At least two points are required, each an array of exactly three numbers; whole
// numbers are accepted and converted to float.
void ReadSpline(Level& l, const json& v, const FieldReader& r) {
    const json* pts = v.is_object() && v.contains("points") ? &v["points"] : nullptr;
    if (!pts || !pts->is_array() || pts->size() < 2)
        return r.Bad("splineComputer", "{\"points\": [[x, y, z], ...]}");
    std::vector<engine::Vec3> points;
    for (const json& p : *pts) {
        if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
            return r.Bad("splineComputer", "{\"points\": [[x, y, z], ...]}");
        points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    }
    l.splineComputer = std::make_shared<const engine::Spline>(std::move(points));
}

}  // namespace

const engine::FieldList* Level::Fields() const {
    // Built on the first call and shared by every Level. This works because the entries hold
    // member pointers, not addresses inside one instance. The strings are the template's keys and
    // may differ from the member: "levelType" sets type.
    static const auto fields =
        FieldSet<Level>()
            .Enum("levelType", &Level::type,
                  {{"Level", Type::Level},
                   {"Bonus", Type::Bonus},
                   {"Challenge", Type::Challenge},
                   {"Wide", Type::Wide},
                   {"Curly", Type::Curly}})
            .Enum("ending", &Level::ending,
                  {{"Tunel", Ending::Tunel}, {"Ramp", Ending::Ramp}, {"Happy", Ending::Happy}})
            .Custom("mtrRoad", NamedMaterial(&Level::mtrRoad, "mtrRoad"))
            .Custom("mtrShoulder", NamedMaterial(&Level::mtrShoulder, "mtrShoulder"))
            .Custom("mtrCity", NamedMaterial(&Level::mtrCity, "mtrCity"))
            .Custom("mtrShattered", NamedMaterial(&Level::mtrShattered, "mtrShattered"))
            .Custom("mtrOcean", NamedMaterial(&Level::mtrOcean, "mtrOcean"))
            .Custom("mtrNightOcean", NamedMaterial(&Level::mtrNightOcean, "mtrNightOcean"))
            .Path("rndTunnel", &Level::rndTunnel)
            .Custom("rndNextRoad", PathList<engine::MeshRenderer>(&Level::rndNextRoad, "rndNextRoad"))
            .Custom("rndNextShoulder",
                    PathList<engine::MeshRenderer>(&Level::rndNextShoulder, "rndNextShoulder"))
            .Custom("trnBalls", PathList<engine::Object>(&Level::trnBalls, "trnBalls"))
            .Custom("trnDoors", PathList<engine::Object>(&Level::trnDoors, "trnDoors"))
            .Custom("doors", PathList<Door>(&Level::doors, "doors"))
            .Path("goConfetti", &Level::goConfetti)
            .Path("rampEnding", &Level::rampEnding)
            .Custom("txtOcean", ReadTextures)
            .Path("happyEnding", &Level::happyEnding)
            .Custom("splineComputer", ReadSpline)
            .Value("xPos", &Level::xPos);
    return &fields;
}
