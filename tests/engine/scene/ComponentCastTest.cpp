// Looking components up by type gives what dynamic_cast gives, however often it is asked and whatever
// the class layout.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

struct Plain : ComponentOf<Plain> {};
struct Derived : Plain {};
// An interface beside Component: the Component part of this class is not at its start.
struct Listener {
    virtual ~Listener() = default;
    int heard = 0;
};
struct Both final : Listener, ComponentOf<Both> {};
struct Other : ComponentOf<Other> {};

TEST(ComponentCast, LookupsByTypeAgreeWithDynamicCast) {
    World w;
    std::vector<Object*> objects;
    for (int i = 0; i < 6; ++i) {
        Object* o = w.CreateObject("o" + std::to_string(i));
        if (i % 2 == 0) o->AddComponent<Plain>();
        if (i % 3 == 0) o->AddComponent<Derived>();
        if (i % 2 == 1) o->AddComponent<Both>();
        o->AddComponent<Other>();
        objects.push_back(o);
    }
    auto check = []<class T>(Object* o, T*) {
        std::vector<T*> want;
        for (const auto& c : o->Components())
            if (auto* t = dynamic_cast<T*>(c.get())) want.push_back(t);
        EXPECT_EQ(o->GetComponents<T>(), want) << o->name;
        EXPECT_EQ(o->GetComponent<T>(), want.empty() ? nullptr : want[0]) << o->name;
    };
    for (int pass = 0; pass < 3; ++pass)  // the later passes are answered from what the first learnt
        for (Object* o : objects) {
            check(o, static_cast<Plain*>(nullptr));
            check(o, static_cast<Derived*>(nullptr));
            check(o, static_cast<Both*>(nullptr));
            check(o, static_cast<Listener*>(nullptr));
            check(o, static_cast<Other*>(nullptr));
        }
    // The interface found through a component is the object's own, usable as such.
    Listener* l = objects[1]->GetComponent<Listener>();
    ASSERT_NE(l, nullptr);
    l->heard = 7;
    EXPECT_EQ(objects[1]->GetComponent<Both>()->heard, 7);
    EXPECT_EQ(objects[0]->GetComponent<Listener>(), nullptr);
}

}  // namespace
