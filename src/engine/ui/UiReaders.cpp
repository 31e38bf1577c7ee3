// The fields of the UI components, for data files and template copies, so screen layouts can live in
// template files.
#include "engine/ui/UiReaders.h"

#include <algorithm>

#include "engine/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiModel.h"

namespace engine {

namespace {

using nlohmann::json;

// Kept apart from Graphic::Fields so that Image and Label can include the same set. Their own
// Fields overrides replace Graphic's, so a further graphic type with its own list must include
// this one too or lose both fields.
const FieldSet<Graphic>& GraphicFields() {
    // Built on the first call and kept until the program ends, so the pointers that the Fields
    // methods hand out stay valid.
    static const auto fields =
        FieldSet<Graphic>().Value("color", &Graphic::color).Value("raycastTarget", &Graphic::raycastTarget);
    return fields;
}

// Button, Toggle and Dropdown include this set. A field added here becomes readable on all three,
// while one added to a single control's list stays with that control.
const FieldSet<Selectable>& SelectableFields() {
    // The transition strings are what data files hold: renaming an enumerator in C++ leaves the
    // files working, changing a string here does not. targetGraphic points at another component,
    // so it is listed with Path instead of Value.
    static const auto fields = FieldSet<Selectable>()
                                   .Value("interactable", &Selectable::interactable)
                                   .Enum("transition", &Selectable::transition,
                                         {{"None", Selectable::Transition::None},
                                          {"ColorTint", Selectable::Transition::ColorTint},
                                          {"Scale", Selectable::Transition::Scale},
                                          {"TintAndScale", Selectable::Transition::TintAndScale}})
                                   .Value("pressedScale", &Selectable::pressedScale)
                                   .Value("normalColor", &Selectable::normalColor)
                                   .Value("pressedColor", &Selectable::pressedColor)
                                   .Value("disabledColor", &Selectable::disabledColor)
                                   .Path("targetGraphic", &Selectable::targetGraphic);
    return fields;
}

// The rect is applied once its fields are read, so children laid out by the template see its size.
void ApplyRect(RectTransform& rt, const FieldReader& r) {
    // Runs after the anchors, pivot and size are set, so the rect is worked out from their final
    // values. One of the two branches runs in either case: a file that gives no anchoredPosition
    // still gets its rect applied.
    Vec2 p;
    if (r.Read("anchoredPosition", p))
        rt.SetAnchoredPosition(p);
    else
        rt.Apply();
}

// Graphics need a rect: one is added when the file has not given the object one first.
template <class T>
void RegisterGraphic(const char* type) {
    // The rect is ensured before the graphic is added, so the component starts on an object that
    // has one. The lambda keeps the pointer, not a copy of the text, so callers must pass a string
    // that outlives the registration, such as a literal.
    ComponentRegistry::Register(type, [type](Object& o, const json& j, TemplateContext& ctx) -> Component* {
        EnsureRect(o);
        return ComponentRegistry::ReadDescribed(*o.AddComponent<T>(), o, j, ctx, type);
    });
}

}  // namespace

const FieldList* RectTransform::Fields() const {
    // anchoredPosition has an empty reader because ApplyRect reads it once the other fields are
    // in; the entry keeps the name in the list. Setting it here could place a rect whose anchors
    // or size were still to come.
    static const auto fields =
        FieldSet<RectTransform>()
            .Value("anchorMin", &RectTransform::anchorMin)
            .Value("anchorMax", &RectTransform::anchorMax)
            .Value("pivot", &RectTransform::pivot)
            .Value("sizeDelta", &RectTransform::sizeDelta)
            .Custom("anchoredPosition", [](RectTransform&, const json&, const FieldReader&) {})
            .After(ApplyRect);
    return &fields;
}

const FieldList* Canvas::Fields() const {
    // A new scale or render mode needs its string added here before a layout file can name it.
    static const auto fields =
        FieldSet<Canvas>()
            .Value("referenceResolution", &Canvas::referenceResolution)
            .Value("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Value("scaleFactor", &Canvas::scaleFactor)
            .Enum("scaleMode", &Canvas::scaleMode,
                  {{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
                   {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}})
            .Enum("renderMode", &Canvas::renderMode,
                  {{"Overlay", Canvas::RenderMode::Overlay}, {"Camera", Canvas::RenderMode::Camera}})
            .Value("planeDistance", &Canvas::planeDistance)
            .Value("sortingOrder", &Canvas::sortingOrder);
    return &fields;
}

const FieldList* CanvasGroup::Fields() const {
    static const auto fields = FieldSet<CanvasGroup>()
                                   .Value("alpha", &CanvasGroup::alpha)
                                   .Value("interactable", &CanvasGroup::interactable)
                                   .Value("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    return &fields;
}

// RectMask has nothing to configure, yet it returns an empty list and not null, so callers can
// treat it like the other components.
const FieldList* RectMask::Fields() const {
    static const FieldSet<RectMask> fields;
    return &fields;
}

const FieldList* Graphic::Fields() const {
    return &GraphicFields();
}

const FieldList* Image::Fields() const {
    // sprite goes through SetSprite because the file gives a name, not the picture itself. The key
    // imageType fills the member called type, so a search for one spelling misses the other.
    static const auto fields =
        FieldSet<Image>()
            .Include(&GraphicFields())
            .Value("sprite", [](Image& img, const std::string& name) { img.SetSprite(name); })
            .Enum("imageType", &Image::type,
                  {{"Simple", Image::Type::Simple},
                   {"Sliced", Image::Type::Sliced},
                   {"Filled", Image::Type::Filled}})
            .Enum("fillMethod", &Image::fillMethod,
                  {{"Horizontal", Image::FillMethod::Horizontal},
                   {"Vertical", Image::FillMethod::Vertical},
                   {"Radial360", Image::FillMethod::Radial360}})
            .Value("fillOrigin", &Image::fillOrigin)
            .Value("fillClockwise", &Image::fillClockwise)
            .Value("fillAmount", &Image::fillAmount)
            .Value("preserveAspect", &Image::preserveAspect)
            .Value("fillCenter", &Image::fillCenter)
            .Value("nativeSize", [](Image& img, bool native) {
                // A request, not a stored setting: true sizes the image while it is being read,
                // and false leaves the rect as it is.
                if (native) img.SetNativeSize();
            });
    return &fields;
}

const FieldList* Label::Fields() const {
    // color comes from the shared graphic set while outlineColor is the label's own, so an
    // animated Color track changes the text colour and leaves the outline's alone.
    static const auto fields = FieldSet<Label>()
                                   .Include(&GraphicFields())
                                   .Value("text", &Label::text)
                                   .Value("font", &Label::font)
                                   .Value("fontSize", &Label::fontSize)
                                   .Enum("alignment", &Label::alignment,
                                         {{"UpperLeft", TextAnchor::UpperLeft},
                                          {"UpperCenter", TextAnchor::UpperCenter},
                                          {"UpperRight", TextAnchor::UpperRight},
                                          {"MiddleLeft", TextAnchor::MiddleLeft},
                                          {"MiddleCenter", TextAnchor::MiddleCenter},
                                          {"MiddleRight", TextAnchor::MiddleRight},
                                          {"LowerLeft", TextAnchor::LowerLeft},
                                          {"LowerCenter", TextAnchor::LowerCenter},
                                          {"LowerRight", TextAnchor::LowerRight}})
                                   .Value("richText", &Label::richText)
                                   .Value("wrap", &Label::wrap)
                                   .Value("autoSize", &Label::autoSize)
                                   .Value("minSize", &Label::minSize)
                                   .Value("maxSize", &Label::maxSize)
                                   .Value("oneLineFrom", &Label::oneLineFrom)
                                   .Value("condense", &Label::condense)
                                   .Value("outline", &Label::outline)
                                   .Value("outlineColor", &Label::outlineColor)
                                   .Value("lineSpacing", &Label::lineSpacing);
    return &fields;
}

const FieldList* Selectable::Fields() const {
    return &SelectableFields();
}

const FieldList* Button::Fields() const {
    // Calls covers the part of a UiEvent that can be written as data: a method name on a target
    // component. Listeners added in code have no entry here and do not travel with a copy.
    static const auto fields =
        FieldSet<Button>().Include(&SelectableFields()).Calls("onClick", &Button::onClick);
    return &fields;
}

const FieldList* Toggle::Fields() const {
    // isOn is bound straight to the member, with no function in between that would fire
    // onValueChanged for a toggle that starts on.
    static const auto fields = FieldSet<Toggle>()
                                   .Include(&SelectableFields())
                                   .Value("isOn", &Toggle::isOn)
                                   .Path("graphic", &Toggle::graphic)
                                   .Calls("onValueChanged", &Toggle::onValueChanged);
    return &fields;
}

const FieldList* Dropdown::Fields() const {
    static const auto fields = FieldSet<Dropdown>()
                                   .Include(&SelectableFields())
                                   .Custom("options",
                                           [](Dropdown& d, const json& v, const FieldReader& r) {
                                               if (!v.is_array())
                                                   return r.Bad("options", "an array of strings");
                                               // Entries are checked one at a time, so those before
                                               // a wrong one are already in options: ["Low", 3,
                                               // "High"] adds Low, reports the 3 and never reaches
                                               // High. An empty array adds nothing.
                                               for (const json& o : v) {
                                                   if (!o.is_string())
                                                       return r.Bad("options", "an array of strings");
                                                   d.options.push_back(o.get<std::string>());
                                               }
                                           })
                                   .Path("captionText", &Dropdown::captionText)
                                   .Calls("onValueChanged", &Dropdown::onValueChanged)
                                   .Value("itemHeight", &Dropdown::itemHeight)
                                   .Value("maxVisibleItems", &Dropdown::maxVisibleItems)
                                   .Value("itemFontSize", &Dropdown::itemFontSize)
                                   .Value("listColor", &Dropdown::listColor)
                                   .Value("itemTextColor", &Dropdown::itemTextColor)
                                   .Value("selectedColor", &Dropdown::selectedColor);
    return &fields;
}

const FieldList* ScrollRect::Fields() const {
    // For these events, a call written without an argument receives the event's first value if
    // that is a bool, an integer, a float or a string. A value of another type, such as a vector,
    // arrives as an empty argument.
    static const auto fields = FieldSet<ScrollRect>()
                                   .Path("content", &ScrollRect::content)
                                   .Path("viewport", &ScrollRect::viewport)
                                   .Value("horizontal", &ScrollRect::horizontal)
                                   .Value("vertical", &ScrollRect::vertical)
                                   .Enum("movement", &ScrollRect::movement,
                                         {{"Unrestricted", ScrollRect::Movement::Unrestricted},
                                          {"Elastic", ScrollRect::Movement::Elastic},
                                          {"Clamped", ScrollRect::Movement::Clamped}})
                                   .Value("elasticity", &ScrollRect::elasticity)
                                   .Value("inertia", &ScrollRect::inertia)
                                   .Value("decelerationRate", &ScrollRect::decelerationRate)
                                   .Calls("onValueChanged", &ScrollRect::onValueChanged)
                                   .Calls("onBeginDrag", &ScrollRect::onBeginDrag)
                                   .Calls("onEndDrag", &ScrollRect::onEndDrag);
    return &fields;
}

const FieldList* PointerListener::Fields() const {
    // With its six events open to data, an object can answer pointer input through calls named in
    // a template, without a handler class of its own.
    static const auto fields = FieldSet<PointerListener>()
                                   .Value("press", &PointerListener::press)
                                   .Value("drag", &PointerListener::drag)
                                   .Calls("onDown", &PointerListener::onDown)
                                   .Calls("onUp", &PointerListener::onUp)
                                   .Calls("onClick", &PointerListener::onClick)
                                   .Calls("onBeginDrag", &PointerListener::onBeginDrag)
                                   .Calls("onDrag", &PointerListener::onDrag)
                                   .Calls("onEndDrag", &PointerListener::onEndDrag);
    return &fields;
}

namespace {

// The animator's UI tracks: a rect's anchored position, a group's (else a graphic's) alpha, an image's
// fill and a graphic's colour.
void WriteAnimatedUi(Object& o, AnimTrack::Property property, const Vec4& v) {
    // v is read according to the property: x and y for a position, x alone for alpha and fill, all
    // four for a colour. An object without the matching component is passed over silently.
    switch (property) {
        case AnimTrack::Property::AnchoredPosition:
            if (auto* rt = o.GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vec2(v.x, v.y));
            break;
        // A group takes the alpha when there is one, and a graphic on the same object keeps its
        // own. Without a group the value goes to color.a, which a Color track also writes, so with
        // both tracks the later write wins.
        case AnimTrack::Property::Alpha:
            if (auto* group = o.GetComponent<CanvasGroup>())
                group->alpha = v.x;
            else if (auto* g = o.GetComponent<Graphic>())
                g->color.a = v.x;
            break;
        case AnimTrack::Property::Fill:
            // An animated value can overshoot its range: 1.08 is held at 1 and -0.05 at 0.
            if (auto* img = o.GetComponent<Image>()) img->fillAmount = std::clamp(v.x, 0.f, 1.f);
            break;
        case AnimTrack::Property::Color:
            if (auto* g = o.GetComponent<Graphic>()) g->color = Color(v.x, v.y, v.z, v.w);
            break;
        default:
            break;
    }
}

}  // namespace

// Makes the UI types loadable by name, so it must run before a template that uses them is read.
// The string given with each type is the one data files hold, and renaming it breaks those files.
void RegisterUiComponents() {
    // Handing over a function lets the animator drive UI components without calling them by type.
    Animator::SetUiWriter(&WriteAnimatedUi);
    ComponentRegistry::Register(
        "RectTransform", [](Object& o, const json& j, TemplateContext& ctx) -> Component* {
            // Uses EnsureRect instead of adding a component, because a graphic listed earlier on
            // the object may already have brought a rect, and the fields must go to that one.
            return ComponentRegistry::ReadDescribed(EnsureRect(o), o, j, ctx, "RectTransform");
        });
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<RectMask>("RectMask");
    ComponentRegistry::Register<UiModel>("UiModel");
    RegisterGraphic<Image>("Image");
    RegisterGraphic<Label>("Label");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<Dropdown>("Dropdown");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<PointerListener>("PointerListener");
    // Audio components are registered from here as well, so one call to this function covers both
    // kinds.
    RegisterAudioComponents();
}

}  // namespace engine
