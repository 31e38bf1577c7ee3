#pragma once
// What the 3D scene holds for drawing: renderers, cameras and lights, registered when they wake.
// Runs with or without a window: simulates particles (Frame) and decides visibility against the main
// camera's frustum (Visibility), calling OnBecameVisible / OnBecameInvisible on the components of a
// renderer's object when its state changes. The GL renderer only reads what is here.
#include <cstddef>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/scene/System.h"

namespace engine {

class Renderer;
class Camera;
class Light;
class ParticleSystem;

class RenderScene : public System {
  public:
    int Order() const override { return 100; }
    void Frame(float dt) override;
    void Visibility() override;
    void ComponentAdded(Component& c) override;
    void ComponentRemoved(Component& c) override;

    void Add(Renderer* r);
    void Add(Camera* c);
    void Add(Light* l);

    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Light*>& Lights() const { return lights_; }
    Camera* MainCamera() const;
    // The first enabled directional light on an active object, or null (the main light is off).
    Light* MainLight() const;
    // Renderers found visible by the last pass (of those it tested).
    size_t VisibleCount() const { return visibleCount_; }
    // On (the default) the pass tests every renderer, as drawing needs. Off for a world nothing draws:
    // it then tests only the renderers whose object has a component that hears the visibility calls,
    // and those watched (Renderer::WatchVisibility) or read; their answers are the same either way.
    void SetTestEveryRenderer(bool every) { testEvery_ = every; }
    bool TestsEveryRenderer() const { return testEvery_; }

  private:
    friend class Renderer;
    bool Test(const Renderer& r) const;
    // The last pass's view: a renderer left out of it is tested against it when first read.
    bool TestOnRead(Renderer& r);

    std::vector<Renderer*> renderers_;
    std::vector<ParticleSystem*> particles_;  // those of the renderers that are particle systems
    // Where not every renderer is tested: those that are, in the order of renderers_. Whether an
    // object hears changes only with the world's tree, so the list is kept while that stands and no
    // renderer joins, leaves or is watched.
    std::vector<Renderer*> tested_;
    bool testedStale_ = true;
    uint64_t testedVersion_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    size_t visibleCount_ = 0;
    bool testEvery_ = true;
    uint64_t passes_ = 0;
    bool hasCamera_ = false;  // of the last pass
    Frustum frustum_;
    uint32_t mask_ = 0;
};

}  // namespace engine
