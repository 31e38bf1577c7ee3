#pragma once
// A headless world with one canvas and scripted pointer input, for the UI tests.
#include <map>
#include <memory>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

using namespace engine;

// Pointer samples by frame number; frames without an entry keep the previous state.
struct PointerScript {
    std::map<uint64_t, Input::PointerSample> steps;
    void Down(uint64_t frame, Vec2 p) { steps[frame] = {true, p}; }
    void Move(uint64_t frame, Vec2 p) { steps[frame] = {true, p}; }
    void Up(uint64_t frame, Vec2 p) { steps[frame] = {false, p}; }
};

struct UiWorld {
    std::unique_ptr<World> world = std::make_unique<World>();
    UiSystem& ui = world->Sys<UiSystem>();
    Object* root = nullptr;
    Canvas* canvas = nullptr;
    std::shared_ptr<PointerScript> script = std::make_shared<PointerScript>();

    // A canvas whose units are screen pixels (reference = screen size).
    explicit UiWorld(int w = 600, int h = 1067) {
        ui.SetScreenSize(w, h);
        root = CreateUiObject(*world, "UI", nullptr);
        canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {float(w), float(h)};
        canvas->Refresh(w, h);  // settings changed after Awake count from the next frame otherwise
        auto s = script;
        world->GetInput().SetScript([s](uint64_t frame, Input::PointerSample& out) {
            auto it = s->steps.find(frame);
            if (it == s->steps.end()) return false;
            out = it->second;
            return true;
        });
    }

    uint64_t FrameNo() const { return world->GetTime().frameCount; }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world->Frame(1 / 60.f);
    }

    // A fixed-size image centred at a screen point (top-left pixels).
    Object* Box(const std::string& name, Object* parent, Vec2 screenCenter, Vec2 size) {
        Object* o = CreateUiObject(*world, name, parent ? parent : root);
        auto* rt = o->GetComponent<RectTransform>();
        rt->SetFixed({0.5f, 0.5f}, {0, 0}, size);
        rt->SetScreenPosition(screenCenter);
        o->AddComponent<Image>();
        return o;
    }

    // Presses at `from`, moves in `steps` even steps to `to`, releases there; runs to the end.
    void Drag(Vec2 from, Vec2 to, int steps = 1, int holdFrames = 0) {
        uint64_t f = FrameNo() + 1;
        script->Down(f++, from);
        for (int i = 1; i <= steps; ++i) script->Move(f++, from + (to - from) * (float(i) / float(steps)));
        f += uint64_t(holdFrames);
        script->Up(f, to);
        Run(int(f - FrameNo()) + 1);
    }
    void Tap(Vec2 down, Vec2 up) { Drag(down, up, 0); }
};

// The screen rect (top-left origin) of an object's RectTransform.
inline UiRect ScreenRect(UiWorld& u, Object* o) {
    Vec3 c[4];
    o->GetComponent<RectTransform>()->WorldCorners(c);
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& p : c) {
        Vec2 s = u.ui.WorldToScreen(p);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace uitest
