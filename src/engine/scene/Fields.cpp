/*
 * Turns one component's JSON node into values on a live component, guided by the field list its
 * type describes. ReadDescribed wraps the node in a FieldReader and passes it to FieldList::Read,
 * which runs the reader of each described key, reports unknown keys and then runs the closing
 * hooks. A missing key is silent, while a wrong value is reported through Bad; either way the
 * getter returns false without touching its output. Defaults therefore survive bad data, and
 * reading goes on to the next field.
 */
#include "engine/scene/Fields.h"

#include <cstdint>

namespace engine {

using nlohmann::json;

namespace {

// Checking the length and every element up front lets callers index and convert without the JSON
// library throwing.
bool Numbers(const json& v, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (const json& e : v)
        if (!e.is_number()) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseColor(const json& v, Color& out) {
    // Array channels are taken as given, with no clamping to 0..1; three numbers mean an alpha of
    // 1.
    if (v.is_array() && (Numbers(v, 3) || Numbers(v, 4))) {
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
               v.size() == 4 ? v[3].get<float>() : 1.f};
        return true;
    }
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Two hex digits make one channel: "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0,
    // and alpha keeps its preset 1. The result goes to `out` only after the loop, so a bad digit
    // late in the string changes nothing.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[k] = float(hi * 16 + lo) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

void FieldReader::Bad(const std::string& key, const char* what) const {
    ctx.Error(obj.name + ": " + type + " '" + key + "' must be " + what);
}

// The pointer leads into the node, so it must not outlive it. Null means the key is absent; a key
// holding JSON null still gives a pointer.
const json* FieldReader::Get(const std::string& key) const {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

bool FieldReader::Read(const std::string& key, float& out) const {
    // Goes through the double overload, which does the kind check and the report.
    double d = 0;
    if (!Read(key, d)) return false;
    out = float(d);
    return true;
}

bool FieldReader::Read(const std::string& key, double& out) const {
    const json* v = Get(key);
    if (!v) return false;
    if (!v->is_number()) {
        Bad(key, "a number");
        return false;
    }
    out = v->get<double>();
    return true;
}

bool FieldReader::Read(const std::string& key, int& out) const {
    const json* v = Get(key);
    if (!v) return false;
    // The test is on the stored JSON kind, so 2.0 is refused although its value is whole;
    // 3000000000 is refused for exceeding INT32_MAX.
    if (!v->is_number_integer() || v->get<int64_t>() < INT32_MIN || v->get<int64_t>() > INT32_MAX) {
        // Unsigned values above the signed range land here too.
        Bad(key, "a whole number");
        return false;
    }
    out = int(v->get<int64_t>());
    return true;
}

bool FieldReader::Read(const std::string& key, bool& out) const {
    const json* v = Get(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Bad(key, "true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool FieldReader::Read(const std::string& key, std::string& out) const {
    const json* v = Get(key);
    if (!v) return false;
    if (!v->is_string()) {
        Bad(key, "a string");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool FieldReader::Read(const std::string& key, Vec2& out) const {
    const json* v = Get(key);
    if (!v) return false;
    if (!Numbers(*v, 2)) {
        Bad(key, "an array of two numbers");
        return false;
    }
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    return true;
}

bool FieldReader::Read(const std::string& key, Vec3& out) const {
    const json* v = Get(key);
    if (!v) return false;
    if (!Numbers(*v, 3)) {
        Bad(key, "an array of three numbers");
        return false;
    }
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
    return true;
}

bool FieldReader::Read(const std::string& key, Color& out) const {
    const json* v = Get(key);
    if (!v) return false;
    if (!ParseColor(*v, out)) {
        Bad(key, "a colour ([r, g, b, a] or \"#RRGGBB\")");
        return false;
    }
    return true;
}

bool FieldReader::ReadArg(const json& v, MethodArg& out) const {
    // The order decides the type: integers also count as numbers, so they must be tried first. 3
    // becomes an int, 3.5 a float, and 3000000000, too big for an int, falls through to float.
    if (v.is_boolean())
        out = v.get<bool>();
    else if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
        out = int(v.get<int64_t>());
    else if (v.is_number())
        out = v.get<float>();
    else if (v.is_string())
        out = v.get<std::string>();
    else {
        Bad("arg", "true, false, a number or a string");
        return false;
    }
    return true;
}

void FieldList::Read(Component& c, const FieldReader& r) const {
    // Fields run in the order they were described, not the order in the file, so setters that
    // depend on each other behave the same for every file. The presence check is a precondition of
    // the readers: several dereference Get() without testing it.
    for (const Field& f : fields_)
        if (r.node.contains(f.key)) f.read(c, r);
    // "type" and "enabled" are exempt because they belong to every component node rather than to a
    // field description.
    for (const auto& [key, value] : r.node.items())
        if (key != "type" && key != "enabled" && !Has(key))
            r.ctx.Error(r.obj.name + ": " + r.type + " has no field '" + key + "'");
    // These run even if some fields were refused, so they may see defaults. References read by
    // path are still unset here, as their resolution is deferred.
    for (const ReadFn& fn : after_) fn(c, r);
}

void FieldList::Remap(Component& c, const CloneMap& map) const {
    // Plain values carry an empty remap function, and calling one would throw.
    for (const Field& f : fields_)
        if (f.remap) f.remap(c, map);
}

bool FieldList::Has(const std::string& key) const {
    for (const Field& f : fields_)
        if (f.key == key) return true;
    return false;
}

Component* ComponentRegistry::ReadDescribed(Component& c, Object& obj, const json& node, TemplateContext& ctx,
                                            const std::string& type) {
    FieldReader r(obj, node, ctx, type);
    // The component is already attached by now, so on bad input it is reported and returned with
    // its defaults rather than dropped.
    if (!node.is_object()) {
        ctx.Error(obj.name + ": " + r.type + " must be an object");
        return &c;
    }
    if (const FieldList* fields = c.Fields())
        fields->Read(c, r);
    else
        ctx.Error(obj.name + ": " + r.type + " describes no fields");
    // Applied after the fields, so a change of state finds the component configured. Without a
    // valid key SetEnabled is not called at all.
    bool enabled = true;
    if (r.Read("enabled", enabled)) c.SetEnabled(enabled);
    return &c;
}

}  // namespace engine
