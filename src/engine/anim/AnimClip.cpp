/*
 * Builds keyframe tracks and event lists and reads a track's value at a given time. Key and
 * AddEvent insert in time order; the binary search in Sample and the last-entry lookups in Length
 * depend on that order.
 */
#include "engine/anim/AnimClip.h"

#include <algorithm>

namespace engine {

AnimTrack& AnimTrack::Key(float time, Vec4 value) {
    // A key at a time already used goes after the existing one, so just past that time Sample
    // starts from the newer value.
    auto at = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimTrack::Keyframe& k) { return t < k.time; });
    keys.insert(at, {time, value});
    return *this;
}

Vec4 AnimTrack::Sample(float time) const {
    if (keys.empty()) return Vec4(0);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimTrack::Keyframe& k) { return t < k.time; });
    // The two clamps above leave a time strictly between the first and last key, so i and i + 1
    // both exist.
    size_t i = size_t(next - keys.begin()) - 1;
    const auto& a = keys[i];
    const auto& b = keys[i + 1];
    if (interp == Interp::Step || property == Property::Active) return a.value;
    float span = b.time - a.time;
    float u = span > 0 ? (time - a.time) / span : 1.f;
    if (interp == Interp::Linear) return a.value + (b.value - a.value) * u;
    // Cubic Hermite; each key's slope comes from its neighbours (flat at the ends).
    auto slope = [&](size_t k) {
        if (k == 0 || k + 1 >= keys.size()) return Vec4(0);
        float dt = keys[k + 1].time - keys[k - 1].time;
        return dt > 0 ? (keys[k + 1].value - keys[k - 1].value) / dt : Vec4(0);
    };
    // The cubic runs on u from 0 to 1, so slopes per second are scaled by the span. Keys 0, 2, 6
    // at 0, 1, 3 s give the middle key slope 2, m0 = 4, and 4.5 at 2 s.
    Vec4 m0 = slope(i) * span, m1 = slope(i + 1) * span;
    float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * m1;
}

AnimTrack& AnimClip::AddTrack(std::string path, AnimTrack::Property property, AnimTrack::Interp interp) {
    tracks.push_back({std::move(path), property, interp, {}});
    // The reference holds only until the next AddTrack, which may move the tracks.
    return tracks.back();
}

AnimClip& AnimClip::AddEvent(float time, std::string method, MethodArg arg) {
    AnimEvent ev{std::max(0.f, time), std::move(method), std::move(arg)};
    auto at = std::upper_bound(events.begin(), events.end(), ev.time,
                               [](float t, const AnimEvent& e) { return t < e.time; });
    events.insert(at, std::move(ev));
    return *this;
}

float AnimClip::Length() const {
    // A set length wins even when keys or events lie beyond it.
    if (length > 0) return length;
    float end = 0;
    for (const auto& t : tracks)
        if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
    if (!events.empty()) end = std::max(end, events.back().time);
    return end;
}

}  // namespace engine
