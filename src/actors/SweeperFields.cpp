// Sweeper: the data-file description of a sweeper model (assets/Sweepers/*.json).
#include <nlohmann/json.hpp>

#include "actors/Sweeper.h"
#include "engine/anim/Animator.h"
#include "engine/path/SplineFollower.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"

namespace {

using F = engine::FieldSet<Sweeper>;
using CustomFn = std::function<void(Sweeper&, const nlohmann::json&, const engine::FieldReader&)>;

// A list of references by path, each resolved once the copy's tree exists.
template <class U>
CustomFn RefList(const char* key, std::vector<engine::Ref<U>> Sweeper::*member) {
    // The returned function lives as long as the static field list and keeps key as a bare
    // pointer, so pass a string literal.
    return [key, member](Sweeper& s, const nlohmann::json& v, const engine::FieldReader& r) {
        if (!v.is_array()) return r.Bad(key, "an array of paths");
        (s.*member).assign(v.size(), {});
        for (size_t i = 0; i < v.size(); ++i) {
            // Stops at the first entry that is not a string. With three entries and a number in
            // the second, slot 0 still gets its deferred path while slots 1 and 2 stay empty.
            if (!v[i].is_string()) return r.Bad(key, "an array of paths");
            // The resolver captures only the index and the member; the sweeper to fill is handed
            // back to it as self when the path is resolved.
            F::DeferPath<U>(r, key, v[i].get<std::string>(), engine::Ref<Sweeper>(&s),
                            [i, member](Sweeper& self, U* o) { (self.*member)[i] = o; });
        }
    };
}

// Looks the name up at once, unlike the deferred object paths, so the asset must be registered
// before the fields are read. A wrong type or an unknown name is reported and gives null.
template <class T>
std::shared_ptr<T> NamedAsset(const nlohmann::json& v, const engine::FieldReader& r, const char* key) {
    if (!v.is_string()) {
        r.Bad(key, "a name");
        return nullptr;
    }
    auto found = engine::Assets<T>::Find(v.get<std::string>());
    if (!found) r.Bad(key, "a known name");
    return found;
}

}  // namespace

const engine::FieldList* Sweeper::Fields() const {
    // Built on the first call and shared by all sweepers; it holds member pointers and functions,
    // no data of a single sweeper.
    static const auto fields =
        F().Value("id", &Sweeper::id)
            .Value("thrust", &Sweeper::thrust)
            .Value("speed", &Sweeper::speed)
            .Value("curlySpeed", &Sweeper::curlySpeed)
            .Value("magneticForce", &Sweeper::magneticForce)
            .Value("magneticRadius", &Sweeper::magneticRadius)
            .Path("anim", &Sweeper::anim)
            .Path("rb", &Sweeper::rb)
            .Custom("rndSweeper", RefList("rndSweeper", &Sweeper::rndSweeper))
            .Custom("txtSkins",
                    [](Sweeper& s, const nlohmann::json& v, const engine::FieldReader& r) {
                        if (!v.is_array()) return r.Bad("txtSkins", "an array of texture names");
                        s.txtSkins.clear();
                        // A bad name still adds a null entry, so later textures keep their places:
                        // SetSkin uses the position as the skin number, and with entry 3 unknown,
                        // entry 4 still belongs to skin 4.
                        for (const auto& t : v)
                            s.txtSkins.push_back(NamedAsset<engine::Texture>(t, r, "txtSkins"));
                    })
            .Custom("mtrSkin",
                    [](Sweeper& s, const nlohmann::json& v, const engine::FieldReader& r) {
                        s.mtrSkin = NamedAsset<engine::Material>(v, r, "mtrSkin");
                    })
            .Custom("mtrNormal",
                    [](Sweeper& s, const nlohmann::json& v, const engine::FieldReader& r) {
                        // SetSkin recolours this material, and falls back to it for ids that
                        // select no texture.
                        s.mtrNormal = NamedAsset<engine::Material>(v, r, "mtrNormal");
                    })
            .Path("headlight", &Sweeper::headlight)
            .Custom("goBests", RefList("goBests", &Sweeper::goBests))
            .Path("lblSizeUp", &Sweeper::lblSizeUp)
            .Path("lyrAnimal", &Sweeper::lyrAnimal)
            .Custom("preEffects", RefList("preEffects", &Sweeper::preEffects))
            .Custom("colliders", RefList("colliders", &Sweeper::colliders))
            .Path("goCollider", &Sweeper::goCollider)
            .Path("rampEffect", &Sweeper::rampEffect)
            .Path("bcBlocker", &Sweeper::bcBlocker)
            .Path("splineFollower", &Sweeper::splineFollower);
    return &fields;
}
