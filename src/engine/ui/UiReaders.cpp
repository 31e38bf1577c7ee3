// Data-file readers for the UI and audio components, so screen layouts can live in template files.
#include "engine/ui/UiReaders.h"

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

using nlohmann::json;

struct Reader {
    Object& obj;
    const json& j;
    TemplateContext& ctx;
    const char* type;

    void Bad(const char* key, const char* what) const {
        ctx.Error(obj.name + ": " + type + " '" + key + "' must be " + what);
    }
    const json* Get(const char* key) const {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    void Num(const char* key, float& out) const {
        if (const json* v = Get(key)) {
            if (v->is_number())
                out = v->get<float>();
            else
                Bad(key, "a number");
        }
    }
    void Int(const char* key, int& out) const {
        if (const json* v = Get(key)) {
            if (v->is_number_integer())
                out = v->get<int>();
            else
                Bad(key, "a whole number");
        }
    }
    void Bool(const char* key, bool& out) const {
        if (const json* v = Get(key)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                Bad(key, "true or false");
        }
    }
    void Str(const char* key, std::string& out) const {
        if (const json* v = Get(key)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                Bad(key, "a string");
        }
    }
    bool Vec(const char* key, Vec2& out) const {
        const json* v = Get(key);
        if (!v) return false;
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
            Bad(key, "an array of two numbers");
            return false;
        }
        out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
        return true;
    }
    // [r, g, b(, a)] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    void Col(const char* key, Color& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < v->size(); ++i) {
                if (!(*v)[i].is_number()) return Bad(key, "a colour");
                c[i] = (*v)[i].get<float>();
            }
            out = {c[0], c[1], c[2], c[3]};
            return;
        }
        if (v->is_string()) {
            auto spans = ParseRichText("<color=" + v->get<std::string>() + ">x</color>", 1);
            if (spans.size() == 1 && spans[0].hasColor) {
                out = spans[0].color;
                return;
            }
        }
        Bad(key, "a colour ([r, g, b, a] or \"#RRGGBB\")");
    }
    template <class E>
    void Enum(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) const {
        const json* v = Get(key);
        if (!v) return;
        if (v->is_string())
            for (const auto& [n, e] : names)
                if (v->get<std::string>() == n) {
                    out = e;
                    return;
                }
        Bad(key, "one of the known names");
    }
    // A reference to an object of the copy by path, set once the whole tree exists.
    template <class T, class F>
    void Path(const char* key, F assign) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_string()) return Bad(key, "a path");
        std::string path = v->get<std::string>();
        TemplateContext* c = &ctx;
        std::string where = obj.name;
        c->Defer([c, path, where, assign, key = std::string(key)] {
            Object* target = c->Resolve(path);
            T* comp = target ? target->GetComponent<T>() : nullptr;
            if (!comp)
                c->Error(where + ": '" + key + "' names no suitable object: " + path);
            else
                assign(comp);
        });
    }
    // [{"target": path, "method": name, "arg": value}]
    template <class Ev>
    void Calls(const char* key, Ev& ev, Component* self) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array()) return Bad(key, "an array of calls");
        Ref<Component> owner(self);
        for (const json& call : *v) {
            if (!call.is_object() || !call.contains("method") || !call["method"].is_string()) {
                Bad(key, "an array of {\"target\": path, \"method\": name}");
                continue;
            }
            std::string path = call.value("target", std::string());
            std::string method = call["method"].get<std::string>();
            MethodArg arg;
            if (auto a = call.find("arg"); a != call.end()) {
                if (a->is_number_integer())
                    arg = a->get<int>();
                else if (a->is_number())
                    arg = a->get<float>();
                else if (a->is_string())
                    arg = a->get<std::string>();
            }
            TemplateContext* c = &ctx;
            std::string where = obj.name;
            Ev* target = &ev;
            c->Defer([c, owner, target, path, method, arg, where] {
                if (!owner) return;
                Object* o = c->Resolve(path);
                Component* found = nullptr;
                if (o)
                    for (const auto& comp : o->Components())
                        if (comp->HasMethod(method)) found = comp.get();
                if (!found)
                    c->Error(where + ": no component at '" + path + "' has a method " + method);
                else
                    target->AddCall(found, method, arg);
            });
        }
    }
};

void ReadGraphic(const Reader& r, Graphic& g) {
    r.Col("color", g.color);
    r.Bool("raycastTarget", g.raycastTarget);
}

void ReadSelectable(const Reader& r, Selectable& s) {
    r.Bool("interactable", s.interactable);
    r.Enum("transition", s.transition,
           {{"None", Selectable::Transition::None},
            {"ColorTint", Selectable::Transition::ColorTint},
            {"Scale", Selectable::Transition::Scale},
            {"TintAndScale", Selectable::Transition::TintAndScale}});
    r.Num("pressedScale", s.pressedScale);
    r.Col("normalColor", s.normalColor);
    r.Col("pressedColor", s.pressedColor);
    r.Col("disabledColor", s.disabledColor);
    Ref<Selectable> self(&s);
    r.Path<Graphic>("targetGraphic", [self](Graphic* g) {
        if (self) self->targetGraphic = g;
    });
}

template <class T, class F>
void Add(const char* type, F read) {
    ComponentRegistry::Register(type,
                                [type, read](Object& o, const json& j, TemplateContext& ctx) -> Component* {
                                    Reader r{o, j, ctx, type};
                                    if (!j.is_object()) {
                                        ctx.Error(o.name + ": " + type + " must be an object");
                                        return nullptr;
                                    }
                                    return read(r);
                                });
}

}  // namespace

void RegisterUiComponents() {
    Add<RectTransform>("RectTransform", [](const Reader& r) -> Component* {
        RectTransform& rt = EnsureRect(r.obj);
        r.Vec("anchorMin", rt.anchorMin);
        r.Vec("anchorMax", rt.anchorMax);
        r.Vec("pivot", rt.pivot);
        r.Vec("sizeDelta", rt.sizeDelta);
        Vec2 p;
        if (r.Vec("anchoredPosition", p))
            rt.SetAnchoredPosition(p);
        else
            rt.Apply();
        return &rt;
    });
    Add<Canvas>("Canvas", [](const Reader& r) -> Component* {
        auto* c = r.obj.AddComponent<Canvas>();
        r.Vec("referenceResolution", c->referenceResolution);
        r.Num("matchWidthOrHeight", c->matchWidthOrHeight);
        r.Num("scaleFactor", c->scaleFactor);
        r.Enum("scaleMode", c->scaleMode,
               {{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
                {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}});
        r.Enum("renderMode", c->renderMode,
               {{"Overlay", Canvas::RenderMode::Overlay}, {"Camera", Canvas::RenderMode::Camera}});
        r.Num("planeDistance", c->planeDistance);
        r.Int("sortingOrder", c->sortingOrder);
        return c;
    });
    Add<CanvasGroup>("CanvasGroup", [](const Reader& r) -> Component* {
        auto* g = r.obj.AddComponent<CanvasGroup>();
        r.Num("alpha", g->alpha);
        r.Bool("interactable", g->interactable);
        r.Bool("blocksRaycasts", g->blocksRaycasts);
        return g;
    });
    Add<RectMask>("RectMask", [](const Reader& r) -> Component* { return r.obj.AddComponent<RectMask>(); });
    Add<Image>("Image", [](const Reader& r) -> Component* {
        EnsureRect(r.obj);
        auto* img = r.obj.AddComponent<Image>();
        ReadGraphic(r, *img);
        std::string sprite;
        r.Str("sprite", sprite);
        if (!sprite.empty()) img->SetSprite(sprite);
        r.Enum("imageType", img->type,
               {{"Simple", Image::Type::Simple},
                {"Sliced", Image::Type::Sliced},
                {"Filled", Image::Type::Filled}});
        r.Enum("fillMethod", img->fillMethod,
               {{"Horizontal", Image::FillMethod::Horizontal},
                {"Vertical", Image::FillMethod::Vertical},
                {"Radial360", Image::FillMethod::Radial360}});
        r.Int("fillOrigin", img->fillOrigin);
        r.Bool("fillClockwise", img->fillClockwise);
        r.Num("fillAmount", img->fillAmount);
        r.Bool("preserveAspect", img->preserveAspect);
        r.Bool("fillCenter", img->fillCenter);
        bool native = false;
        r.Bool("nativeSize", native);
        if (native) img->SetNativeSize();
        return img;
    });
    Add<Label>("Label", [](const Reader& r) -> Component* {
        EnsureRect(r.obj);
        auto* l = r.obj.AddComponent<Label>();
        ReadGraphic(r, *l);
        r.Str("text", l->text);
        r.Str("font", l->font);
        r.Num("fontSize", l->fontSize);
        r.Enum("alignment", l->alignment,
               {{"UpperLeft", TextAnchor::UpperLeft},
                {"UpperCenter", TextAnchor::UpperCenter},
                {"UpperRight", TextAnchor::UpperRight},
                {"MiddleLeft", TextAnchor::MiddleLeft},
                {"MiddleCenter", TextAnchor::MiddleCenter},
                {"MiddleRight", TextAnchor::MiddleRight},
                {"LowerLeft", TextAnchor::LowerLeft},
                {"LowerCenter", TextAnchor::LowerCenter},
                {"LowerRight", TextAnchor::LowerRight}});
        r.Bool("richText", l->richText);
        r.Bool("wrap", l->wrap);
        r.Bool("autoSize", l->autoSize);
        r.Num("minSize", l->minSize);
        r.Num("maxSize", l->maxSize);
        r.Num("outline", l->outline);
        r.Col("outlineColor", l->outlineColor);
        r.Num("lineSpacing", l->lineSpacing);
        return l;
    });
    Add<Button>("Button", [](const Reader& r) -> Component* {
        auto* b = r.obj.AddComponent<Button>();
        ReadSelectable(r, *b);
        r.Calls("onClick", b->onClick, b);
        return b;
    });
    Add<Toggle>("Toggle", [](const Reader& r) -> Component* {
        auto* t = r.obj.AddComponent<Toggle>();
        ReadSelectable(r, *t);
        r.Bool("isOn", t->isOn);
        Ref<Toggle> self(t);
        r.Path<Graphic>("graphic", [self](Graphic* g) {
            if (self) self->graphic = g;
        });
        r.Calls("onValueChanged", t->onValueChanged, t);
        return t;
    });
    Add<Dropdown>("Dropdown", [](const Reader& r) -> Component* {
        auto* d = r.obj.AddComponent<Dropdown>();
        ReadSelectable(r, *d);
        if (const json* opts = r.Get("options")) {
            if (!opts->is_array())
                r.Bad("options", "an array of strings");
            else
                for (const json& o : *opts)
                    if (o.is_string()) d->options.push_back(o.get<std::string>());
        }
        Ref<Dropdown> self(d);
        r.Path<Label>("captionText", [self](Label* l) {
            if (self) self->captionText = l;
        });
        r.Calls("onValueChanged", d->onValueChanged, d);
        return d;
    });
    Add<ScrollRect>("ScrollRect", [](const Reader& r) -> Component* {
        auto* s = r.obj.AddComponent<ScrollRect>();
        r.Bool("horizontal", s->horizontal);
        r.Bool("vertical", s->vertical);
        r.Enum("movement", s->movement,
               {{"Unrestricted", ScrollRect::Movement::Unrestricted},
                {"Elastic", ScrollRect::Movement::Elastic},
                {"Clamped", ScrollRect::Movement::Clamped}});
        r.Num("elasticity", s->elasticity);
        r.Bool("inertia", s->inertia);
        r.Num("decelerationRate", s->decelerationRate);
        Ref<ScrollRect> self(s);
        r.Path<RectTransform>("content", [self](RectTransform* c) {
            if (self) self->content = c;
        });
        r.Path<RectTransform>("viewport", [self](RectTransform* v) {
            if (self) self->viewport = v;
        });
        r.Calls("onBeginDrag", s->onBeginDrag, s);
        r.Calls("onEndDrag", s->onEndDrag, s);
        return s;
    });
    Add<AudioSource>("AudioSource", [](const Reader& r) -> Component* {
        auto* a = r.obj.AddComponent<AudioSource>();
        std::string clip;
        r.Str("clip", clip);
        if (!clip.empty()) a->SetClip(clip);
        r.Num("volume", a->volume);
        r.Bool("loop", a->loop);
        r.Bool("playOnAwake", a->playOnAwake);
        return a;
    });
}

}  // namespace engine
