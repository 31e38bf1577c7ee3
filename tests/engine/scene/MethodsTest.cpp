/*
 * Exercises calling a component's methods by name along three routes: a direct Call with a typed
 * argument, a button's onClick list read from JSON, and calls set up to run after a delay.
 * Receiver binds its methods under string names and appends a line to got for each one that runs,
 * so a test reads back which method was reached and what value it received. LogCapture holds the
 * warnings meanwhile, which is how a refused call is told apart from one that ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "engine/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"

using namespace engine;

namespace {

enum class Mode { Off, Slow, Fast };

// Names are bound in the constructor, so they can be called as soon as AddComponent returns.
struct Receiver : ComponentOf<Receiver> {
    std::vector<std::string> got;
    Receiver() {
        Bind("Flag", &Receiver::Flag);
        Bind("Count", &Receiver::Count);
        Bind("Scale", &Receiver::Scale);
        Bind("Pick", &Receiver::Pick);
        Bind("Say", &Receiver::Say);
        Bind("Tick", &Receiver::Tick);
    }
    void Flag(bool b) { got.push_back(b ? "bool true" : "bool false"); }
    void Count(int i) { got.push_back("int " + std::to_string(i)); }
    void Scale(float f) { got.push_back("float " + std::to_string(f)); }
    // Logs the enum as its number: the integer 2 passed by name arrives as Mode::Fast and reads
    // "mode 2".
    void Pick(Mode m) { got.push_back("mode " + std::to_string(int(m))); }
    void Say(const std::string& s) { got.push_back("string " + s); }
    void Tick() { got.push_back("tick"); }
};

}  // namespace

// Arguments convert where nothing is lost; any other kind is refused with the method named.
TEST(Methods, TypedBindingsTakeTheirKindOfArgument) {
    struct Case {
        const char* method;
        MethodArg arg;
        const char* expected;  // what the method saw, or "" when it must not be called
    };
    // Int 3 widens to 3.000000 and true becomes 1, but 2.5f for an int and 1 for a bool are
    // refused. An empty MethodArg reaches Flag as false, and Tick, which takes no parameter,
    // ignores the 4.
    const Case cases[] = {
        {"Flag", true, "bool true"},
        {"Flag", MethodArg{}, "bool false"},
        {"Flag", 1, ""},
        {"Count", 7, "int 7"},
        {"Count", true, "int 1"},
        {"Count", 2.5f, ""},
        {"Scale", 3, "float 3.000000"},
        {"Scale", 0.5f, "float 0.500000"},
        {"Scale", std::string("x"), ""},
        {"Pick", 2, "mode 2"},
        {"Say", std::string("hi"), "string hi"},
        {"Say", 4, ""},
        {"Tick", 4, "tick"},
    };
    World w;
    auto* r = w.CreateObject("Gate")->AddComponent<Receiver>();
    for (const Case& c : cases) {
        r->got.clear();
        // A new capture for each row, so the count of warnings below belongs to this call alone.
        LogCapture warn;
        // True is expected for the refused rows too, so the result does not say whether the
        // argument was accepted; got and the warnings do.
        EXPECT_TRUE(r->Call(c.method, c.arg));
        if (*c.expected) {
            EXPECT_EQ(r->got, std::vector<std::string>{c.expected}) << c.method;
            EXPECT_TRUE(warn.lines.empty()) << c.method;
        } else {
            EXPECT_TRUE(r->got.empty()) << c.method;
            ASSERT_EQ(warn.lines.size(), 1u) << c.method;
            EXPECT_NE(warn.lines[0].find("'Gate' (Receiver): method '" + std::string(c.method) + "' takes"),
                      std::string::npos)
                << warn.lines[0];
        }
    }
}

// A boolean in a data file's call arrives as a boolean.
TEST(Methods, ABooleanArgumentInADataFileArrivesAsABoolean) {
    RegisterEngineComponents();
    ComponentRegistry::Register("Receiver", [](Object& o, const nlohmann::json&, TemplateContext&) {
        return o.AddComponent<Receiver>();
    });
    std::string error;
    auto t = Template::FromJson("t", R"({"name": "Root", "components": [{"type": "Receiver"},
        {"type": "Button", "onClick": [{"target": "", "method": "Flag", "arg": true},
                                       {"target": "", "method": "Count", "arg": false}]}]})",
                                &error);
    ASSERT_TRUE(t) << error;
    World w;
    Object* root = t->Instantiate(w);
    root->GetComponent<Button>()->onClick.Invoke();
    // got keeps the order of arrival, so this also holds the onClick entries to their listed
    // order. The false given to Count becomes 0.
    EXPECT_EQ(root->GetComponent<Receiver>()->got, (std::vector<std::string>{"bool true", "int 0"}));
}

// A delayed call names a method the component has when it is set up, or nothing is scheduled.
TEST(Methods, DelayedCallsCheckTheNameWhenSetUp) {
    World w;
    auto* r = w.CreateObject("Ball")->AddComponent<Receiver>();
    LogCapture warn;
    r->Invoke("Tik", 0.1);
    r->InvokeRepeating("Explode", 0.1, 0.5);
    r->Invoke("Tick", 0.1);
    ASSERT_EQ(warn.lines.size(), 2u);
    EXPECT_NE(warn.lines[0].find("'Ball' (Receiver): Invoke of 'Tik'"), std::string::npos) << warn.lines[0];
    EXPECT_NE(warn.lines[1].find("'Ball' (Receiver): InvokeRepeating of 'Explode'"), std::string::npos);
    EXPECT_FALSE(r->IsInvoking("Tik"));
    EXPECT_FALSE(r->IsInvoking("Explode"));
    EXPECT_TRUE(r->IsInvoking("Tick"));
    // Twelve frames of 1/60 s make 0.2 s, well past the 0.1 s delay, so a single "tick" also shows
    // that Invoke does not repeat.
    for (int i = 0; i < 12; ++i) w.Frame(1 / 60.f);
    EXPECT_EQ(r->got, std::vector<std::string>{"tick"});
    EXPECT_EQ(warn.lines.size(), 2u);
}
