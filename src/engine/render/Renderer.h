#pragma once
// Base of everything drawn in the 3D scene (meshes, 3D labels, particles). Plain data: the frame's
// visibility pass decides `IsVisible` from the main camera's frustum, with or without a window, and
// tells the object's components when that changes (OnBecameVisible / OnBecameInvisible). Where nothing
// is drawn the pass tests only the renderers something hears or reads (RenderScene::SetTestEveryRenderer).
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

namespace engine {

class RenderScene;

class Renderer : public Component {
  public:
    enum class Kind { Mesh, Text, Particles };

    bool castShadows = false;    // a soft blob shadow on the ground below
    bool receiveShadows = true;  // blob shadows of others may land on it
    int sortingOrder = 0;        // among blended renderers: higher draws later

    Kind GetKind() const { return kind_; }
    // Inside the main camera's view as of the last visibility pass. A renderer the pass left out (see
    // WatchVisibility) is tested on this first read, against that pass's view, and watched from then on.
    bool IsVisible() const;
    // Asks the visibility pass to test this renderer even where nothing is drawn: for code that reads
    // IsVisible, called before the renderer's first pass (in the reader's Awake) so every answer is
    // the pass's own.
    void WatchVisibility();
    // World-space box; invalid when there is nothing to draw.
    virtual Bounds WorldBounds() const = 0;

    void Awake() override;

  protected:
    explicit Renderer(Kind kind) : kind_(kind) {}
    Renderer(const Renderer& o)
        : Component(o),
          castShadows(o.castShadows),
          receiveShadows(o.receiveShadows),
          sortingOrder(o.sortingOrder),
          kind_(o.kind_) {}

  private:
    friend class RenderScene;
    Kind kind_;
    bool visible_ = false;
    mutable bool watched_ = false;
    size_t sceneIndex_ = size_t(-1);
    RenderScene* scene_ = nullptr;
    uint64_t addedAtPass_ = 0;  // the scene's pass count when it joined
};

// WatchVisibility for every renderer on `root` and below it, inactive ones too.
void WatchVisibilityBelow(Object& root);

}  // namespace engine
