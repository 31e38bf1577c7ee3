// A prize marker of the prize drive.
#include "endings/HappyClaim.h"

#include <nlohmann/json.hpp>

#include "endings/HappyEnding.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Contact.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"

namespace {

using F = engine::FieldSet<HappyClaim>;

// "materials": ["Prize0", ...] — shared materials by name.
auto MaterialList(std::vector<engine::MaterialPtr> HappyClaim::*m, const char* key) {
    // Serves both material lists: the member pointer picks the one to fill, and the key makes an
    // error name the right field.
    return [m, key](HappyClaim& c, const nlohmann::json& v, const engine::FieldReader& r) {
        if (!v.is_array()) return r.Bad(key, "an array of material names");
        (c.*m).clear();
        for (const nlohmann::json& n : v) {
            engine::MaterialPtr mat =
                n.is_string() ? engine::Assets<engine::Material>::Find(n.get<std::string>()) : nullptr;
            // An unknown name is reported but still takes its place as null, so the names after it
            // keep their band index; SetMaterial skips the null.
            if (!mat) r.Bad(key, "names of known materials");
            (c.*m).push_back(mat);
        }
    };
}

// The sweeper's parts carry no tag; its root does.
bool IsSweeper(engine::Object* o) {
    // Climbs from the touched part to the root. A null object, or a chain without the tag, ends in
    // false.
    for (; o; o = o->Parent())
        if (o->tag == "Sweeper") return true;
    return false;
}

}  // namespace

HappyClaim::HappyClaim() {
    Bind("LightOn", &HappyClaim::LightOn);
}

const engine::FieldList* HappyClaim::Fields() const {
    static const auto fields =
        F().Path("label", &HappyClaim::label)
            .Value("value", &HappyClaim::value)
            .Custom("materials", MaterialList(&HappyClaim::materials, "materials"))
            .Custom("onMaterials", MaterialList(&HappyClaim::onMaterials, "onMaterials"))
            .Path("meshRenderer", &HappyClaim::meshRenderer);
    return &fields;
}

int HappyClaim::Band(int v) {
    return v < 200 ? 0 : v < 300 ? 1 : v < 400 ? 2 : 3;
}

void HappyClaim::SetMaterial(const std::vector<engine::MaterialPtr>& set) {
    const size_t band = size_t(Band(value));
    engine::MeshRenderer* r = meshRenderer.Get();
    // A list too short for the band, or a null entry, leaves the tile's look as it is. With value
    // 250 the band is 1, so the second material is used.
    if (r && band < set.size() && set[band]) r->sharedMaterial = set[band];
}

void HappyClaim::Build(int v) {
    value = v;
    if (engine::TextLabel3D* l = label.Get()) l->text = std::to_string(v);
    SetMaterial(materials);
}

void HappyClaim::LightOn() {
    SetMaterial(onMaterials);
}

void HappyClaim::OnTriggerEnter(const engine::Contact& c) {
    if (!IsSweeper(c.other.Get())) return;
    if (HappyEnding* e = happyEnding.Get()) e->lastClaim = this;
}

void HappyClaim::OnTriggerExit(const engine::Contact& c) {
    if (!IsSweeper(c.other.Get())) return;
    HappyEnding* e = happyEnding.Get();
    if (!e) return;
    // The sweeper can enter the next marker before it leaves this one. Comparing values, which are
    // distinct in claimDiamonds, keeps this late exit from wiping the newer claim.
    if (const HappyClaim* last = e->lastClaim.Get(); last && last->value == value) e->lastClaim = {};
}
