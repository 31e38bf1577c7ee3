// The fields of the animator, for data files and template copies.
#include "engine/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"

namespace engine {

namespace {

using ControllerAssets = Assets<const AnimatorController>;

// A controller added by the game under this name, else the data file at this resource path (read
// once and kept under its path).
std::shared_ptr<const AnimatorController> FindController(const std::string& name, const FieldReader& r) {
    if (auto c = ControllerAssets::Find(name)) return c;
    std::string error = "missing or refused";
    if (auto text = Resources::LoadText(name, {".json"})) {
        if (auto c = AnimatorController::FromJson(*text, &error)) {
            ControllerAssets::Add(name, c);
            return c;
        }
    }
    r.ctx.Error(r.obj.name + ": Animator 'controller': no controller named '" + name + "' (" + error + ")");
    return nullptr;
}

}  // namespace

const FieldList* Animator::Fields() const {
    static const auto fields = FieldSet<Animator>()
                                   .Custom("controller",
                                           [](Animator& a, const nlohmann::json& v, const FieldReader& r) {
                                               if (!v.is_string())
                                                   return r.Bad("controller", "a controller's name or path");
                                               if (auto c = FindController(v.get<std::string>(), r))
                                                   a.controller = c;
                                           })
                                   .Value("speed", &Animator::speed)
                                   .Value("keepStateOnDisable", &Animator::keepStateOnDisable)
                                   .Value("unscaledTime", &Animator::unscaledTime);
    return &fields;
}

void RegisterAnimComponents() {
    ComponentRegistry::Register<Animator>("Animator");
}

}  // namespace engine
