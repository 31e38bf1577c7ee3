#pragma once
// Pointer and keyboard state, sampled once at the start of every frame.
// A finger, the mouse and a scripted source (tests, the autoplay bot) all feed the same state.
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_set>

#include "engine/core/Math.h"

namespace engine {

class Input {
  public:
    // Key codes the game asks for by meaning (SDL key codes); gamepad A and B arrive as these.
    static constexpr int32_t kKeyReturn = 13;
    static constexpr int32_t kKeyEscape = 27;
    static constexpr int32_t kKeyRight = 0x4000004F, kKeyLeft = 0x40000050;
    // Page Up / Page Down; the gamepad's left and right shoulder buttons arrive as these.
    static constexpr int32_t kKeyPageUp = 0x4000004B, kKeyPageDown = 0x4000004E;

    // --- read by the game ---
    bool PointerHeld() const { return held_; }
    bool PointerDown() const { return down_; }     // pressed this frame
    bool PointerReleased() const { return up_; }   // released this frame
    Vec2 PointerPosition() const { return pos_; }  // pixels, origin top-left
    bool KeyHeld(int32_t key) const { return keys_.count(key) != 0; }
    bool KeyPressed(int32_t key) const { return pressed_.count(key) != 0; }
    bool AnyPointerActivity() const { return held_ || down_ || up_; }

    // --- fed by the platform (SDL events) between frames ---
    void FeedPointer(bool held, Vec2 pos);
    void FeedPointerMove(Vec2 pos);
    void FeedKey(int32_t key, bool down);
    // Keyboard or gamepad steering, -1..1. While it is non-zero and no finger or mouse is down, it
    // drives a virtual pointer held at the screen's middle row, sliding sideways like a finger would.
    void FeedSteerAxis(float axis) { steerAxis_ = axis; }
    // Whether the steering axis drives the virtual pointer (off where left/right mean something else).
    void SetSteerPointer(bool on) { steerPointer_ = on; }
    void SetScreenSize(Vec2 size) { screen_ = size; }

    // --- scripted source: a function asked once per frame for the pointer, before sampling ---
    struct PointerSample {
        bool held = false;
        Vec2 pos{0};
    };
    using Script = std::function<bool(uint64_t frame, PointerSample& out)>;  // false: no change this frame
    void SetScript(Script script) { script_ = std::move(script); }
    bool HasScript() const { return bool(script_); }

    // Called by the world at the start of a frame.
    void Sample(uint64_t frame);

  private:
    bool held_ = false, down_ = false, up_ = false;
    Vec2 pos_{0};
    bool rawHeld_ = false;
    bool rawPressedSinceSample_ = false, rawReleasedSinceSample_ = false;
    Vec2 rawPos_{0};
    std::unordered_set<int32_t> keys_, pressed_, rawPressed_;
    Script script_;
    float steerAxis_ = 0;
    bool steering_ = false;
    bool steerPointer_ = true;
    Vec2 screen_{600, 1067};
};

}  // namespace engine
