// Fuzzes animator data files: any bytes are read as a controller; an accepted one drives an animator
// on a small tree for a second of frames with its triggers set, at a playback rate picked by the
// input's length (normal, stopped, negative or the largest float). Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetLogSink([](LogLevel, const std::string&) {}), true);
    (void)quiet;
    std::string error;
    auto ctrl = AnimatorController::FromJson(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!ctrl) return 0;
    World world;
    Object* root = world.CreateObject("gate");
    world.CreateObject("Tray", root);
    world.CreateObject("Door", world.CreateObject("Body", root));
    auto* anim = root->AddComponent<Animator>();
    anim->controller = ctrl;
    static const float kRates[] = {1.f, 0.f, -2.f, 3e38f};
    anim->speed = kRates[size % 4];
    for (int i = 0; i < 60; ++i) {
        if (i % 10 == 0)
            for (const auto& p : ctrl->parameters) anim->SetTrigger(p.name);
        world.Frame(1 / 60.f);
    }
    return 0;
}
