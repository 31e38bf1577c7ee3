// Fuzzes data-file templates: any bytes are parsed as a tree, built into a world twice (the second
// copy must not see the first) and run for a frame, then torn down. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// A component that points at another object of its copy by path, as stage pieces do.
struct Pointer : ComponentOf<Pointer> {
    Ref<Object> target;
    int value = 0;
    void Update() override {
        if (Object* t = target.Get())
            t->SetLocalPosition(t->LocalPosition() + Vec3(0, 0, float(value) * 1e-3f));
    }
};

bool Setup() {
    SetLogSink([](LogLevel, const std::string&) {});
    ComponentRegistry::Register("Pointer", [](Object& o, const nlohmann::json& j, TemplateContext& ctx) {
        auto* p = o.AddComponent<Pointer>();
        if (auto it = j.find("value"); it != j.end() && it->is_number_integer()) p->value = it->get<int>();
        std::string path;
        if (auto it = j.find("target"); it != j.end() && it->is_string()) path = it->get<std::string>();
        Ref<Pointer> self(p);
        ctx.Defer([self, path, &ctx] {
            if (self) self->target = ctx.Resolve(path);
        });
        return p;
    });
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    TemplatePtr t = Template::FromJson("fuzz", text, &error);
    if (!t) return 0;
    World world;
    Object* a = t->Instantiate(world);
    Object* b = t->Instantiate(world);
    world.Frame(1 / 60.f);
    if (a) world.Destroy(a);
    world.Frame(1 / 60.f);
    (void)b;
    return 0;
}
