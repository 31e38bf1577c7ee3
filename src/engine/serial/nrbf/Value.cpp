/*
 * Looks up, replaces and removes map entries by a linear scan, and holds one process-wide enum
 * kind. SetEnumKind replaces that kind and, when needed, the shared type object built from it.
 */
#include "engine/serial/nrbf/Value.h"

#include "engine/serial/nrbf/Nrbf.h"

#include <algorithm>

namespace nrbf {

namespace {
struct EnumKindState {
    EnumKind kind;
    EnumTypePtr type = std::make_shared<const EnumType>();
};
EnumKindState& KindState() {
    static EnumKindState state;
    return state;
}
}  // namespace

void SetEnumKind(EnumKind kind) {
    EnumKindState& s = KindState();
    // Compared before the move below takes the strings out of kind. Setting the same name and
    // library again keeps the existing object, so pointers handed out earlier still match the
    // current one.
    if (s.type->name != kind.typeName || s.type->library != kind.library)
        s.type = std::make_shared<const EnumType>(EnumType{kind.typeName, kind.library});
    s.kind = std::move(kind);
}

const EnumKind& GetEnumKind() {
    return KindState().kind;
}

const EnumTypePtr& DefaultEnumType() {
    return KindState().type;
}

Value* Map::Find(const Key& k) {
    for (auto& [key, value] : entries)
        if (key == k) return &value;
    return nullptr;
}

const Value* Map::Find(const Key& k) const {
    return const_cast<Map*>(this)->Find(k);
}

void Map::Set(const Key& k, Value v) {
    if (Value* existing = Find(k))
        *existing = std::move(v);
    else
        entries.emplace_back(k, std::move(v));
}

bool Map::Remove(const Key& k) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == k; });
    if (it == entries.end()) return false;
    entries.erase(it);
    return true;
}

}  // namespace nrbf
