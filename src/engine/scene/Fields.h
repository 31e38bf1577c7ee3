#pragma once
// Field descriptions: the fields of a component type that a data file may set, said once. The same
// description reads a data-file node and points the references of a template copy into the copy, so a
// field added to it is read and copied alike.
//
//     const FieldList* Spinner::Fields() const {
//         static const auto fields = FieldSet<Spinner>()
//             .Value("speed", &Spinner::speed)                 // a number
//             .Value("radius", &Spinner::SetRadius)            // through a setter
//             .Enum("axis", &Spinner::axis, {{"X", Axis::X}, {"Y", Axis::Y}})
//             .Path("target", &Spinner::target);               // an object of the copy, by path
//         return &fields;
//     }
//     ComponentRegistry::Register<Spinner>("Spinner");
//
// Include this only in .cpp files (it brings in the JSON library).
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

namespace engine {

// One component node of a data file while it is read: typed getters that report a value of the wrong
// kind (naming the object, the component type and the key) and leave the field as it was.
class FieldReader {
  public:
    FieldReader(Object& obj, const nlohmann::json& node, TemplateContext& ctx, std::string type)
        : obj(obj), node(node), ctx(ctx), type(std::move(type)) {}

    Object& obj;
    const nlohmann::json& node;
    TemplateContext& ctx;
    std::string type;

    void Bad(const std::string& key, const char* what) const;
    const nlohmann::json* Get(const std::string& key) const;

    // Each reads the key when present; false when it is missing or of the wrong kind (reported).
    bool Read(const std::string& key, float& out) const;
    bool Read(const std::string& key, double& out) const;
    bool Read(const std::string& key, int& out) const;
    bool Read(const std::string& key, bool& out) const;
    bool Read(const std::string& key, std::string& out) const;
    bool Read(const std::string& key, Vec2& out) const;   // [x, y]
    bool Read(const std::string& key, Vec3& out) const;   // [x, y, z]
    bool Read(const std::string& key, Color& out) const;  // [r, g, b(, a)] in 0..1, "#RRGGBB" or "#RRGGBBAA"
    // A method argument: true/false, a whole number, a number or a string.
    bool ReadArg(const nlohmann::json& v, MethodArg& out) const;
};

// A colour from "#RRGGBB" / "#RRGGBBAA" / [r, g, b(, a)]; false when the value is neither.
bool ParseColor(const nlohmann::json& v, Color& out);

// The untyped form of a description, as components return it from Fields().
class FieldList {
  public:
    using ReadFn = std::function<void(Component&, const FieldReader&)>;
    using RemapFn = std::function<void(Component&, const CloneMap&)>;
    struct Field {
        std::string key;
        ReadFn read;    // reads the key; runs only when the node has it
        RemapFn remap;  // set for fields that point into the object tree
    };

    // Sets every described field the node has; keys it does not know are reported (typing errors).
    void Read(Component& c, const FieldReader& r) const;
    // Points every reference field of a copy into the copy.
    void Remap(Component& c, const CloneMap& map) const;
    bool Has(const std::string& key) const;
    const std::vector<Field>& All() const { return fields_; }

  protected:
    std::vector<Field> fields_;
    std::vector<ReadFn> after_;  // run once all fields are read
};

template <class T>
class FieldSet : public FieldList {
  private:
    // The value type a member, setter or function takes.
    template <class M>
    struct Arg : Arg<decltype(&M::operator())> {};  // a lambda (T&, V)
    template <class L, class R, class V>
    struct Arg<R (L::*)(T&, V) const> {
        using type = std::remove_cvref_t<V>;
    };
    template <class V>
    struct Arg<V T::*> {
        using type = V;
    };
    template <class V, class R>
    struct Arg<R (T::*)(V)> {
        using type = std::remove_cvref_t<V>;
    };
    template <class V, class R>
    struct Arg<R (*)(T&, V)> {
        using type = std::remove_cvref_t<V>;
    };
    template <class M>
    using ValueType = typename Arg<std::decay_t<M>>::type;

  public:
    // Everything `base` describes (the fields of a base class).
    FieldSet& Include(const FieldList* base) {
        if (!base) return *this;
        for (const Field& f : base->All()) fields_.push_back(f);
        return *this;
    }

    // A plain value: a data member, a setter (&T::SetMass) or a function (T&, V). V is one of float,
    // double, int, bool, std::string, Vec2, Vec3, Color.
    template <class M>
    FieldSet& Value(const char* key, M m) {
        using V = ValueType<M>;
        fields_.push_back({key,
                           [m, k = std::string(key)](Component& c, const FieldReader& r) {
                               T& self = static_cast<T&>(c);
                               V v{};
                               if (r.Read(k, v)) Store(self, m, v);
                           },
                           nullptr});
        return *this;
    }

    // A value named in the data file: "Kinematic". An unknown name is reported with the known ones.
    template <class M, class E = ValueType<M>>
    FieldSet& Enum(const char* key, M m,
                   std::initializer_list<std::pair<const char*, std::type_identity_t<E>>> names) {
        std::vector<std::pair<std::string, E>> list;
        for (const auto& [n, e] : names) list.emplace_back(n, e);
        fields_.push_back({key,
                           [m, list, k = std::string(key)](Component& c, const FieldReader& r) {
                               const nlohmann::json* v = r.Get(k);
                               if (v->is_string())
                                   for (const auto& [n, e] : list)
                                       if (v->template get<std::string>() == n) {
                                           Store(static_cast<T&>(c), m, e);
                                           return;
                                       }
                               std::string known;
                               for (const auto& [n, e] : list) known += (known.empty() ? "" : ", ") + n;
                               r.Bad(k, ("one of " + known).c_str());
                           },
                           nullptr});
        return *this;
    }

    // A reference to an object of the copy ("" the root, "Road/Gate"), or to a component of type U on
    // it; set once the whole tree exists, and pointed into each copy made from a prototype.
    template <class U>
    FieldSet& Path(const char* key, Ref<U> T::*m) {
        fields_.push_back({key,
                           [m, k = std::string(key)](Component& c, const FieldReader& r) {
                               const nlohmann::json* v = r.Get(k);
                               if (!v->is_string()) return r.Bad(k, "a path");
                               DeferPath<U>(r, k, v->template get<std::string>(), Ref<T>(&static_cast<T&>(c)),
                                            [m](T& self, U* target) { self.*m = target; });
                           },
                           [m](Component& c, const CloneMap& map) {
                               T& self = static_cast<T&>(c);
                               self.*m = map.Map(self.*m);
                           }});
        return *this;
    }

    // Method calls by name, [{"target": path, "method": name, "arg": value}], into an event list
    // with AddCall / RemapRefs (the UI events).
    template <class Ev>
    FieldSet& Calls(const char* key, Ev T::*m) {
        fields_.push_back(
            {key,
             [m, k = std::string(key)](Component& c, const FieldReader& r) {
                 T& self = static_cast<T&>(c);
                 ReadCalls(r, k, Ref<T>(&self),
                           [m](T& s, Component* target, const std::string& method, const MethodArg& arg) {
                               (s.*m).AddCall(target, method, arg);
                           });
             },
             [m](Component& c, const CloneMap& map) { (static_cast<T&>(c).*m).RemapRefs(map); }});
        return *this;
    }

    // Anything else: `read(T&, json value, reader)` runs when the key is present.
    FieldSet& Custom(const char* key,
                     std::function<void(T&, const nlohmann::json&, const FieldReader&)> read) {
        fields_.push_back({key,
                           [read, k = std::string(key)](Component& c, const FieldReader& r) {
                               read(static_cast<T&>(c), *r.Get(k), r);
                           },
                           nullptr});
        return *this;
    }

    // Runs after the fields are read (apply settings that depend on several of them).
    FieldSet& After(std::function<void(T&, const FieldReader&)> fn) {
        after_.push_back([fn](Component& c, const FieldReader& r) { fn(static_cast<T&>(c), r); });
        return *this;
    }

    // The reference resolution Path uses, for custom fields: `assign(self, target)` once the tree exists.
    template <class U>
    static void DeferPath(const FieldReader& r, const std::string& key, const std::string& path, Ref<T> self,
                          std::function<void(T&, U*)> assign) {
        TemplateContext* ctx = &r.ctx;
        std::string where = r.obj.name + ": " + r.type + " '" + key + "'";
        ctx->Defer([ctx, self, path, where, assign] {
            if (!self) return;
            Object* o = ctx->Resolve(path);
            U* target = nullptr;
            if constexpr (std::is_same_v<U, Object>)
                target = o;
            else
                target = o ? o->GetComponent<U>() : nullptr;
            if (!target)
                ctx->Error(where + " names no suitable object: '" + path + "'");
            else
                assign(*self, target);
        });
    }

  private:
    template <class M, class V>
    static void Store(T& t, M m, const V& v) {
        if constexpr (std::is_member_object_pointer_v<M>)
            t.*m = v;
        else if constexpr (std::is_member_function_pointer_v<M>)
            (t.*m)(v);
        else
            m(t, v);
    }

    using AddCallFn = std::function<void(T&, Component*, const std::string&, const MethodArg&)>;
    static void ReadCalls(const FieldReader& r, const std::string& key, Ref<T> self, AddCallFn add) {
        const nlohmann::json* v = r.Get(key);
        if (!v->is_array()) return r.Bad(key, "an array of calls");
        for (const nlohmann::json& call : *v) {
            auto method = call.is_object() ? call.find("method") : call.end();
            if (!call.is_object() || method == call.end() || !method->is_string()) {
                r.Bad(key, "an array of {\"target\": path, \"method\": name}");
                continue;
            }
            std::string path, name = method->get<std::string>();
            if (auto t = call.find("target"); t != call.end() && t->is_string()) path = t->get<std::string>();
            MethodArg arg;
            if (auto a = call.find("arg"); a != call.end()) r.ReadArg(*a, arg);
            TemplateContext* ctx = &r.ctx;
            std::string where = r.obj.name + ": " + r.type + " '" + key + "'";
            ctx->Defer([ctx, self, path, name, arg, where, add] {
                if (!self) return;
                Object* o = ctx->Resolve(path);
                Component* found = nullptr;
                if (o)
                    for (const auto& comp : o->Components())
                        if (comp->HasMethod(name)) found = comp.get();
                if (!found)
                    ctx->Error(where + ": no component at '" + path + "' has a method '" + name + "'");
                else
                    add(*self, found, name, arg);
            });
        }
    }
};

// The registry entry for a described type: added to the object, then its Fields() read.
template <class T>
void ComponentRegistry::Register(const std::string& type) {
    Register(type, [type](Object& o, const nlohmann::json& j, TemplateContext& ctx) -> Component* {
        return ReadDescribed(*o.AddComponent<T>(), o, j, ctx, type);
    });
}

}  // namespace engine
