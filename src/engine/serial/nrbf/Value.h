#pragma once
// The value model of a save file: what the MS-NRBF reader materialises and the writer serialises.
// Maps keep insertion order, as the file does.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nrbf {

struct Map;
using MapPtr = std::shared_ptr<Map>;

// The .NET type of boxed enum values, as a file names it ("Namespace+Enum", "Assembly, Version=...").
// Shared by every value of the type, so a file naming a long type many times stays small in memory.
struct EnumType {
    std::string name;
    std::string library;
};
using EnumTypePtr = std::shared_ptr<const EnumType>;

// A boxed enum value: the mission-kind keys. Equality and lookups use the integer only.
struct EnumValue {
    int32_t value = 0;
    EnumTypePtr type;
    bool operator==(const EnumValue& o) const { return value == o.value; }
};

struct Null {
    bool operator==(const Null&) const { return true; }
};

// One boxed value. Nested maps and arrays are shared: the game manager keeps the very objects the
// save writes, as the game's design expects.
using BoolArray = std::shared_ptr<std::vector<bool>>;
using IntArray = std::shared_ptr<std::vector<int32_t>>;
struct Value {
    std::variant<Null, int32_t, int64_t, bool, std::string, BoolArray, IntArray, MapPtr, EnumValue> v;

    Value() = default;
    Value(Null) {}
    Value(int32_t i) : v(i) {}
    Value(int64_t i) : v(i) {}
    Value(bool b) : v(b) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(BoolArray a) : v(std::move(a)) {}
    Value(IntArray a) : v(std::move(a)) {}
    Value(MapPtr m) : v(std::move(m)) {}
    Value(EnumValue e) : v(std::move(e)) {}

    bool IsNull() const { return std::holds_alternative<Null>(v); }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(v);
    }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&v);
    }
    template <class T>
    T* As() {
        return std::get_if<T>(&v);
    }
};

// A key of a map: a string, or a boxed enum (the mission-kind count keys).
using Key = std::variant<std::string, EnumValue>;

// A hash table in insertion order. Lookups are linear; save maps hold a few dozen entries.
struct Map {
    std::vector<std::pair<Key, Value>> entries;

    Value* Find(const Key& k);
    const Value* Find(const Key& k) const;
    bool Contains(const Key& k) const { return Find(k) != nullptr; }
    // Replaces the value of an existing key in place, else appends.
    void Set(const Key& k, Value v);
    bool Remove(const Key& k);
    size_t Size() const { return entries.size(); }
};

inline MapPtr MakeMap() {
    return std::make_shared<Map>();
}

}  // namespace nrbf
