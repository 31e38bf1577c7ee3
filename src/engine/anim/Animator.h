#pragma once
// Animator: plays an AnimatorController's states on its object's tree once a frame (after the tweens),
// driven by triggers and parameters from game code; clip events call methods by name.
//
//     anim->SetTrigger("Push");  anim->speed = 1.6f;  anim->SetInteger("FlyMode", 2);
//
// Deactivating or disabling an animator resets it to the default state with default parameters when
// it comes back, unless keepStateOnDisable is set.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"
#include "engine/scene/System.h"

namespace engine {

class Animator : public ComponentOf<Animator> {
  public:
    using ColorWriter = std::function<void(Object& target, const engine::Color& color)>;

    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;  // playback rate of every state
    bool keepStateOnDisable = false;
    bool unscaledTime = false;  // advance by real time (menus that play while the game is paused)
    // Colour tracks write through this; unset uses the engine-wide default writer, and with neither
    // the UI writer (the colour of the object's UI graphic).
    ColorWriter colorWriter;
    // The writer colour tracks use when an animator has none (set once by whoever owns materials/images).
    static void SetDefaultColorWriter(ColorWriter writer);
    // Writes a UI track (anchored position, alpha, fill, and colour where no colour writer is set) to
    // the object's UI components; installed by the UI module (RegisterUiComponents), which knows them.
    using UiWriter = void (*)(Object& target, AnimTrack::Property property, const Vec4& value);
    static void SetUiWriter(UiWriter writer);

    // Parameters named but not declared by the controller are created on first use.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;

    // Jumps to a state (at a share of its clip); false when there is no such state.
    bool Play(const std::string& state, float normalizedTime = 0);
    // Empty before a controller is set.
    const std::string& CurrentStateName() const;
    bool IsInState(const std::string& state) const { return CurrentStateName() == state; }
    // Clip time over clip length; counts up past 1 (whole loops done for looping clips).
    float NormalizedTime() const;
    // Re-finds the animated objects (after objects were added under this one).
    void Rebind();

    // One frame of playback by `dt` seconds (already scaled by the world's time scale).
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "Animator"; }
    const FieldList* Fields() const override;

  private:
    struct Value {
        std::string name;
        AnimParamType type;
        float value;
    };
    Value* Param(const std::string& name, AnimParamType type);
    const Value* FindParam(const std::string& name) const;
    void Reset(bool keepValues);
    void Enter(int state, float time);
    void FireEvents(const AnimClip& clip, float from, float to, bool includeFrom);
    bool CheckTransitions();
    bool Holds(const AnimTransition& t) const;
    void Sample();
    void CheckEventNames();

    std::vector<Value> params_;
    const AnimatorController* initialisedFor_ = nullptr;
    const AnimatorController* checkedFor_ = nullptr;  // event names checked against the object
    int state_ = -1;
    float time_ = 0;
    bool fresh_ = true;  // events at the state's start time are still due
    bool resetOnEnable_ = false;
    uint64_t enterCount_ = 0;  // changes on every state entry; lets event handling notice a jump
    std::vector<Ref<Object>> bindings_;
};

// Advances every active, enabled animator once a frame.
class Animators final : public System {
  public:
    int Order() const override { return -90; }
    void Frame(float dt) override;
    void Add(Animator* a);
    void Remove(Animator* a);
    size_t Count() const;

  private:
    std::vector<Ref<Animator>> animators_;
    bool dirty_ = false;
};

}  // namespace engine
