#pragma once
// The boot scene's loader: prepares the main scene (templates, UI atlas, fonts, sounds) while a
// progress bar and a percentage label fill up, then lets the main scene replace the boot scene once
// the load reports 0.9.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"

namespace engine {
class Label;
}

class Loader : public engine::ComponentOf<Loader> {
  public:
    engine::Ref<engine::Object> bar;  // the fill; its horizontal scale is the progress 0-1
    engine::Ref<engine::Label> label;

    // One piece of the main scene's preparation each; run one a frame before the scene is switched.
    static inline std::vector<std::function<void()>> preparation;
    // Name of the scene to load.
    static inline std::string scene = "Main";

    const char* TypeName() const override { return "Loader"; }
    void Start() override;
    void RemapRefs(const engine::CloneMap& map) override;

    // Progress text: progress x 100 in the shortest form of a single-precision number, then "%".
    static std::string ProgressText(float progress);

  private:
    engine::Routine Load();
    void Show(float progress);
};
