#pragma once
// Templates: an object tree described once and copied many times. A copy's internal references point
// into the copy. Three sources:
//   - a factory in code that builds the tree;
//   - a data file (JSON) naming component types registered with ComponentRegistry;
//   - a live prototype tree (usually kept inactive), copied component by component.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class World;
class Object;

// Original -> copy, for RemapRefs after a prototype is copied.
class CloneMap {
  public:
    void Add(const void* original, void* copy) { map_[original] = copy; }
    template <class T>
    Ref<T> Map(const Ref<T>& r) const {
        T* t = r.Get();
        if (!t) return {};
        auto it = map_.find(static_cast<const void*>(t));
        return it == map_.end() ? r : Ref<T>(static_cast<T*>(it->second));
    }
    template <class T>
    T* Map(T* t) const {
        if (!t) return nullptr;
        auto it = map_.find(static_cast<const void*>(t));
        return it == map_.end() ? t : static_cast<T*>(it->second);
    }

  private:
    std::unordered_map<const void*, void*> map_;
};

// While a data-file template is built: resolves paths inside the copy after the whole tree exists.
class TemplateContext {
  public:
    explicit TemplateContext(Object* root) : root_(root) {}
    Object* Root() const { return root_; }
    // An object of the copy by slash path from the root ("" is the root itself), or null.
    Object* Resolve(const std::string& path) const;
    // Runs after the whole tree is built, before any Awake: set references here.
    void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
    void RunDeferred();
    void Error(const std::string& message) { errors_.push_back(message); }
    const std::vector<std::string>& Errors() const { return errors_; }

  private:
    Object* root_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::string> errors_;
};

// Component types a data file may name. Each reader creates the component on the object and sets its
// fields from the JSON node; wrong kinds are reported through the context.
class ComponentRegistry {
  public:
    using Reader = std::function<Component*(Object&, const nlohmann::json&, TemplateContext&)>;
    static void Register(const std::string& type, Reader reader);
    // A type that describes its fields (Fields.h): added to the object, then its fields are read and
    // keys it does not describe are reported. Defined in Fields.h.
    template <class T>
    static void Register(const std::string& type);
    static const Reader* Find(const std::string& type);
    // Every registered type name, sorted.
    static std::vector<std::string> Types();
    // Reads the fields `c` describes from `node` (the work of the described readers).
    static Component* ReadDescribed(Component& c, Object& obj, const nlohmann::json& node,
                                    TemplateContext& ctx, const std::string& type);
};

class Template;
using TemplatePtr = std::shared_ptr<const Template>;

class Template {
  public:
    using Factory = std::function<Object*(World&, Object* parent)>;

    static TemplatePtr FromFactory(std::string name, Factory factory);
    // Parses the tree now; null with a reason in `*error` when the text is not a valid tree.
    static TemplatePtr FromJson(std::string name, const std::string& jsonText, std::string* error);
    // Copies of `prototype` (which stays where it is, usually inactive); copies are active.
    static TemplatePtr FromObject(Object* prototype);

    // Builds a copy under `parent` (or at the root). Awake runs for the whole copy only once it is
    // complete. Null if the template cannot be built (a prototype that is gone).
    Object* Instantiate(World& world, Object* parent = nullptr) const;
    // The same, with the copy's root placed at this world position and rotation before anything
    // wakes: Awake, Start and the physics see the copy where it belongs.
    Object* Instantiate(World& world, Object* parent, const Vec3& position, const Quat& rotation) const;
    const std::string& Name() const { return name_; }

    Template(std::string name) : name_(std::move(name)) {}
    ~Template();

  private:
    // Builds the tree inside the caller's batch.
    Object* Build(World& world, Object* parent) const;
    std::string name_;
    Factory factory_;
    std::shared_ptr<const nlohmann::json> json_;
    Ref<Object> prototype_;
    mutable std::set<std::string> reported_;  // faults of the data file already logged
};

// Copies a live tree (what FromObject templates do), under `parent`.
Object* CloneTree(World& world, Object* original, Object* parent);

}  // namespace engine
