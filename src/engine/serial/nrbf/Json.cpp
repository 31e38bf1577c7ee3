/*
 * Turns a save's value tree into JSON text and such text back into a tree. ToJson walks the tree
 * with a Writer; FromJson has nlohmann parse the text and then walks the JSON with a Parser, and
 * both recurse through nested maps. The two agree on JSON pointers: the Writer maps the address of
 * each written map or array to its pointer, the Parser maps pointers back to the values it has
 * read. Both must visit entries in document order, because a reference may only follow its target.
 * Enum names come from GetEnumKind, so both directions need the same kind set beforehand.
 */
#include "engine/serial/nrbf/Json.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/serial/nrbf/Nrbf.h"

namespace nrbf {
namespace {

using Json = nlohmann::ordered_json;

// An object whose only entry has one of these names is read as a tagged value, not as a map.
// Writer and Parser share the constants, so both directions change together.
constexpr const char* kInt64Tag = "$int64";
constexpr const char* kIntArrayTag = "$int32[]";
constexpr const char* kEnumTag = "$enum";
constexpr const char* kRefTag = "$ref";

// An enum value's JSON name: the program's prefix and the value's name, or its number.
std::string EnumName(int32_t value) {
    // With the prefix "Enum." and three value names, 1 gives the prefix and the second name, while
    // 7 and -1 have no name and give "Enum.7" and "Enum.-1".
    const EnumKind& kind = GetEnumKind();
    if (value >= 0 && size_t(value) < kind.valueNames.size())
        return kind.jsonPrefix + kind.valueNames[size_t(value)];
    return kind.jsonPrefix + std::to_string(value);
}

// A JSON Pointer (RFC 6901) token: "~" and "/" escaped.
std::string PointerToken(const std::string& name) {
    // A single pass, so the "~" that an escape adds is not escaped again: "a/b~c" becomes
    // "a~1b~0c". The Parser builds its pointers with this function too and looks references up as
    // plain text, so pointers are not decoded.
    std::string out;
    for (char c : name) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string KeyName(const Key& key) {
    const auto* s = std::get_if<std::string>(&key);
    return s ? *s : EnumName(std::get<EnumValue>(key).value);
}

// Writes each map and array once: a later place that holds the same object gets {"$ref": pointer}
// to where it was written, so a file that shares tables stays as small in JSON as in its own form.
class Writer {
  public:
    // The root's pointer is the empty string, so its entry "a" gets "/a" and an entry "b" inside
    // that gets "/a/b". The ordered JSON type keeps the entries in map order.
    Json MapJson(const Map& map, const std::string& pointer) {
        Json object = Json::object();
        for (const auto& [key, value] : map.entries) {
            std::string name = KeyName(key);
            object[name] = ValueJson(value, pointer + "/" + PointerToken(name));
        }
        return object;
    }

  private:
    // The pointer of an object already written, or null after noting this one.
    const std::string* Seen(const void* object, const std::string& pointer) {
        // emplace leaves an existing entry alone, so the first place keeps its pointer. Objects
        // are told apart by address, which holds only while the tree stays alive during the walk.
        auto [it, fresh] = written.emplace(object, pointer);
        return fresh ? nullptr : &it->second;
    }

    // Int64, enum values and the empty Int32[] need a tag because a plain number, string or []
    // reads back as another kind. A null map or array pointer fails its test and reaches the JSON
    // null at the end.
    Json ValueJson(const Value& value, const std::string& pointer) {
        if (const auto* i = value.As<int32_t>()) return *i;
        if (const auto* l = value.As<int64_t>()) return Json{{kInt64Tag, *l}};
        if (const auto* b = value.As<bool>()) return *b;
        if (const auto* s = value.As<std::string>()) return *s;
        if (const auto* e = value.As<EnumValue>()) return Json{{kEnumTag, EnumName(e->value)}};
        if (const auto* m = value.As<MapPtr>(); m && *m) {
            if (const std::string* at = Seen(m->get(), pointer)) return Json{{kRefTag, *at}};
            return MapJson(**m, pointer);
        }
        if (const auto* a = value.As<BoolArray>(); a && *a) {
            if (const std::string* at = Seen(a->get(), pointer)) return Json{{kRefTag, *at}};
            return Json(**a);
        }
        if (const auto* a = value.As<IntArray>(); a && *a) {
            if (const std::string* at = Seen(a->get(), pointer)) return Json{{kRefTag, *at}};
            if ((*a)->empty()) return Json{{kIntArrayTag, Json::array()}};
            return Json(**a);
        }
        return nullptr;
    }

    std::unordered_map<const void*, std::string> written;
};

// Parses the JSON form; every failure names the path of the offending value.
class Parser {
  public:
    std::string error;

    // `path` serves messages ("a.b[3]"), `pointer` serves references ("/a/b"). `depth` is 0 for
    // the root and grows by one per nested map, which bounds the recursion through ValueFrom.
    // `out` is set only once every entry has been read.
    bool MapFrom(const Json& j, const std::string& path, const std::string& pointer, int depth, MapPtr* out) {
        if (depth > kMaxDepth)
            return Fail(path, "maps nested more than " + std::to_string(kMaxDepth) + " deep");
        auto map = MakeMap();
        for (const auto& [name, item] : j.items()) {
            std::string at = path.empty() ? name : path + "." + name;
            Key key;
            Value value;
            if (!KeyFrom(name, at, &key) ||
                !ValueFrom(item, at, pointer + "/" + PointerToken(name), depth, &value))
                return false;
            // Different JSON names can give the same key: an enum value's name and its number both
            // do.
            if (map->Contains(key)) return Fail(at, "duplicate key");
            map->entries.emplace_back(std::move(key), std::move(value));
        }
        *out = std::move(map);
        return true;
    }

  private:
    // Maps and arrays read so far, by JSON pointer, for "$ref".
    std::unordered_map<std::string, Value> defined;

    bool Fail(const std::string& path, const std::string& what) {
        error = (path.empty() ? std::string("top level") : path) + ": " + what;
        return false;
    }

    // `text` must start with the prefix, which both callers test first; substr drops that many
    // characters without looking at them.
    bool EnumFrom(const std::string& text, const std::string& path, EnumValue* out) {
        const EnumKind& kind = GetEnumKind();
        std::string name = text.substr(kind.jsonPrefix.size());
        int32_t value = -1;
        for (size_t i = 0; i < kind.valueNames.size() && i <= size_t(INT32_MAX); ++i)
            if (name == kind.valueNames[i]) value = int32_t(i);
        // No name matched, so the rest must be a complete Int32 number: "7" and "-1" pass, "7x"
        // fails because stoll uses one character of two, and text that makes stoll throw leaves
        // `used` at 0.
        if (value < 0) {
            size_t used = 0;
            long long n = 0;
            try {
                n = std::stoll(name, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != name.size() || n < INT32_MIN || n > INT32_MAX)
                return Fail(path, "unknown enum value \"" + text + "\"");
            value = int32_t(n);
        }
        *out = EnumValue{value, DefaultEnumType()};
        return true;
    }

    bool KeyFrom(const std::string& name, const std::string& path, Key* out) {
        // rfind from position 0 is a starts-with test. An empty prefix would match every name, so
        // in that case all keys are read as strings.
        if (GetEnumKind().jsonPrefix.empty() || name.rfind(GetEnumKind().jsonPrefix, 0) != 0) {
            *out = name;
            return true;
        }
        EnumValue e;
        if (!EnumFrom(name, path, &e)) return false;
        *out = std::move(e);
        return true;
    }

    bool Int32From(const Json& j, const std::string& path, int32_t* out) {
        if (j.is_number_float()) return Fail(path, "not an integer");
        // The JSON parser stores non-negative integers as unsigned, and one beyond the Int64 range
        // would wrap if read as int64_t, so those are compared unsigned. 2147483647 passes,
        // 2147483648 does not.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(INT32_MAX)
                                   : j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX)
            return Fail(path, "number out of Int32 range (write {\"$int64\": N} for a 64-bit value)");
        *out = int32_t(j.get<int64_t>());
        return true;
    }

    // Boolean[] when the first element is a boolean (or the array is empty), else Int32[]; every
    // element must be of the first one's kind.
    bool ArrayFrom(const Json& j, bool forceInts, const std::string& path, Value* out) {
        // `forceInts` comes from the "$int32[]" tag and matters most for [], which would otherwise
        // become a Boolean[]. With it set, [true] fails at its first element.
        bool bools = !forceInts && (j.empty() || j[0].is_boolean());
        auto boolArray = std::make_shared<std::vector<bool>>();
        auto intArray = std::make_shared<std::vector<int32_t>>();
        for (size_t i = 0; i < j.size(); ++i) {
            std::string at = path + "[" + std::to_string(i) + "]";
            if (bools ? !j[i].is_boolean() : !j[i].is_number())
                return Fail(at, "an array must hold only booleans (Boolean[]) or only integers (Int32[])");
            int32_t v = 0;
            if (bools)
                boolArray->push_back(j[i].get<bool>());
            else if (Int32From(j[i], at, &v))
                intArray->push_back(v);
            else
                return false;
        }
        if (bools)
            *out = std::move(boolArray);
        else
            *out = std::move(intArray);
        return true;
    }

    bool TaggedFrom(const std::string& tag, const Json& j, const std::string& path, Value* out) {
        if (tag == kInt64Tag) {
            // is_number_integer also holds for unsigned numbers, hence the extra test for those
            // above the Int64 maximum.
            if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX)))
                return Fail(path, "$int64 needs an integer in the Int64 range");
            *out = j.get<int64_t>();
            return true;
        }
        if (tag == kIntArrayTag) {
            if (!j.is_array()) return Fail(path, "$int32[] needs an array");
            return ArrayFrom(j, true, path, out);
        }
        // Only the enum tag is left, as PlainValueFrom passes no others.
        EnumValue e;
        if (!j.is_string() || j.get<std::string>().rfind(GetEnumKind().jsonPrefix, 0) != 0)
            return Fail(path, "$enum needs a string \"" + GetEnumKind().jsonPrefix + "<name>\"");
        if (!EnumFrom(j.get<std::string>(), path, &e)) return false;
        *out = std::move(e);
        return true;
    }

    bool ValueFrom(const Json& j, const std::string& path, const std::string& pointer, int depth,
                   Value* out) {
        // A value is entered under its place's pointer only when complete, so a map cannot be
        // referenced from its own contents and no cycle can form. The result of a reference is
        // entered too, so a later one may name either place.
        if (!PlainValueFrom(j, path, pointer, depth, out)) return false;
        // Maps and arrays can be referred to by what follows them.
        if (out->Is<MapPtr>() || out->Is<BoolArray>() || out->Is<IntArray>()) defined.emplace(pointer, *out);
        return true;
    }

    bool RefFrom(const Json& j, const std::string& path, Value* out) {
        // A reference that is not a string fails like an unknown pointer. The root is never
        // entered, so an empty pointer fails as well.
        auto it = j.is_string() ? defined.find(j.get<std::string>()) : defined.end();
        if (it == defined.end())
            return Fail(path, "$ref needs the JSON pointer of a map or array that comes before it");
        *out = it->second;
        return true;
    }

    bool PlainValueFrom(const Json& j, const std::string& path, const std::string& pointer, int depth,
                        Value* out) {
        switch (j.type()) {
            case Json::value_t::null:
                *out = Null{};
                return true;
            case Json::value_t::boolean:
                *out = j.get<bool>();
                return true;
            case Json::value_t::string:
                *out = j.get<std::string>();
                return true;
            case Json::value_t::number_integer:
            case Json::value_t::number_unsigned:
            case Json::value_t::number_float: {
                int32_t v = 0;
                if (!Int32From(j, path, &v)) return false;
                *out = v;
                return true;
            }
            case Json::value_t::array:
                return ArrayFrom(j, false, path, out);
            case Json::value_t::object: {
                // Tags count only in an object with a single entry; {"$int64": 1, "x": 2} is read
                // as an ordinary map.
                if (j.size() == 1) {
                    const std::string& tag = j.begin().key();
                    if (tag == kRefTag) return RefFrom(j.begin().value(), path, out);
                    if (tag == kInt64Tag || tag == kIntArrayTag || tag == kEnumTag)
                        return TaggedFrom(tag, j.begin().value(), path, out);
                }
                MapPtr m;
                if (!MapFrom(j, path, pointer, depth + 1, &m)) return false;
                *out = std::move(m);
                return true;
            }
            default:
                return Fail(path, "unsupported JSON value");
        }
    }
};

}  // namespace

std::string ToJson(const Map& root, int indent) {
    // Non-ASCII characters are written as they are, and invalid UTF-8 is replaced, where the
    // default handler would throw.
    return Writer().MapJson(root, "").dump(indent, ' ', false, Json::error_handler_t::replace);
}

// `error` is written only on failure and must not be null.
MapPtr FromJson(const std::string& text, std::string* error) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        *error = std::string("invalid JSON: ") + e.what();
        return nullptr;
    }
    Parser parser;
    MapPtr root;
    if (!j.is_object()) {
        *error = "top level: a save must be a JSON object";
        return nullptr;
    }
    if (!parser.MapFrom(j, "", "", 0, &root)) {
        *error = parser.error;
        return nullptr;
    }
    return root;
}

}  // namespace nrbf
