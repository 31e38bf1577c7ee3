#include "engine/serial/nrbf/Nrbf.h"

namespace nrbf {
namespace {

template <class T>
bool SamePointee(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    if (!a || !b) return a == b;
    return a == b || *a == *b;
}

}  // namespace

bool DeepEqual(const Value& a, const Value& b) {
    if (a.v.index() != b.v.index()) return false;
    if (const auto* m = a.As<MapPtr>()) {
        const MapPtr& n = *b.As<MapPtr>();
        if (!*m || !n) return *m == n;
        return *m == n || DeepEqual(**m, *n);
    }
    if (const auto* x = a.As<BoolArray>()) return SamePointee(*x, *b.As<BoolArray>());
    if (const auto* x = a.As<IntArray>()) return SamePointee(*x, *b.As<IntArray>());
    return a.v == b.v;
}

bool DeepEqual(const Map& a, const Map& b) {
    if (a.Size() != b.Size()) return false;
    for (size_t i = 0; i < a.Size(); ++i)
        if (a.entries[i].first != b.entries[i].first || !DeepEqual(a.entries[i].second, b.entries[i].second))
            return false;
    return true;
}

}  // namespace nrbf
