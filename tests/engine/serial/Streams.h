#pragma once
// MS-NRBF streams built record by record, for the cases the game's own writer never produces.
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct Stream {
    std::vector<uint8_t> b;

    Stream& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Stream& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    // A length-prefixed string: the length in 7-bit groups, low group first.
    Stream& Lps(const std::string& s) {
        size_t n = s.size();
        do {
            U8(uint8_t((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
            n >>= 7;
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Stream& Header(int32_t root = 1, int32_t major = 1) { return U8(0).I32(root).I32(-1).I32(major).I32(0); }
    // A System.Collections.Hashtable record whose Keys and Values refer to the given ids.
    Stream& Table(int32_t id, int32_t keys, int32_t values) {
        U8(4).I32(id).Lps("System.Collections.Hashtable").I32(7);
        for (const char* m :
             {"LoadFactor", "Version", "Comparer", "HashCodeProvider", "HashSize", "Keys", "Values"})
            Lps(m);
        U8(0).U8(0).U8(3).U8(3).U8(0).U8(5).U8(5);
        U8(11).U8(8).Lps("System.Collections.IComparer").Lps("System.Collections.IHashCodeProvider").U8(8);
        return TableValues(keys, values);
    }
    Stream& TableAgain(int32_t id, int32_t keys, int32_t values) {
        return U8(1).I32(id).I32(1).TableValues(keys, values);
    }
    Stream& TableValues(int32_t keys, int32_t values) {
        return I32(0x3f3851ec).I32(1).U8(10).U8(10).I32(3).Ref(keys).Ref(values);
    }
    Stream& Objects(int32_t id, int32_t n) { return U8(16).I32(id).I32(n); }
    Stream& Str(int32_t id, const std::string& s) { return U8(6).I32(id).Lps(s); }
    Stream& Ref(int32_t id) { return U8(9).I32(id); }
    Stream& Int(int32_t v) { return U8(8).U8(8).I32(v); }
    Stream& Null() { return U8(10); }
    Stream& Library(int32_t id, const std::string& name) { return U8(12).I32(id).Lps(name); }
    // An enum box of a class with the one member value__, in library `lib`.
    Stream& Enum(int32_t id, const std::string& type, int32_t lib, int32_t v) {
        return U8(5).I32(id).Lps(type).I32(1).Lps("value__").U8(0).U8(8).I32(lib).I32(v);
    }
    Stream& End() { return U8(11); }
    // A table {"k": <value written by the caller>} with the value array id 3 left open.
    Stream& OneEntry() { return Header().Table(1, 2, 3).Objects(2, 1).Str(4, "k").Objects(3, 1); }
};

// A root table of `count` entries whose values are boxes of one enum class named by `typeName`:
// the first defines the class, the others refer to it (thirteen bytes each).
inline Stream ManyEnumValues(const std::string& typeName, int32_t count) {
    Stream s;
    s.Header().Table(1, 2, 3).Objects(2, count);
    for (int32_t i = 0; i < count; ++i) s.Str(100 + i, "k" + std::to_string(i));
    s.Objects(3, count).Library(9, typeName);
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0)
            s.Enum(100 + count, typeName, 9, 0);
        else
            s.U8(1).I32(100 + count + i).I32(100 + count).I32(i);
    }
    return s.End();
}

}  // namespace sample
