/*
 * Builds a whole UI screen from JSON text and checks that the result looks right and reacts to
 * input. Component factories and a sound clip are registered first, then the text becomes a
 * template, and the template is instantiated under the canvas root. Scripted taps then travel
 * through the UI to handlers that the JSON refers to only by method name, and the Screen component
 * records what arrives.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiTestKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/scene/Template.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiReaders.h"

using namespace engine;
using namespace uitest;

namespace {

// Receives the callbacks of the JSON screen. The strings given to Bind must match the "method"
// values in the JSON, since nothing else ties the two together.
struct Screen : ComponentOf<Screen> {
    int plays = 0;
    std::vector<int> toggles;
    Screen() {
        Bind("OnClickPlay", &Screen::OnClickPlay);
        Bind("OnToggle", &Screen::OnToggle);
    }
    void OnClickPlay() { ++plays; }
    void OnToggle(int on) { toggles.push_back(on); }
};

// The Broken node holds two faults: text where fillAmount needs a number, and a click target that
// names no node. Being inactive does not keep its components from being read.
const char* kScreen = R"({
  "name": "UIHome",
  "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 {"type": "Screen"}],
  "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
       "anchoredPosition": [0, 100], "sizeDelta": [300, 100]},
      {"type": "Image", "sprite": "button_green", "imageType": "Sliced", "color": "#FFFFFF"},
      {"type": "Button", "pressedScale": 0.9, "onClick": [{"target": "", "method": "OnClickPlay"}]}],
     "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Label", "text": "PLAY", "fontSize": 40, "color": [1, 0.9, 0.2], "alignment": "MiddleCenter"}]}]},
    {"name": "Sound", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [100, 100]},
      {"type": "Image", "sprite": "icon_sound"},
      {"type": "Toggle", "isOn": true, "graphic": "Sound", "onValueChanged": [{"target": "", "method": "OnToggle"}]},
      {"type": "AudioSource", "clip": "test-click", "volume": 0.5}]},
    {"name": "Broken", "active": false, "components": [
      {"type": "Image", "fillAmount": "lots"},
      {"type": "Button", "onClick": [{"target": "Nowhere", "method": "OnClickPlay"}]}]}
  ]
})";

}  // namespace

TEST(UiReaders, ScreenFromADataFileWorks) {
    RegisterUiComponents();
    Audio::AddClip("test-click", [](int rate) {
        SynthBuffer b(rate, 0.05);
        b.Noise(0, 1, 0.01, 3);
        return b.Finish("test-click");
    });
    // Must run before Instantiate, which needs a factory for the "Screen" type on the root node.
    ComponentRegistry::Register("Screen", [](Object& o, const nlohmann::json&, TemplateContext&) {
        return o.AddComponent<Screen>();
    });
    UiWorld u(600, 1000);
    std::string error;
    TemplatePtr t = Template::FromJson("UIHome", kScreen, &error);
    ASSERT_TRUE(t) << error;
    std::vector<std::string> errors;
    // The sink captures a local by reference, so the old one goes back right after Instantiate,
    // before an ASSERT can leave the test early.
    LogSink old = SetLogSink([&](LogLevel l, const std::string& m) {
        if (l != LogLevel::Info) errors.push_back(m);
    });
    Object* screen = t->Instantiate(*u.world, u.root);
    SetLogSink(old);
    ASSERT_TRUE(screen);
    // The broken node's two faults are reported; everything else is built.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("fillAmount"), std::string::npos);
    EXPECT_NE(errors[1].find("Nowhere"), std::string::npos);
    u.Run(1);

    Object* play = screen->Find("Play");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->GetComponent<Image>()->type, Image::Type::Sliced);
    EXPECT_FALSE(play->GetComponent<Image>()->sprite->placeholder);
    EXPECT_EQ(screen->Find("Play/Label")->GetComponent<Label>()->text, "PLAY");
    // Bottom-centre, 100 up: on a 600 x 1000 screen the button spans y 800..900.
    UiRect r = ScreenRect(u, play);
    EXPECT_NEAR(r.y, 800, 1e-3f);
    EXPECT_NEAR(r.w, 300, 1e-3f);

    u.Tap({300, 850}, {300, 850});
    EXPECT_EQ(screen->GetComponent<Screen>()->plays, 1);
    // Sound starts with isOn true, so one tap delivers a single 0. The exact match also shows that
    // the initial state was not reported as a change.
    u.Tap({300, 500}, {300, 500});
    EXPECT_EQ(screen->GetComponent<Screen>()->toggles, (std::vector<int>{0}));
    auto* src = screen->Find("Sound")->GetComponent<AudioSource>();
    ASSERT_TRUE(src->clip);
    EXPECT_FLOAT_EQ(src->volume, 0.5f);
}
