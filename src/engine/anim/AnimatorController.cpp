/*
 * Builds animator controllers as lists of parameters, states and transitions that refer to states
 * by name, either through chained calls from code or from JSON text. The JSON path goes from
 * FromJson into ReadController and on to the smaller Read helpers, which fill the same lists. A
 * value they cannot accept throws, and FromJson turns that into null with a reason, so no
 * half-read controller reaches the caller. Code that builds a controller by hand must add a state
 * before the transitions that leave it.
 */
#include "engine/anim/AnimatorController.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/scene/Assets.h"

namespace engine {

// Appends to the conditions already there, so each chained call narrows the transition further.
AnimTransition& AnimTransition::When(std::string param, AnimCondition::Op op, float threshold) {
    conditions.push_back({std::move(param), op, threshold});
    return *this;
}

// Sets the flag together with the value, because an exit time of 0 must stay distinct from having
// none.
AnimTransition& AnimTransition::ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
}

AnimatorController& AnimatorController::AddParameter(std::string name, AnimParamType type,
                                                     float defaultValue) {
    parameters.push_back({std::move(name), type, defaultValue});
    return *this;
}

// The reference points into the states vector, so the next AddState may leave it dangling: finish
// with one state before adding another. A repeated name is not refused here, and FindState then
// reaches only the first.
AnimState& AnimatorController::AddState(std::string name, std::shared_ptr<const AnimClip> clip) {
    states.push_back({std::move(name), std::move(clip), 1, {}});
    return states.back();
}

// The source must already exist, while the target is stored as a bare name and not looked up. The
// returned reference holds until another transition joins the same list.
AnimTransition& AnimatorController::AddTransition(const std::string& from, std::string to) {
    AnimTransition t;
    t.to = std::move(to);
    if (from == "*") {
        anyState.push_back(std::move(t));
        return anyState.back();
    }
    int index = FindState(from);
    if (index < 0) {
        LogError("animator transition from unknown state '" + from + "' ignored");
        // Callers chain When and ExitTime on the result, so an unknown source still needs a real
        // object to write to. This one belongs to no controller and is overwritten by the next
        // such call.
        static AnimTransition ignored;
        ignored = std::move(t);
        return ignored;
    }
    states[size_t(index)].transitions.push_back(std::move(t));
    return states[size_t(index)].transitions.back();
}

int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

// Gives -1 only when there are no states. An empty or unknown default name falls back to index 0,
// so a controller built in code with a misspelt default still starts somewhere.
int AnimatorController::DefaultState() const {
    if (states.empty()) return -1;
    int found = defaultState.empty() ? 0 : FindState(defaultState);
    return found < 0 ? 0 : found;
}

// --- JSON ---
//
// {
//   "parameters": [{"name": "FlyMode", "type": "int", "default": 0}, {"name": "Push", "type": "trigger"}],
//   "defaultState": "Idle",
//   "clips": [{"name": "Open", "length": 1, "loop": false,
//              "tracks": [{"path": "Tray", "property": "position", "interp": "linear",
//                          "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]}],
//              "events": [{"time": 1, "method": "NextStage", "arg": 2}]}],
//   "states": [{"name": "Idle"}, {"name": "Open", "clip": "Open", "speed": 1,
//               "transitions": [{"to": "Idle", "exitTime": 1, "conditions": [{"param": "Push", "op":
//               "if"}]}]}],
//   "anyState": [{"to": "Open", "conditions": [{"param": "FlyMode", "op": "equals", "value": 2}]}]
// }
// A key is [time, values...] or {"t": time, "v": [values...]}. A state's "clip" is one of "clips" or
// one the program added by name (Assets<const AnimClip>). An event's "arg" is true/false, a number or
// a string.

namespace {

using nlohmann::json;

// Being marked noreturn lets Lookup and ReadArg end in a call to it without a return value. The
// exception is caught in FromJson.
[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

// Turns a JSON word into its enum value; `what` only names the kind of word in the error, as in
// "unknown property 'size'".
template <class E>
E Lookup(const std::map<std::string, E>& table, const std::string& name, const char* what) {
    auto it = table.find(name);
    if (it == table.end()) Fail(std::string("unknown ") + what + " '" + name + "'");
    return it->second;
}

// Copies up to four numbers starting at index `from`. Missing ones stay 0 and further ones are
// ignored: the key [1, 0, 2, 0] read from index 1 gives (0, 2, 0, 0).
Vec4 ReadValues(const json& values, size_t from) {
    Vec4 v(0);
    for (size_t i = from; i < values.size() && i - from < 4; ++i)
        v[int(i - from)] = values.at(i).get<float>();
    return v;
}

// "property" and "keys" must be present. A missing path becomes an empty string and a missing
// interp means linear, but a misspelt interp is an error.
AnimTrack ReadTrack(const json& j) {
    static const std::map<std::string, AnimTrack::Property> properties = {
        {"position", AnimTrack::Property::Position},
        {"rotation", AnimTrack::Property::Rotation},
        {"scale", AnimTrack::Property::Scale},
        {"active", AnimTrack::Property::Active},
        {"color", AnimTrack::Property::Color},
        {"anchoredPosition", AnimTrack::Property::AnchoredPosition},
        {"alpha", AnimTrack::Property::Alpha},
        {"fill", AnimTrack::Property::Fill},
    };
    static const std::map<std::string, AnimTrack::Interp> interps = {{"linear", AnimTrack::Interp::Linear},
                                                                     {"step", AnimTrack::Interp::Step},
                                                                     {"smooth", AnimTrack::Interp::Smooth}};
    AnimTrack t;
    t.path = j.value("path", std::string());
    t.property = Lookup(properties, j.at("property").get<std::string>(), "property");
    t.interp = Lookup(interps, j.value("interp", std::string("linear")), "interpolation");
    for (const json& k : j.at("keys")) {
        if (k.is_array()) {
            if (k.empty()) Fail("empty key");
            t.Key(k.at(0).get<float>(), ReadValues(k, 1));
        } else {
            // The object form also takes a bare number for tracks with one value: {"t": 0.5, "v":
            // 1} becomes (1, 0, 0, 0) at time 0.5.
            const json& v = k.at("v");
            t.Key(k.at("t").get<float>(), v.is_array() ? ReadValues(v, 0) : Vec4(v.get<float>(), 0, 0, 0));
        }
    }
    return t;
}

// Integers are tested before numbers in general because is_number is true for both: 2 arrives as
// an int and 2.0 as a float. Null, which ReadClip also passes when "arg" is absent, gives an empty
// argument; arrays and objects fail.
MethodArg ReadArg(const json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return {};
    Fail("event argument must be true, false, a number or a string");
}

std::shared_ptr<AnimClip> ReadClip(const json& j) {
    auto clip = std::make_shared<AnimClip>();
    clip->name = j.at("name").get<std::string>();
    // A missing length counts as 0 and a negative one is raised to 0.
    clip->length = std::max(0.f, j.value("length", 0.f));
    clip->loop = j.value("loop", false);
    for (const json& t : j.value("tracks", json::array())) clip->tracks.push_back(ReadTrack(t));
    for (const json& e : j.value("events", json::array()))
        clip->AddEvent(e.at("time").get<float>(), e.at("method").get<std::string>(),
                       ReadArg(e.value("arg", json())));
    return clip;
}

AnimTransition ReadTransition(const json& j) {
    static const std::map<std::string, AnimCondition::Op> ops = {
        {"if", AnimCondition::Op::If},           {"ifnot", AnimCondition::Op::IfNot},
        {"equals", AnimCondition::Op::Equals},   {"notequal", AnimCondition::Op::NotEqual},
        {"greater", AnimCondition::Op::Greater}, {"less", AnimCondition::Op::Less},
    };
    AnimTransition t;
    t.to = j.at("to").get<std::string>();
    if (j.contains("exitTime")) t.ExitTime(j.at("exitTime").get<float>());
    // Without "op" a condition is a plain "if", and without "value" it compares against 0, so
    // {"param": "FlyMode", "op": "greater"} tests for more than 0.
    for (const json& c : j.value("conditions", json::array()))
        t.When(c.at("param").get<std::string>(), Lookup(ops, c.value("op", std::string("if")), "condition"),
               c.value("value", 0.f));
    return t;
}

// Clips are read before states, which look them up by name, and transition targets are checked
// last, once every state is known. Only "states" is required at the top level.
std::shared_ptr<AnimatorController> ReadController(const json& root) {
    static const std::map<std::string, AnimParamType> types = {{"trigger", AnimParamType::Trigger},
                                                               {"bool", AnimParamType::Bool},
                                                               {"int", AnimParamType::Int},
                                                               {"float", AnimParamType::Float}};
    auto ctrl = std::make_shared<AnimatorController>();
    for (const json& p : root.value("parameters", json::array()))
        ctrl->AddParameter(p.at("name").get<std::string>(),
                           Lookup(types, p.at("type").get<std::string>(), "type"), p.value("default", 0.f));
    // Needed only while reading: afterwards a clip lives on through the states that hold it, and
    // one that no state uses is dropped. Of two clips with the same name the later wins.
    std::map<std::string, std::shared_ptr<AnimClip>> clips;
    for (const json& c : root.value("clips", json::array())) {
        auto clip = ReadClip(c);
        clips[clip->name] = clip;
    }
    for (const json& s : root.at("states")) {
        std::string name = s.at("name").get<std::string>();
        // A second state of the same name could never be reached, since transitions find their
        // target by name and stop at the first match.
        if (ctrl->FindState(name) >= 0) Fail("state '" + name + "' twice");
        // Stays null for a state without a "clip" key, which is allowed; a clip that is named but
        // not found is an error.
        std::shared_ptr<const AnimClip> clip;
        if (s.contains("clip")) {
            // A clip of this file, else one the program added by name.
            std::string clipName = s.at("clip").get<std::string>();
            auto own = clips.find(clipName);
            clip = own != clips.end() ? own->second : Assets<const AnimClip>::Find(clipName);
            if (!clip) Fail("unknown clip '" + clipName + "'");
        }
        // This reference stays valid through the loop below because no other state is added until
        // the next pass.
        AnimState& state = ctrl->AddState(name, clip);
        state.speed = s.value("speed", 1.f);
        for (const json& t : s.value("transitions", json::array()))
            state.transitions.push_back(ReadTransition(t));
    }
    for (const json& t : root.value("anyState", json::array())) ctrl->anyState.push_back(ReadTransition(t));
    ctrl->defaultState = root.value("defaultState", std::string());
    if (!ctrl->defaultState.empty() && ctrl->FindState(ctrl->defaultState) < 0)
        Fail("unknown default state '" + ctrl->defaultState + "'");
    // Runs after all states are in, since a transition may name a state that comes later in the
    // list.
    auto checkTargets = [&](const std::vector<AnimTransition>& list) {
        for (const auto& t : list)
            if (ctrl->FindState(t.to) < 0) Fail("transition to unknown state '" + t.to + "'");
    };
    checkTargets(ctrl->anyState);
    for (const auto& s : ctrl->states) checkTargets(s.transitions);
    return ctrl;
}

}  // namespace

// `error` is written only on failure, so a caller should judge by the returned pointer and not by
// the text. Parse errors, wrong types, missing keys and the Fail calls all end in the same catch.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& text,
                                                                 std::string* error) {
    try {
        json root = json::parse(text);
        if (!root.is_object()) Fail("not a JSON object");
        return ReadController(root);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

// Reports a file that could not be read with its path and, when there is one, the reason; errors
// in the content come from FromJson without the path.
std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& path,
                                                                 std::string* error) {
    // Controllers are a few kilobytes: the cap only keeps a wrong file from being read whole.
    constexpr size_t kMaxBytes = size_t(4) << 20;
    std::string why;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(path, kMaxBytes, &why);
    if (!bytes) {
        if (error) *error = "cannot open " + path + (why.empty() ? std::string() : " (" + why + ")");
        return nullptr;
    }
    return FromJson(std::string(bytes->begin(), bytes->end()), error);
}

}  // namespace engine
