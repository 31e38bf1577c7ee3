#include "engine/input/Input.h"

namespace engine {

void Input::FeedPointer(bool held, Vec2 pos) {
    rawPos_ = pos;
    if (held && !rawHeld_) rawPressedSinceSample_ = true;
    if (!held && rawHeld_) rawReleasedSinceSample_ = true;
    rawHeld_ = held;
}

void Input::FeedPointerMove(Vec2 pos) { rawPos_ = pos; }

void Input::FeedKey(int32_t key, bool down) {
    if (down) {
        if (!keys_.count(key)) rawPressed_.insert(key);
        keys_.insert(key);
    } else {
        keys_.erase(key);
    }
}

void Input::Sample(uint64_t frame) {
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
