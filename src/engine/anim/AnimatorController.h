#pragma once
// The state machine an animator runs: parameters, states that play clips, and transitions between
// them on triggers, parameter tests or the end of a clip. Shared by every animator that uses it.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimClip.h"

namespace engine {

enum class AnimParamType { Trigger, Bool, Int, Float };

struct AnimCondition {
    enum class Op {
        If,     // trigger set, bool true, number non-zero
        IfNot,  // bool false
        Equals,
        NotEqual,
        Greater,
        Less,
    };
    std::string param;
    Op op = Op::If;
    float threshold = 0;
};

struct AnimTransition {
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold; triggers they name are used up
    bool hasExitTime = false;
    float exitTime = 1;  // share of the clip played before the transition may run

    AnimTransition& When(std::string param, AnimCondition::Op op = AnimCondition::Op::If,
                         float threshold = 0);
    AnimTransition& ExitTime(float normalized);
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimClip> clip;  // none: the state holds the pose
    float speed = 1;
    std::vector<AnimTransition> transitions;
};

struct AnimatorController {
    struct Param {
        std::string name;
        AnimParamType type = AnimParamType::Trigger;
        float defaultValue = 0;
    };

    std::vector<Param> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;  // checked first, from every state but their own target
    std::string defaultState;              // empty: the first state

    AnimatorController& AddParameter(std::string name, AnimParamType type, float defaultValue = 0);
    AnimState& AddState(std::string name, std::shared_ptr<const AnimClip> clip = nullptr);
    // From a state, or from any state with "*".
    AnimTransition& AddTransition(const std::string& from, std::string to);
    int FindState(const std::string& name) const;
    int DefaultState() const;

    // Reads a controller with its clips from JSON; null with a reason in `error` when malformed.
    static std::shared_ptr<AnimatorController> FromJson(const std::string& text,
                                                        std::string* error = nullptr);
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& path,
                                                        std::string* error = nullptr);
};

}  // namespace engine
