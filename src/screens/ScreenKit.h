#pragma once
// Helpers the screens share: translated labels, desktop shortcuts, one action per frame, and the
// on-screen rectangle of a control (for the autoplay bot, which taps by position).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"
#include "engine/serial/nrbf/Value.h"
#include "engine/ui/RectTransform.h"

class Language;

namespace screens {

// The screen template of this class name: the data file "Screens/<name>", read once; when it is
// missing or broken, one log line and `fallback` (a bare screen that still works).
engine::TemplatePtr LoadScreen(const std::string& name, engine::Template::Factory fallback);
// The same with a bare screen of that name filling the canvas, given its screen component by `add`.
engine::TemplatePtr LoadScreen(const std::string& name, std::function<void(engine::Object&)> add);

// The game's language table, if the scene has one.
const Language* FindLanguage(engine::World& world);
// Whether the loaded language is written right to left (rows of tabs and lines start on the right).
bool RightToLeft(engine::World& world);
// The translation of `key`, or `key` itself when no language table is up.
std::string Tr(engine::World& world, const std::string& key);
// Every label under `root` takes the language's font; labels whose object name begins with "txt" hold
// a translation key as their authored text and are translated.
void LocaliseLabels(engine::Object& root);

// The scale (at most 1) at which a panel of `size` canvas units fits the canvas `screen` is drawn on,
// with a small margin: a tall dialog on a landscape window is shrunk instead of cut off.
float FitScale(const engine::Object& screen, engine::Vec2 size);

// Shows or hides an object that may be missing.
void SetActive(const engine::Ref<engine::Object>& obj, bool active);
bool IsShown(const engine::Ref<engine::Object>& obj);
// Clicks the button on `obj` when it is shown; false when it is not.
bool ClickIfShown(const engine::Ref<engine::Object>& obj);

// A shown copy of `icon` under `layer`, at the icon's place (at `scale`, else the icon's): a diamond or
// key that flies off to its counter while the icon stays.
engine::Object* FlyingCopy(engine::Object& icon, engine::Object* layer, std::optional<float> scale = {});
// A dialog's entrance: its panel grows from 0.6 to full size in 0.25 s, on real time (a dialog may stop
// game time).
void PopIn(const engine::Ref<engine::Object>& panel);

// Escape / gamepad B and Enter / gamepad A pressed this frame. While a dialog lies over the screens
// (the rating prompt, the update notice, the ad notice) the keys are the dialog's: the screens under it read
// them as not pressed, and the dialog asks with `dialog` set.
bool BackPressed(engine::World& world, bool dialog = false);
bool MainPressed(engine::World& world, bool dialog = false);
// Whether a dialog that takes the keys is up.
bool DialogUp(engine::World& world);

// The rectangle of `obj` in pointer pixels (origin top-left); empty when it is missing or hidden.
engine::RectF PointerRect(const engine::Ref<engine::Object>& obj);

// Entries of the progress records (tip, crm, unlocked, mission): a missing or mistyped entry reads as
// false / `def`, and writing replaces it.
bool RecordBool(const nrbf::MapPtr& map, const std::string& key);
void SetRecordBool(const nrbf::MapPtr& map, const std::string& key, bool value);
int RecordInt(const nrbf::MapPtr& map, const std::string& key, int def = 0);
void SetRecordInt(const nrbf::MapPtr& map, const std::string& key, int value);
// Whether entry `index` of a Boolean record array is set (false when out of range).
bool ArrayBool(const nrbf::BoolArray& array, size_t index);

// Where a finger would tap to move the level loop on from the screen that is up: the level-complete
// claim, the game-over continue / try again, the unlock offer's get it or lose it, the chest room's next
// closed chest, key offer or continue, the close button of the challenges or missions screen (pointer
// pixels); empty when none of them waits. With `declineContinue` the game-over screen's no thanks /
// try again is tapped in place of its continue (empty until no thanks is shown).
engine::RectF LoopTapTarget(engine::World& world, bool declineContinue = false);

// Lets one action through per frame: a button pressed twice in one frame acts once.
class OncePerFrame {
  public:
    bool Take(uint64_t frame) {
        if (frame == frame_) return false;
        frame_ = frame;
        return true;
    }

  private:
    uint64_t frame_ = ~uint64_t(0);
};

}  // namespace screens
