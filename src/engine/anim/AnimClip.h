#pragma once
// Animation clips: keyframed tracks on objects of an animated tree and events at set times.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// One animated value of one object, keyed over time.
struct AnimTrack {
    enum class Property {
        Position,  // local position
        Rotation,  // local Euler degrees, interpolated per angle
        Scale,     // local scale
        Active,    // on from 0.5 up; never interpolated
        Color,     // RGBA, through the animator's colour writer; without one a UI graphic's colour
        // UI properties (of the object's RectTransform, Graphic or Image; a track on an object without
        // the component does nothing):
        AnchoredPosition,  // x, y of the rect's anchored position, canvas units
        Alpha,             // the CanvasGroup's alpha, else the graphic colour's alpha
        Fill,              // an Image's fillAmount, 0..1
    };
    enum class Interp {
        Linear,
        Step,    // holds each key until the next
        Smooth,  // eases through the keys (tangents from the neighbouring keys)
    };
    struct Keyframe {
        float time;
        Vec4 value;
    };

    std::string path;  // from the animator's object, "Body/Arm"; "" is the object itself
    Property property = Property::Position;
    Interp interp = Interp::Linear;
    std::vector<Keyframe> keys;  // sorted by time

    // Adds a key, keeping the keys in time order.
    AnimTrack& Key(float time, Vec4 value);
    AnimTrack& Key(float time, Vec3 value) { return Key(time, Vec4(value, 0)); }
    AnimTrack& Key(float time, float value) { return Key(time, Vec4(value, 0, 0, 0)); }
    AnimTrack& Key(float time, const engine::Color& c) { return Key(time, Vec4(c.r, c.g, c.b, c.a)); }
    Vec4 Sample(float time) const;
};

// A named method called on the animator's object (every component that has it) at a time in a clip.
struct AnimEvent {
    float time = 0;
    std::string method;
    MethodArg arg;
};

struct AnimClip {
    std::string name;
    float length = 0;  // seconds; 0 takes the last key or event
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // sorted by time

    AnimTrack& AddTrack(std::string path, AnimTrack::Property property,
                        AnimTrack::Interp interp = AnimTrack::Interp::Linear);
    AnimClip& AddEvent(float time, std::string method, MethodArg arg = {});
    float Length() const;
};

}  // namespace engine
