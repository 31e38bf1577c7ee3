/*
 * Runs the preparation steps and then the scene load in one routine, with a single bar for both.
 * The steps fill it to 0.9, one a frame, and the asynchronous load carries on from there. Start
 * launches the routine, and Show writes each share to the bar and the label.
 */
#include "boot/Loader.h"

#include <algorithm>
#include <charconv>

#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"

std::string Loader::ProgressText(float progress) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, progress * 100.f);
    return std::string(buf, r.ptr) + "%";
}

void Loader::RemapRefs(const engine::CloneMap& map) {
    bar = map.Map(bar);
    label = map.Map(label);
}

void Loader::Start() {
    if (engine::Label* l = label.Get()) l->text = "%0";
    if (engine::Object* b = bar.Get()) b->SetLocalScale({0, 1, 1});
    StartRoutine(Load());
}

void Loader::Show(float progress) {
    if (engine::Label* l = label.Get()) l->text = ProgressText(progress);
    if (engine::Object* b = bar.Get()) b->SetLocalScale({progress, 1, 1});
}

engine::Routine Loader::Load() {
    co_await engine::WaitFrames(1);
    // The preparation is the loading work: each step is one frame, and the bar shows the share done.
    const size_t steps = preparation.size();
    for (size_t i = 0; i < steps; ++i) {
        preparation[i]();
        // With four steps the bar shows 0.225, 0.45, 0.675 and 0.9.
        Show(0.9f * float(i + 1) / float(steps));
        co_await engine::WaitFrames(1);
    }
    float shown = steps ? 0.9f : 0.f;
    auto load = GetWorld().LoadSceneAsync(scene, false);
    while (!load->isDone) {
        // Taking the larger value keeps the bar from falling back while the load reports less than
        // 0.9.
        shown = std::max(shown, load->progress);
        Show(shown);
        if (load->progress >= 0.9f) load->allowSceneActivation = true;
        co_await engine::WaitFrames(1);
    }
}
