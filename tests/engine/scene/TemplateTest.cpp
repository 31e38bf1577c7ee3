/*
 * Holds templates to the same promises whether they come from a live object, JSON text or a
 * factory function: values and references are in place before Awake, and a copy wakes at the place
 * it was asked for. Pointer and PlaceAtAwake save what they see in Awake, so a test can examine
 * that moment after Instantiate has returned. The JSON cases find these types through
 * ComponentRegistry, which a static object fills for Pointer and the test itself fills for
 * PlaceAtAwake.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// A component that refers to another object of its own tree and records what it saw at Awake.
struct Pointer : ComponentOf<Pointer> {
    Ref<Object> target;
    int value = 0;
    // Stays -1 until Awake runs, which is how a test tells that a component never woke.
    int valueAtAwake = -1;
    bool targetAtAwake = false;
    void Awake() override {
        valueAtAwake = value;
        targetAtAwake = bool(target);
    }
    // Swaps the target for its counterpart in the copied tree, so each copy points at its own
    // child and not at the prototype's.
    void RemapRefs(const CloneMap& map) override { target = map.Map(target); }
};

// The static registerPointer runs this constructor before the tests start, so none of them has to
// register the type.
struct RegisterPointer {
    RegisterPointer() {
        ComponentRegistry::Register("Pointer", [](Object& o, const nlohmann::json& j, TemplateContext& ctx) {
            auto* p = o.AddComponent<Pointer>();
            p->value = j.value("value", 0);
            std::string path = j.value("target", std::string());
            Ref<Pointer> self(p);
            // The path may name a child that is not built yet when this component is made, as
            // "Road/Gate" is for a component on the root, so the lookup is put off. The Ref guards
            // against the component being gone by then; ctx is held by reference and must outlive
            // the deferred step.
            ctx.Defer([self, path, &ctx] {
                if (self) self->target = ctx.Resolve(path);
            });
            return p;
        });
    }
} registerPointer;

}  // namespace

TEST(Template, CopiesOfAPrototypePointIntoTheCopy) {
    World w;
    Object* proto = w.CreateObject("Gate");
    // This has to come before AddComponent, which wakes a component at once on an active object.
    proto->SetActive(false);  // a prototype kept out of play
    Object* pit = w.CreateObject("Pit", proto);
    auto* p = proto->AddComponent<Pointer>();
    p->target = pit;
    p->value = 7;

    auto t = Template::FromObject(proto);
    Object* a = t->Instantiate(w);
    Object* b = t->Instantiate(w);
    ASSERT_TRUE(a && b);
    auto* pa = a->GetComponent<Pointer>();
    auto* pb = b->GetComponent<Pointer>();
    EXPECT_EQ(pa->target.Get(), a->FindChild("Pit"));
    EXPECT_EQ(pb->target.Get(), b->FindChild("Pit"));
    EXPECT_TRUE(pa->targetAtAwake);  // references are set before Awake
    EXPECT_EQ(pa->valueAtAwake, 7);
    // The copy comes out active although its prototype is switched off.
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(p->valueAtAwake, -1);  // the prototype itself never woke
}

TEST(Template, DataFileTreesResolvePathsBeforeAwake) {
    World w;
    std::string error;
    auto t = Template::FromJson("Stages/1", R"({
        "name": "Stage", "position": [0, 0, 10],
        "components": [{"type": "Pointer", "value": 3, "target": "Road/Gate"}],
        "children": [{"name": "Road", "tag": "Road", "children": [{"name": "Gate", "euler": [0, 90, 0]}]}]
    })",
                                &error);
    ASSERT_TRUE(t) << error;
    Object* s = t->Instantiate(w);
    auto* p = s->GetComponent<Pointer>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->target.Get(), s->Find("Road/Gate"));
    EXPECT_TRUE(p->targetAtAwake);
    EXPECT_EQ(p->valueAtAwake, 3);
    EXPECT_EQ(s->Find("Road")->tag, "Road");
    // Neither Road nor Gate gives a position, so the 10 comes down from the Stage root.
    EXPECT_NEAR(s->Find("Road/Gate")->Position().z, 10, 1e-5);

    // Text that does not parse gives no template at all, unlike the wrong members below, which
    // still leave a usable tree.
    EXPECT_FALSE(Template::FromJson("x", "[1,2", &error));
    EXPECT_FALSE(error.empty());
    // Unknown component types and wrong kinds are logged, the rest of the tree is built.
    std::vector<std::string> logged;
    auto old = SetLogSink([&](LogLevel, const std::string& m) { logged.push_back(m); });
    auto bad = Template::FromJson("y", R"({"name":"R","position":"up","components":[{"type":"Nope"}],
        "children":[{"name":"C"}]})",
                                  &error);
    Object* r = bad->Instantiate(w);
    // The sink refers to the local vector logged, so the old one goes back before the test ends.
    SetLogSink(old);
    EXPECT_TRUE(r->FindChild("C"));
    // One line for the position that is a string, one for the unknown type.
    EXPECT_EQ(logged.size(), 2u);
}

TEST(Template, FactoryTemplatesWakeTheWholeTreeAtOnce) {
    World w;
    // Inside a factory the wake is held back until the tree has been returned, so value and target
    // can still be set after AddComponent.
    auto t = Template::FromFactory("Screen", [](World& world, Object* parent) {
        Object* root = world.CreateObject("Screen", parent);
        auto* p = root->AddComponent<Pointer>();
        p->value = 5;  // set after AddComponent, still seen by Awake
        p->target = world.CreateObject("Button", root);
        return root;
    });
    Object* ui = w.CreateObject("UI");
    Object* s = t->Instantiate(w, ui);
    EXPECT_EQ(s->Parent(), ui);
    EXPECT_EQ(s->GetComponent<Pointer>()->valueAtAwake, 5);
    EXPECT_TRUE(s->GetComponent<Pointer>()->targetAtAwake);
}

TEST(Template, MembersOfTheWrongKindNeverThrowOutOfInstantiate) {
    // Found by fuzzing: a name or a component type that is not a string.
    World w;
    std::string error;
    auto old = SetLogSink([](LogLevel, const std::string&) {});
    // Each text is valid JSON, so FromJson succeeds and the fault shows only in Instantiate. In
    // the last one, reading "x" as an int throws inside Pointer's own registered function, and
    // that must not escape either.
    for (const char* text :
         {R"({"name":3,"children":[{"name":[1]}]})", R"({"components":[{"type":7},{"type":null}]})",
          R"({"components":[{"type":"Pointer","value":"x"}]})"}) {
        auto t = Template::FromJson("w", text, &error);
        ASSERT_TRUE(t) << text;
        EXPECT_NO_THROW(EXPECT_TRUE(t->Instantiate(w))) << text;
    }
    SetLogSink(old);
}

namespace {
struct PlaceAtAwake : ComponentOf<PlaceAtAwake> {
    // Starts at (-1, -1, -1), which matches no expected place, so a copy that never woke fails the
    // distance check.
    Vec3 position{-1};
    Quat rotation{1, 0, 0, 0};
    void Awake() override {
        position = GetObject().Position();
        rotation = GetObject().Rotation();
    }
};
}  // namespace

// Whatever the template's source, Awake of every object of the copy sees the place it was asked for.
TEST(Template, InstantiateAtAPlaceWakesTheCopyThere) {
    ComponentRegistry::Register("PlaceAtAwake", [](Object& o, const nlohmann::json&, TemplateContext&) {
        return o.AddComponent<PlaceAtAwake>();
    });
    World w;
    Object* parent = w.CreateObject("Level");
    // Moved off the origin to show that the place passed to Instantiate is in world space: taken
    // relative to this parent, x would come out as 4 instead of 3.
    parent->SetPosition({1, 0, 0});
    Object* proto = w.CreateObject("Ball");
    proto->SetActive(false);
    proto->AddComponent<PlaceAtAwake>();
    std::string error;
    // The data's own position of 9, 9, 9 must give way to the place passed in.
    const TemplatePtr sources[] = {
        Template::FromJson(
            "Ball", R"({"name": "Ball", "position": [9, 9, 9], "components": [{"type": "PlaceAtAwake"}],
                                      "children": [{"name": "Eye", "position": [0, 1, 0],
                                                    "components": [{"type": "PlaceAtAwake"}]}]})",
            &error),
        Template::FromObject(proto),
        Template::FromFactory("Ball",
                              [](World& world, Object* p) {
                                  Object* o = world.CreateObject("Ball", p);
                                  o->AddComponent<PlaceAtAwake>();
                                  return o;
                              }),
    };
    const Quat turned = EulerToQuat({0, 90, 0});
    for (const TemplatePtr& t : sources) {
        ASSERT_TRUE(t) << error;
        Object* ball = t->Instantiate(w, parent, {3, 0, 5}, turned);
        ASSERT_TRUE(ball);
        EXPECT_EQ(ball->Parent(), parent);
        auto* seen = ball->GetComponent<PlaceAtAwake>();
        EXPECT_NEAR(glm::distance(seen->position, Vec3(3, 0, 5)), 0, 1e-5f) << t->Name();
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_NEAR(std::abs(glm::dot(seen->rotation, turned)), 1, 1e-5f);
        if (Object* eye = ball->FindChild("Eye")) {  // children sit relative to it
            // Eye's offset (0, 1, 0) lies along the axis of the turn, so the rotation leaves it
            // alone and (3, 0, 5) becomes (3, 1, 5).
            EXPECT_NEAR(glm::distance(eye->GetComponent<PlaceAtAwake>()->position, Vec3(3, 1, 5)), 0, 1e-5f);
        }
    }
}
