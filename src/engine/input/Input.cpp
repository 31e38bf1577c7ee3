#include "engine/input/Input.h"

#include <cmath>

namespace engine {

void Input::FeedPointer(bool held, Vec2 pos) {
    rawPos_ = pos;
    if (held && !rawHeld_) rawPressedSinceSample_ = true;
    if (!held && rawHeld_) rawReleasedSinceSample_ = true;
    rawHeld_ = held;
}

void Input::FeedPointerMove(Vec2 pos) {
    rawPos_ = pos;
}

void Input::FeedKey(int32_t key, bool down) {
    if (down) {
        if (!keys_.count(key)) rawPressed_.insert(key);
        keys_.insert(key);
    } else {
        keys_.erase(key);
    }
}

void Input::Sample(uint64_t frame) {
    bool steer = steerPointer_ && std::abs(steerAxis_) > 0.15f && (!rawHeld_ || steering_);
    if (steer) {
        // A finger moving at about a third of the screen width per second at full deflection.
        Vec2 p = steering_ ? rawPos_ : Vec2(screen_.x * 0.5f, screen_.y * 0.6f);
        p.x += steerAxis_ * screen_.x * (0.35f / 60.f);
        if (p.x < 0 || p.x > screen_.x) {
            // Lift the virtual finger for a frame; it comes down again in the middle (a drag is relative).
            FeedPointer(false, rawPos_);
            steering_ = false;
        } else {
            FeedPointer(true, p);
            steering_ = true;
        }
    } else if (steering_) {
        FeedPointer(false, rawPos_);
        steering_ = false;
    }
    if (script_) {
        PointerSample s{rawHeld_, rawPos_};
        if (script_(frame, s)) FeedPointer(s.held, s.pos);
    }
    bool wasHeld = held_;
    // A press and release between two frames still reads as a click: down this frame, up the next.
    down_ = rawPressedSinceSample_ || (rawHeld_ && !wasHeld);
    up_ = (rawReleasedSinceSample_ && wasHeld) || (!rawHeld_ && wasHeld);
    held_ = rawHeld_ || (rawPressedSinceSample_ && !wasHeld);
    pos_ = rawPos_;
    rawPressedSinceSample_ = rawReleasedSinceSample_ = false;
    if (rawHeld_ == false && held_) rawReleasedSinceSample_ = true;  // deliver the release next frame
    pressed_ = std::move(rawPressed_);
    rawPressed_.clear();
}

}  // namespace engine
