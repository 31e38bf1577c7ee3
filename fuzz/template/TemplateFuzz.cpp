// Fuzzes data-file templates: any bytes are parsed as a tree with every engine component type
// registered (and one game-style component pointing into its copy), built into a world twice (the
// second copy must not see the first), copied again from the first as a live prototype, and run for a
// few frames, then torn down. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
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
    const FieldList* Fields() const override {
        static const auto fields =
            FieldSet<Pointer>().Value("value", &Pointer::value).Path("target", &Pointer::target);
        return &fields;
    }
};

bool Setup() {
    SetLogSink([](LogLevel, const std::string&) {});
    RegisterEngineComponents();
    ComponentRegistry::Register<Pointer>("Pointer");
    Assets<Material>::Add("Road", MakeMaterial(Color{0.4f, 0.4f, 0.5f, 1}));
    Assets<PhysicMaterial>::Add("Ice", std::make_shared<PhysicMaterial>(PhysicMaterial{0.02f, 0}));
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
    for (int i = 0; i < 3; ++i) world.Frame(1 / 60.f);
    if (a) Template::FromObject(a)->Instantiate(world);
    world.Frame(1 / 60.f);
    if (a) world.Destroy(a);
    world.Frame(1 / 60.f);
    (void)b;
    return 0;
}
