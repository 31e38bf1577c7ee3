/*
 * Shared helpers for the screens. LoadScreen registers the component types, then builds a template
 * from the layout file or from a factory. The label helpers all go through FindLanguage and the
 * key helpers through DialogUp, which shares ScreenUp with LoopTapTarget. Object references are
 * checked before use, so a part missing from a layout makes a helper do nothing or return an empty
 * result. The record helpers at the end read and write typed entries of maps that may be null.
 */
#include "screens/ScreenKit.h"

#include <algorithm>
#include <functional>

#include "core/GameManager.h"
#include "engine/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "localisation/Language.h"
#include "screens/BtnUnlock.h"
#include "screens/LandscapeRect.h"
#include "screens/RightToLeftLayout.h"
#include "screens/ScrollSanp.h"
#include "screens/UI.h"
#include "screens/UIAd.h"
#include "screens/UIAndroidRate.h"
#include "screens/UIBonus.h"
#include "screens/UIChallenge.h"
#include "screens/UIChallengeItem.h"
#include "screens/UIChallengeSpot.h"
#include "screens/UIChest.h"
#include "screens/UIChestItem.h"
#include "screens/UICompletedItem.h"
#include "screens/UIGame.h"
#include "screens/UIGameOver.h"
#include "screens/UILevelComplete.h"
#include "screens/UIMission.h"
#include "screens/UIMissionItem.h"
#include "screens/UIStore.h"
#include "screens/UIStoreItem.h"
#include "screens/UIUnlock.h"
#include "screens/UIUpdate.h"

using engine::Object;

namespace screens {

namespace {

void RegisterScreenComponents() {
    // The static initialiser runs the registrations on the first call only; later calls just pass
    // over it. A new screen component that a layout file names has to be added to this list.
    static const bool once = [] {
        // The screens' files name the engine's UI, audio and effect types.
        engine::RegisterEngineComponents();
        engine::ComponentRegistry::Register<ScrollSanp>("ScrollSanp");
        engine::ComponentRegistry::Register<UIGame>("UIGame");
        engine::ComponentRegistry::Register<UIGameOver>("UIGameOver");
        engine::ComponentRegistry::Register<UILevelComplete>("UILevelComplete");
        engine::ComponentRegistry::Register<UIMission>("UIMission");
        engine::ComponentRegistry::Register<UIMissionItem>("UIMissionItem");
        engine::ComponentRegistry::Register<UIChallenge>("UIChallenge");
        engine::ComponentRegistry::Register<UIChallengeItem>("UIChallengeItem");
        engine::ComponentRegistry::Register<UIBonus>("UIBonus");
        engine::ComponentRegistry::Register<UIChallengeSpot>("UIChallengeSpot");
        engine::ComponentRegistry::Register<UICompletedItem>("UICompletedItem");
        engine::ComponentRegistry::Register<UIUnlock>("UIUnlock");
        engine::ComponentRegistry::Register<UIChest>("UIChest");
        engine::ComponentRegistry::Register<UIChestItem>("UIChestItem");
        engine::ComponentRegistry::Register<BtnUnlock>("BtnUnlock");
        engine::ComponentRegistry::Register<LandscapeRect>("LandscapeRect");
        engine::ComponentRegistry::Register<LeftToRight>("LeftToRight");
        engine::ComponentRegistry::Register<UIStore>("UIStore");
        engine::ComponentRegistry::Register<UIStoreItem>("UIStoreItem");
        return true;
    }();
    (void)once;
}

}  // namespace

engine::TemplatePtr LoadScreen(const std::string& name, engine::Template::Factory fallback) {
    // Must come before FromJson, since a layout refers to its components by their registered
    // names.
    RegisterScreenComponents();
    const std::string path = "Screens/" + name;
    if (auto text = engine::Resources::LoadText(path, {".json"})) {
        std::string error;
        // A layout that fails to parse falls through to the bare screen, with the parser's message
        // in the log.
        if (engine::TemplatePtr t = engine::Template::FromJson(name, *text, &error)) return t;
        engine::LogWarn("screen '" + path + "': " + error + "; drawing a bare screen");
    } else {
        engine::LogWarn("screen '" + path + "' is missing; drawing a bare screen");
    }
    return engine::Template::FromFactory(name, std::move(fallback));
}

engine::TemplatePtr LoadScreen(const std::string& name, std::function<void(Object&)> add) {
    // Name and add are captured by value because the template keeps this factory and runs it after
    // LoadScreen has returned.
    return LoadScreen(name, [name, add](engine::World& world, Object* parent) {
        Object* root = engine::CreateUiObject(world, name, parent);
        root->GetComponent<engine::RectTransform>()->SetStretch();
        add(*root);
        return root;
    });
}

const Language* FindLanguage(engine::World& world) {
    return world.FindComponent<Language>();
}

bool RightToLeft(engine::World& world) {
    const Language* lang = FindLanguage(world);
    if (!lang) return false;
    const std::string& name = lang->LanguageName();
    // The comparison is exact, so a right-to-left language under any other name or spelling is
    // laid out left to right.
    return name == "Arabic" || name == "Farsi" || name == "Hebrew" || name == "Urdu";
}

std::string Tr(engine::World& world, const std::string& key) {
    const Language* lang = FindLanguage(world);
    return lang ? lang->Get(key) : key;
}

void LocaliseLabels(Object& root) {
    const Language* lang = FindLanguage(root.GetWorld());
    // A std::function rather than a plain lambda, because it has to call itself for the children.
    std::function<void(Object&)> visit = [&](Object& o) {
        if (auto* label = o.GetComponent<engine::Label>()) {
            if (lang && !lang->font.empty()) label->font = lang->font;
            // A text the table does not know (a developer control) stays as authored.
            if (o.name.rfind("txt", 0) == 0 && lang)
                if (std::string t = lang->Get(label->text); !t.empty()) label->text = t;
        }
        for (Object* c : o.Children()) visit(*c);
    };
    visit(root);
}

float FitScale(const Object& screen, engine::Vec2 size) {
    const auto* canvas = screen.GetComponentInParent<engine::Canvas>();
    if (!canvas || size.x <= 0 || size.y <= 0) return 1;
    const engine::Vec2 room = canvas->Size();
    if (room.x <= 0 || room.y <= 0) return 1;
    // The tighter side decides. A panel of 1000 x 1600 on a canvas of 2000 x 1200 gets min(1,
    // 1.96, 0.7275) = 0.7275; a small panel stays at 1 and is never enlarged.
    return std::min({1.f, room.x * 0.98f / size.x, room.y * 0.97f / size.y});
}

void SetActive(const engine::Ref<Object>& obj, bool active) {
    if (Object* o = obj.Get()) o->SetActive(active);
}

bool IsShown(const engine::Ref<Object>& obj) {
    const Object* o = obj.Get();
    // ActiveInHierarchy also takes the parents into account: an object that is itself active under
    // a hidden panel does not count as shown.
    return o && o->ActiveInHierarchy();
}

bool ClickIfShown(const engine::Ref<Object>& obj) {
    if (!IsShown(obj)) return false;
    auto* button = obj.Get()->GetComponent<engine::Button>();
    if (!button) return false;
    // The true that follows means that a shown button was found and clicked, not that the button's
    // action had an effect.
    button->Click();
    return true;
}

Object* FlyingCopy(Object& icon, Object* layer, std::optional<float> scale) {
    Object* copy = engine::Template::FromObject(&icon)->Instantiate(icon.GetWorld(), layer);
    // The copy hangs under another parent than the icon, so its place is set explicitly after it
    // is made.
    copy->SetPosition(icon.Position());
    if (scale) copy->SetLocalScale(engine::Vec3(*scale));
    // The icon may be inactive when it is copied; the copy has to be visible regardless.
    copy->SetActive(true);
    return copy;
}

void PopIn(const engine::Ref<engine::Object>& panel) {
    Object* p = panel.Get();
    if (!p) return;
    // Set at once, so the panel is not seen at full size before the tween starts. OutBack carries
    // the scale slightly past 1 before it settles there.
    p->SetLocalScale(engine::Vec3(0.6f));
    engine::Tweens::Of(p->GetWorld())
        .Scale(p, 1.f, 0.25f)
        .SetEase(engine::Ease::OutBack)
        .SetIgnoreTimeScale();
}

bool BackPressed(engine::World& world, bool dialog) {
    // The key is tested first, so the search for dialogs is made only in a frame where it was
    // pressed.
    return world.GetInput().KeyPressed(engine::Input::kKeyEscape) && (dialog || !DialogUp(world));
}

bool MainPressed(engine::World& world, bool dialog) {
    return world.GetInput().KeyPressed(engine::Input::kKeyReturn) && (dialog || !DialogUp(world));
}

engine::RectF PointerRect(const engine::Ref<Object>& obj) {
    if (!IsShown(obj)) return {};
    auto* rt = obj.Get()->GetComponent<engine::RectTransform>();
    if (!rt) return {};
    engine::Vec3 c[4];
    rt->WorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    // Taking the extremes of all four corners gives the enclosing upright box even when the
    // control is rotated or mirrored.
    for (const auto& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float h = float(obj.Get()->GetWorld().Sys<engine::UiSystem>().ScreenHeight());
    // World y grows upwards and pointer y downwards, so the top edge is the height minus maxY. On
    // a screen 1920 high, a control from y 100 to 300 gives a top of 1620 and a height of 200.
    return {minX, h - maxY, maxX - minX, maxY - minY};
}

namespace {
// The screen of class T that is up, not being removed: looked up under the screen root, where every
// screen is a direct child named after its class (asked every frame by the bot, so no walk through the
// whole scene); a world without a game manager's screen root is searched.
template <class T>
T* ScreenUp(engine::World& world, const char* name) {
    const GameManager* gm = GameManager::Instance;
    const UI* ui = gm ? gm->ui.Get() : nullptr;
    T* screen = nullptr;
    if (ui) {
        const Object* o = ui->FindScreen(name);
        // An object of the right name that lacks the component T counts as no screen.
        screen = o ? o->GetComponent<T>() : nullptr;
    } else {
        screen = world.FindComponent<T>();
    }
    return screen && !screen->GetObject().IsDestroyed() ? screen : nullptr;
}
}  // namespace

bool DialogUp(engine::World& world) {
    return ScreenUp<UIAndroidRate>(world, "UIAndroidRate") || ScreenUp<UIUpdate>(world, "UIUpdate") ||
           ScreenUp<UIAd>(world, "UIAd");
}

// The order of the tests is the priority when several screens are up. The first one found answers
// for all: if its rectangle is empty, because its button is not shown yet, the screens further
// down are not tried and the bot has nothing to tap.
engine::RectF LoopTapTarget(engine::World& world, bool declineContinue) {
    // Over the loop's screens: the rating prompt is closed first, an ad notice is tapped away.
    if (auto* rate = ScreenUp<UIAndroidRate>(world, "UIAndroidRate")) return rate->CloseButtonRect();
    if (auto* ad = ScreenUp<UIAd>(world, "UIAd")) return ad->TapRect();
    if (auto* over = ScreenUp<UIGameOver>(world, "UIGameOver"))
        return declineContinue ? over->RestartButtonRect() : over->MainButtonRect();
    if (auto* done = ScreenUp<UILevelComplete>(world, "UILevelComplete")) return done->MainButtonRect();
    // A menu screen the loop may end on (a won challenge ends on the challenges list): its close button.
    if (auto* list = ScreenUp<UIChallenge>(world, "UIChallenge")) return list->MainButtonRect();
    if (auto* missions = ScreenUp<UIMission>(world, "UIMission")) return missions->MainButtonRect();
    if (auto* unlock = ScreenUp<UIUnlock>(world, "UIUnlock")) return unlock->BotTapRect();
    if (auto* chest = ScreenUp<UIChest>(world, "UIChest")) return chest->MainButtonRect();
    return {};
}

bool RecordBool(const nrbf::MapPtr& map, const std::string& key) {
    const nrbf::Value* v = map ? map->Find(key) : nullptr;
    // As gives null for an entry of another type, so a wrong type and a missing key end the same
    // way.
    const bool* b = v ? v->As<bool>() : nullptr;
    return b && *b;
}

void SetRecordBool(const nrbf::MapPtr& map, const std::string& key, bool value) {
    // With a null map the write is dropped without a log line.
    if (map) map->Set(key, nrbf::Value(value));
}

int RecordInt(const nrbf::MapPtr& map, const std::string& key, int def) {
    const nrbf::Value* v = map ? map->Find(key) : nullptr;
    // Only a 32-bit integer entry is accepted, which is why SetRecordInt converts to int32_t
    // before storing.
    const int32_t* i = v ? v->As<int32_t>() : nullptr;
    return i ? *i : def;
}

void SetRecordInt(const nrbf::MapPtr& map, const std::string& key, int value) {
    if (map) map->Set(key, nrbf::Value(int32_t(value)));
}

bool ArrayBool(const nrbf::BoolArray& array, size_t index) {
    // The null test must stay first, since the size and the element are read through the pointer.
    return array && index < array->size() && (*array)[index];
}

}  // namespace screens
