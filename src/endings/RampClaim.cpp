/*
 * Turns a diamond value into a labelled, coloured runway marker and reports the sweeper's passage
 * to the owning ending. Build stores the value and uses Band to choose the tile's material from
 * the four loaded by ReadMaterials. OnTriggerEnter traces the touching collider to its body and,
 * if that is the sweeper, records this marker as lastClaim. Leaving a marker is not tracked, so
 * the latest one entered stays the claim. The maker must set rampEnding first; without it a touch
 * has no effect.
 */
#include "endings/RampClaim.h"

#include <nlohmann/json.hpp>
#include <string>

#include "endings/RampEnding.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Contact.h"
#include "engine/scene/Fields.h"

namespace {

// "materials": ["Claim0", "Claim1", "Claim2", "Claim3"] — named materials, one per band.
void ReadMaterials(RampClaim& c, const nlohmann::json& v, const engine::FieldReader& r) {
    // Exactly four names are needed, one for each result of Band, so Build can index the array
    // without a range check.
    if (!v.is_array() || v.size() != c.materials.size()) return r.Bad("materials", "four material names");
    for (size_t i = 0; i < c.materials.size(); ++i) {
        if (!v[i].is_string()) return r.Bad("materials", "four material names");
        c.materials[i] = engine::Assets<engine::Material>::Find(v[i].get<std::string>());
        // An unknown name is reported and leaves a null slot; Build then keeps the tile's present
        // material for that band.
        if (!c.materials[i]) r.Bad("materials", "names of known materials");
    }
}

// The object whose body a collider moves with: the body's object, else the collider's own.
const engine::Object* BodyObject(const engine::Contact& c) {
    // A touching collider may sit on a child object without the tag, so the tag is looked up on
    // the object that owns the rigid body.
    if (const engine::Collider* col = c.otherCollider.Get())
        if (const engine::Rigidbody* rb = col->AttachedRigidbody()) return &rb->GetObject();
    return c.other.Get();
}

}  // namespace

RampClaim::RampClaim() {
    Bind("Build", &RampClaim::Build);
}

const engine::FieldList* RampClaim::Fields() const {
    static const auto fields = engine::FieldSet<RampClaim>()
                                   .Path("label", &RampClaim::label)
                                   .Value("value", &RampClaim::value)
                                   .Custom("materials", ReadMaterials)
                                   .Path("meshRenderer", &RampClaim::meshRenderer);
    return &fields;
}

// The lower limits belong to the higher band: 199 gives 0, 200 gives 1 and 400 gives 3. Negative
// values also give 0.
int RampClaim::Band(int diamonds) {
    if (diamonds < 200) return 0;
    if (diamonds < 300) return 1;
    if (diamonds < 400) return 2;
    return 3;
}

void RampClaim::Build(int diamonds) {
    value = diamonds;
    if (engine::TextLabel3D* l = label.Get()) l->text = std::to_string(diamonds);
    if (engine::MeshRenderer* r = meshRenderer.Get())
        if (const engine::MaterialPtr& m = materials[size_t(Band(diamonds))]) r->sharedMaterial = m;
}

void RampClaim::OnTriggerEnter(const engine::Contact& c) {
    const engine::Object* body = BodyObject(c);
    if (!body || body->tag != "Sweeper") return;
    if (RampEnding* e = rampEnding.Get()) e->lastClaim = this;
}
