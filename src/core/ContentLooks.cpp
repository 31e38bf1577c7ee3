/*
 * Turns JSON descriptions of looks into engine colours and materials, and puts off making textures
 * while pictures go unseen. Entries of the wrong JSON type are skipped, so one bad field leaves
 * the rest of its material intact.
 */
#include "core/ContentLooks.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureGen.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Sprite.h"

namespace content {

using nlohmann::json;

engine::TexturePtr TextureWhenDrawn(int w, int h, std::function<engine::TexturePtr()> make) {
    if (!engine::SpriteAtlas::PicturesUnseen()) return make();
    // `make` can run after this call has returned, so it must not hold references to the caller's
    // locals.
    return engine::texgen::WhenDrawn(w, h, std::move(make));
}

engine::Color ColorOr(const json& node, const char* key, engine::Color fallback) {
    engine::Color c = fallback;
    if (auto it = node.find(key); it != node.end()) engine::ParseColor(*it, c);
    return c;
}

void AddMaterials(const json& materials) {
    if (!materials.is_object()) return;
    for (const auto& [name, m] : materials.items()) {
        if (!m.is_object()) continue;
        auto mat = std::make_shared<engine::Material>(ColorOr(m, "color", engine::Color(1, 1, 1, 1)), name);
        // The lookup happens here, once, so a named texture has to be registered before the
        // materials are added.
        if (auto t = m.find("texture"); t != m.end() && t->is_string())
            mat->mainTexture = engine::Assets<engine::Texture>::Find(t->get<std::string>());
        if (auto s = m.find("textureScale");
            s != m.end() && s->is_array() && s->size() == 2 && (*s)[0].is_number() && (*s)[1].is_number())
            mat->textureScale = {(*s)[0].get<float>(), (*s)[1].get<float>()};
        if (auto u = m.find("unlit"); u != m.end() && u->is_boolean()) mat->unlit = u->get<bool>();
        if (auto e = m.find("emission"); e != m.end() && e->is_number()) {
            const float k = e->get<float>();
            // Emission is a multiple of the material's own colour: 0.5 on (0.8, 0.4, 0) gives
            // (0.4, 0.2, 0).
            mat->emission = engine::Color(mat->color.r * k, mat->color.g * k, mat->color.b * k, 0);
        }
        engine::Assets<engine::Material>::Add(name, mat);
    }
}

}  // namespace content
