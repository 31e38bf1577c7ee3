#pragma once
// dynamic_cast for components, remembered per dynamic type.
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {

// dynamic_cast<T*>(c). A failed cast walks the class tree comparing type names, and lookups of
// components by type run many times a frame; so the answer (the offset from the component to its T
// part, or none) is kept per dynamic type of the component, in a small table per T and thread. The
// table only saves work: an entry that another type takes over is worked out again.
template <class T, class C>
T* ComponentCast(C* c) {
    if (!c) return nullptr;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool is = false;
    };
    static thread_local Entry table[64];
    const std::type_info* type = &typeid(*c);
    Entry& e = table[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
    if (e.type != type) {
        T* t = dynamic_cast<T*>(c);
        e.type = type;
        e.is = t != nullptr;
        e.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
        return t;
    }
    return e.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
}

}  // namespace engine
