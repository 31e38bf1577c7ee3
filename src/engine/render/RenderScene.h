#pragma once
// What the 3D scene holds for drawing: renderers, cameras and lights, registered when they wake.
// Runs with or without a window: simulates particles (Frame) and decides visibility against the main
// camera's frustum (Visibility), calling OnBecameVisible / OnBecameInvisible on the components of a
// renderer's object when its state changes. The GL renderer only reads what is here.
#include <cstddef>
#include <vector>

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
    // Renderers found visible by the last pass.
    size_t VisibleCount() const { return visibleCount_; }

  private:
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    size_t visibleCount_ = 0;
};

}  // namespace engine
