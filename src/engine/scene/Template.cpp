/*
 * Builds object trees in a World from a factory, a parsed JSON tree or a live prototype.
 * Instantiate opens a batch on the world, Build picks the source, and closing the outermost batch
 * wakes the finished tree. JSON nodes go through BuildNode, which looks up component readers by
 * type name and collects faults in a TemplateContext. Prototypes go through CloneTree, which first
 * copies the tree while recording original-to-copy pairs, then redirects references through that
 * map. The reader table is shared by the whole program, so types must be registered before a data
 * file naming them is instantiated.
 */
#include "engine/scene/Template.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"

namespace engine {

using nlohmann::json;

Object* TemplateContext::Resolve(const std::string& path) const {
    if (path.empty()) return root_;
    return root_->Find(path);
}

// The list is moved out before it runs, so a callback may call Defer without disturbing the loop.
// Whatever it adds waits for another RunDeferred call.
void TemplateContext::RunDeferred() {
    auto fns = std::move(deferred_);
    deferred_.clear();
    for (auto& f : fns) f();
}

namespace {

// Built on first use, so static initialisers elsewhere can register types whatever their order.
// The map's ordering is what makes Types() sorted.
std::map<std::string, ComponentRegistry::Reader>& Readers() {
    static std::map<std::string, ComponentRegistry::Reader> readers;
    return readers;
}

// A string member, or `fallback` when it is missing or not a string.
std::string StringOr(const json& node, const char* key, const std::string& fallback) {
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A missing key is silent and a malformed one is recorded. In both cases the result is false and
// `out` stays untouched, so BuildNode can reuse one variable for all three reads.
bool ReadVec3(const json& node, const char* key, Vec3& out, TemplateContext& ctx, const std::string& where) {
    auto it = node.find(key);
    if (it == node.end()) return false;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        !(*it)[2].is_number()) {
        ctx.Error(where + ": '" + key + "' must be an array of three numbers");
        return false;
    }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    return true;
}

// Builds one node, then its children by recursion. The context lives in the caller's `rootCtx`, so
// errors gathered so far survive an exception. The root has depth 0: a node at depth 64 is still
// built, one at 65 is reported and dropped with its subtree.
Object* BuildNode(World& world, const json& node, Object* parent, TemplateContext* ctx, int depth,
                  std::unique_ptr<TemplateContext>& rootCtx) {
    if (depth > 64) {
        if (ctx) ctx->Error("object tree nested deeper than 64 levels");
        return nullptr;
    }
    std::string name = StringOr(node, "name", "Object");
    Object* obj = world.CreateObject(name, parent);
    // Only the root call arrives without a context. It is created here because paths resolve from
    // the root object, which did not exist before.
    if (!ctx) {
        rootCtx = std::make_unique<TemplateContext>(obj);
        ctx = rootCtx.get();
    }
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) obj->tag = it->get<std::string>();
    if (auto it = node.find("layer"); it != node.end() && it->is_number_integer())
        obj->layer = it->get<int>();
    Vec3 v;
    if (ReadVec3(node, "position", v, *ctx, name)) obj->SetLocalPosition(v);
    if (ReadVec3(node, "euler", v, *ctx, name)) obj->SetLocalEuler(v);
    if (ReadVec3(node, "scale", v, *ctx, name)) obj->SetLocalScale(v);
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (const json& c : *it) {
            std::string type = c.is_object() ? StringOr(c, "type", "") : std::string();
            const ComponentRegistry::Reader* reader = ComponentRegistry::Find(type);
            if (!reader) {
                ctx->Error(name + ": unknown component type '" + type + "'");
                continue;
            }
            // A throwing reader is recorded and the loop goes on, so one bad component does not
            // cost the node its other components or its children.
            try {
                (*reader)(*obj, c, *ctx);
            } catch (const std::exception& e) {
                ctx->Error(name + ": component '" + type + "': " + e.what());
            }
        }
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const json& ch : *it)
            if (ch.is_object()) BuildNode(world, ch, obj, ctx, depth + 1, rootCtx);
    // Set last so that children built under an inactive parent wake with it.
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) obj->SetActive(it->get<bool>());
    return obj;
}

}  // namespace

// Registering a name again replaces its earlier reader.
void ComponentRegistry::Register(const std::string& type, Reader reader) {
    Readers()[type] = std::move(reader);
}

std::vector<std::string> ComponentRegistry::Types() {
    std::vector<std::string> names;
    for (const auto& [name, reader] : Readers()) names.push_back(name);
    return names;
}

// The pointer stays valid while other types are registered, as map insertions do not move existing
// entries.
const ComponentRegistry::Reader* ComponentRegistry::Find(const std::string& type) {
    auto it = Readers().find(type);
    return it == Readers().end() ? nullptr : &it->second;
}

Template::~Template() = default;

TemplatePtr Template::FromFactory(std::string name, Factory factory) {
    auto t = std::make_shared<Template>(std::move(name));
    t->factory_ = std::move(factory);
    return t;
}

// Parsing runs with exceptions off, so bad text yields a discarded value. Valid JSON that is not
// an object, such as `[1, 2]`, is refused too. `error` may be null.
TemplatePtr Template::FromJson(std::string name, const std::string& jsonText, std::string* error) {
    json j = json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "'" + name + "' is not a JSON object tree";
        return nullptr;
    }
    auto t = std::make_shared<Template>(std::move(name));
    t->json_ = std::make_shared<const json>(std::move(j));
    return t;
}

TemplatePtr Template::FromObject(Object* prototype) {
    auto t = std::make_shared<Template>(prototype ? prototype->name : std::string());
    t->prototype_ = prototype;
    return t;
}

Object* Template::Instantiate(World& world, Object* parent) const {
    world.BeginBatch();
    Object* root = Build(world, parent);
    world.EndBatch();
    return root;
}

Object* Template::Instantiate(World& world, Object* parent, const Vec3& position,
                              const Quat& rotation) const {
    world.BeginBatch();
    Object* root = Build(world, parent);
    if (root) {
        root->SetPosition(position);
        root->SetRotation(rotation);
    }
    world.EndBatch();
    return root;
}

Object* Template::Build(World& world, Object* parent) const {
    Object* root = nullptr;
    if (factory_) {
        root = factory_(world, parent);
        // A factory may have ignored `parent`; the root is put under it here, as the other sources
        // do.
        if (root && root->Parent() != parent) root->SetParent(parent, false);
    } else if (json_) {
        std::unique_ptr<TemplateContext> ctx;
        try {
            root = BuildNode(world, *json_, parent, nullptr, 0, ctx);
            // The caller's batch is still open, so references set by these callbacks are in place
            // when Awake runs.
            if (ctx) ctx->RunDeferred();
        } catch (const std::exception& e) {
            // A reader that trips over a malformed node: keep what was built, say what went wrong.
            if (ctx) ctx->Error(e.what());
        }
        if (ctx)
            for (const std::string& e : ctx->Errors())  // each fault once, however many copies are made
                if (reported_.insert(e).second) LogWarn("template '" + name_ + "': " + e);
    } else if (Object* proto = prototype_.Get()) {
        root = CloneTree(world, proto, parent);
        // The clone takes over the prototype's own active flag, usually off, so the root is
        // switched on here. Its children keep the flags they had.
        if (root) root->SetActive(true);
    } else {
        LogError("template '" + name_ + "' has nothing to build from");
    }
    return root;
}

namespace {
Object* CloneNode(World& world, Object* original, Object* parent, CloneMap& map,
                  std::vector<Component*>& copies) {
    Object* copy = world.CreateObject(original->name, parent);
    map.Add(original, copy);
    copy->tag = original->tag;
    copy->layer = original->layer;
    copy->SetLocalPosition(original->LocalPosition());
    copy->SetLocalRotation(original->LocalRotation());
    copy->SetLocalScale(original->LocalScale());
    for (auto& c : original->Components()) {
        std::unique_ptr<Component> cc = c->Clone();
        // A component that cannot be cloned gets no map entry, so copied references to it still
        // point at the original.
        if (!cc) {
            LogWarn(std::string("copy of '") + original->name + "': component " + c->TypeName() +
                    " cannot be copied");
            continue;
        }
        Component* raw = cc.get();
        map.Add(c.get(), raw);
        copies.push_back(raw);
        copy->AttachComponent(std::move(cc));
    }
    for (Object* ch : original->Children())
        if (!ch->IsDestroyed()) CloneNode(world, ch, copy, map, copies);
    // Applied after the components and children exist, so the flag reaches the whole copied
    // subtree.
    copy->SetActive(original->ActiveSelf());
    return copy;
}
}  // namespace

Object* CloneTree(World& world, Object* original, Object* parent) {
    if (!original) return nullptr;
    world.BeginBatch();
    CloneMap map;
    std::vector<Component*> copies;
    Object* root = CloneNode(world, original, parent, map, copies);
    // Remapping needs a second pass: a component may refer to an object copied after it, whose map
    // entry is missing until the walk ends. References leading outside the tree have no entry and
    // stay as they are.
    for (Component* c : copies) {
        if (const FieldList* fields = c->Fields()) fields->Remap(*c, map);
        c->RemapRefs(map);
    }
    world.EndBatch();
    return root;
}

}  // namespace engine
