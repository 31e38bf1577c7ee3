#include <map>
#include <utility>

#include "engine/serial/nrbf/Nrbf.h"

namespace nrbf {
namespace {

// Compares two trees whose maps and arrays may be shared between entries (a file can reference one
// table from many places): each pair of shared objects is compared once, so the work stays linear in
// the number of distinct objects rather than in the number of paths to them.
class Comparer {
  public:
    bool Maps(const Map& a, const Map& b) {
        if (&a == &b) return true;
        if (auto known = Known(&a, &b)) return *known;
        bool equal = a.Size() == b.Size();
        for (size_t i = 0; equal && i < a.Size(); ++i)
            equal =
                a.entries[i].first == b.entries[i].first && Values(a.entries[i].second, b.entries[i].second);
        return Remember(&a, &b, equal);
    }

    bool Values(const Value& a, const Value& b) {
        if (a.v.index() != b.v.index()) return false;
        if (const auto* m = a.As<MapPtr>()) {
            const MapPtr& n = *b.As<MapPtr>();
            if (!*m || !n) return *m == n;
            return Maps(**m, *n);
        }
        if (const auto* x = a.As<BoolArray>()) return Arrays(*x, *b.As<BoolArray>());
        if (const auto* x = a.As<IntArray>()) return Arrays(*x, *b.As<IntArray>());
        return a.v == b.v;
    }

  private:
    template <class T>
    bool Arrays(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
        if (!a || !b) return a == b;
        if (a == b) return true;
        if (auto known = Known(a.get(), b.get())) return *known;
        return Remember(a.get(), b.get(), *a == *b);
    }

    const bool* Known(const void* a, const void* b) const {
        auto it = done.find({a, b});
        return it == done.end() ? nullptr : &it->second;
    }
    bool Remember(const void* a, const void* b, bool equal) {
        done.emplace(std::pair{a, b}, equal);
        return equal;
    }

    std::map<std::pair<const void*, const void*>, bool> done;
};

}  // namespace

bool DeepEqual(const Value& a, const Value& b) {
    return Comparer().Values(a, b);
}

bool DeepEqual(const Map& a, const Map& b) {
    return Comparer().Maps(a, b);
}

}  // namespace nrbf
