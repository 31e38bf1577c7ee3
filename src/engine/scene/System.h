#pragma once
// Engine systems (physics, tweens, animators, particles, visibility, drawing) plug into the frame loop
// at fixed points. A system is owned by its world and found by type.
namespace engine {

class World;
class Object;
class Component;

class System {
  public:
    virtual ~System() = default;
    // Lower runs first within each phase.
    virtual int Order() const { return 0; }
    // At the start of each physics step, before any component's FixedUpdate.
    virtual void BeginFixedStep() {}
    // Inside each physics step, after every component's FixedUpdate.
    virtual void FixedStep(float /*dt*/) {}
    // Once a frame, after Update/LateUpdate and the scheduler.
    virtual void Frame(float /*dt*/) {}
    // After Frame of every system: decide what is visible (same test with or without a window).
    virtual void Visibility() {}
    // Windowed only.
    virtual void Draw() {}
    // A component was attached to an object (before its Awake).
    virtual void ComponentAdded(Component&) {}
    // A component is about to be removed (its object destroyed or the component itself).
    virtual void ComponentRemoved(Component&) {}
    // An object is about to be removed at the end of the frame (children are reported first).
    virtual void ObjectRemoved(Object&) {}
    // An object's active-in-hierarchy state changed.
    virtual void ObjectActivityChanged(Object&) {}

  protected:
    World* world = nullptr;

  private:
    friend class World;
};

}  // namespace engine
