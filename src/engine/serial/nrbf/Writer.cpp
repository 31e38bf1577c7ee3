// MS-NRBF writer, laid out as BinaryFormatter lays out a Hashtable: the table's members inline, its
// key and value arrays and every nested table, array and enum box deferred and referenced by id,
// strings and boxed primitives inline in the arrays.
#include <cstring>
#include <deque>
#include <unordered_map>

#include "engine/serial/nrbf/Format.h"
#include "engine/serial/nrbf/Nrbf.h"

namespace nrbf {
namespace {

using wire::BinaryType;
using wire::Primitive;
using wire::Record;

constexpr float kLoadFactor = 0.72f;

// The smallest prime bucket count that holds `entries` within the load factor, as a Hashtable
// created for that many entries would have.
int32_t HashSize(size_t entries) {
    auto isPrime = [](uint64_t n) {
        for (uint64_t d = 2; d * d <= n; ++d)
            if (n % d == 0) return false;
        return true;
    };
    // Integer arithmetic for n * 0.72 >= entries. For 10 entries n * 72 must reach 1000, so 14 is
    // the first n large enough and 17 the first prime from there; an empty table gets 3.
    uint64_t n = 3;
    while (n * 72 < uint64_t(entries) * 100 || !isPrime(n)) ++n;
    return int32_t(n);
}

// One instance writes one stream, since ids, class ids and output accumulate. A nested object gets
// its id where it is referenced and waits in the queue for its own record, so deep nesting costs
// no call stack.
class Writer {
  public:
    std::vector<uint8_t> Run(const Map& root);

  private:
    // Points into the caller's graph without owning it, so the graph must stay alive and unchanged
    // until Run returns. Enum entries leave object null and carry enumValue.
    struct Pending {
        enum class Kind { Table, Keys, Values, Bools, Ints, Enum } kind;
        int32_t id;
        const void* object = nullptr;
        int32_t enumValue = 0;
    };

    void Byte(uint8_t b) { out.push_back(b); }
    void I32(int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void I64(int64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
    }
    void Rec(Record r) { Byte(uint8_t(r)); }
    // The length goes first, seven bits a byte with the top bit meaning more follow: 300 becomes
    // 0xAC 0x02, and an empty string a single zero byte.
    void String(const std::string& s) {
        for (size_t n = s.size();; n >>= 7) {
            if (n < 0x80) {
                Byte(uint8_t(n));
                break;
            }
            Byte(uint8_t(n | 0x80));
        }
        out.insert(out.end(), s.begin(), s.end());
    }
    void Reference(int32_t id) {
        Rec(Record::MemberReference);
        I32(id);
    }
    void ObjectString(const std::string& s) {
        Rec(Record::BinaryObjectString);
        // A fresh id each time: equal strings are written out again, not referenced.
        I32(nextId++);
        String(s);
    }
    // Id of a shared object, scheduling it on first sight.
    int32_t Shared(const void* object, Pending::Kind kind) {
        // Identity is the address, not the contents: two values sharing one map yield two
        // references and a single record, while equal but separate maps get a record each.
        auto [it, fresh] = ids.emplace(object, 0);
        if (fresh) {
            it->second = nextId++;
            queue.push_back({kind, it->second, object});
        }
        return it->second;
    }
    int32_t EnumBox(int32_t value) {
        // Not entered in ids, so each enum occurrence gets its own box, even for equal values.
        int32_t id = nextId++;
        queue.push_back({Pending::Kind::Enum, id, nullptr, value});
        return id;
    }
    struct Target {
        const void* object = nullptr;
        Pending::Kind kind = Pending::Kind::Table;
        // Tells an empty map or array pointer from a value that is neither, as object is null in
        // both cases.
        bool isReference = false;
    };
    // The object behind a map or array value, written once and referenced; none for other kinds.
    static Target Referenced(const nrbf::Value& v) {
        if (const auto* m = v.As<MapPtr>()) return {m->get(), Pending::Kind::Table, true};
        if (const auto* a = v.As<BoolArray>()) return {a->get(), Pending::Kind::Bools, true};
        if (const auto* a = v.As<IntArray>()) return {a->get(), Pending::Kind::Ints, true};
        return {};
    }
    // Starts an object of a class already written (ClassWithId) and returns true; for the first
    // object of the class records its id in `*classId` and returns false: the caller writes the class.
    bool RepeatClass(int32_t id, int32_t* classId) {
        // Zero can stand for not yet written because ids start at 1.
        if (!*classId) {
            *classId = id;
            return false;
        }
        Rec(Record::ClassWithId);
        I32(id);
        I32(*classId);
        return true;
    }
    void NullRun(int32_t count);
    void Table(int32_t id, const Map& map);
    void Keys(int32_t id, const Map& map);
    void Values(int32_t id, const Map& map);
    void Enum(int32_t id, int32_t value);

    std::vector<uint8_t> out;
    int32_t nextId = 1;
    int32_t tableClassId = 0;
    int32_t enumClassId = 0;
    std::deque<Pending> queue;
    std::unordered_map<const void*, int32_t> ids;
};

void Writer::NullRun(int32_t count) {
    // Expects at least one null. A single null takes one byte, 2 to 255 take two, and longer runs
    // take five.
    if (count == 1) {
        Rec(Record::ObjectNull);
    } else if (count < 256) {
        Rec(Record::ObjectNullMultiple256);
        Byte(uint8_t(count));
    } else {
        Rec(Record::ObjectNullMultiple);
        I32(count);
    }
}

void Writer::Table(int32_t id, const Map& map) {
    // Only the class description depends on this; the seven member values below follow in both
    // cases and must keep the order of the types listed here.
    if (!RepeatClass(id, &tableClassId)) {
        Rec(Record::SystemClassWithMembersAndTypes);
        I32(id);
        String(wire::kHashtableClass);
        I32(7);
        for (const char* m : wire::kHashtableMembers) String(m);
        for (BinaryType t :
             {BinaryType::Primitive, BinaryType::Primitive, BinaryType::SystemClass, BinaryType::SystemClass,
              BinaryType::Primitive, BinaryType::ObjectArray, BinaryType::ObjectArray})
            Byte(uint8_t(t));
        // Extra type details, in member order: primitives name their kind and system classes their
        // name, while the two object arrays need none.
        Byte(uint8_t(Primitive::Single));
        Byte(uint8_t(Primitive::Int32));
        String("System.Collections.IComparer");
        String("System.Collections.IHashCodeProvider");
        Byte(uint8_t(Primitive::Int32));
    }
    uint32_t loadFactor;
    std::memcpy(&loadFactor, &kLoadFactor, 4);
    I32(int32_t(loadFactor));
    I32(int32_t(map.Size()));  // Version: one change per entry added
    Rec(Record::ObjectNull);   // Comparer
    Rec(Record::ObjectNull);   // HashCodeProvider
    I32(HashSize(map.Size()));
    // Ids are reserved here, before either array exists; for the root table they are 2 and 3. Both
    // entries walk the same map, so key and value positions correspond.
    int32_t keys = nextId++, values = nextId++;
    queue.push_back({Pending::Kind::Keys, keys, &map});
    queue.push_back({Pending::Kind::Values, values, &map});
    Reference(keys);
    Reference(values);
}

void Writer::Keys(int32_t id, const Map& map) {
    Rec(Record::ArraySingleObject);
    I32(id);
    I32(int32_t(map.Size()));
    for (const auto& [key, value] : map.entries) {
        if (const auto* s = std::get_if<std::string>(&key))
            ObjectString(*s);
        else
            Reference(EnumBox(std::get<EnumValue>(key).value));
    }
}

void Writer::Values(int32_t id, const Map& map) {
    Rec(Record::ArraySingleObject);
    I32(id);
    I32(int32_t(map.Size()));
    int32_t nulls = 0;
    for (const auto& entry : map.entries) {
        const nrbf::Value& value = entry.second;
        Target target = Referenced(value);
        // An empty pointer counts as null too. Nulls are held back to be written as one run: null,
        // null, 5, null becomes a run of two, a typed Int32 and a single ObjectNull, under a
        // length of 4.
        if (value.IsNull() || (target.isReference && !target.object)) {
            ++nulls;
            continue;
        }
        if (nulls) NullRun(nulls);
        nulls = 0;
        if (const auto* i = value.As<int32_t>()) {
            Rec(Record::MemberPrimitiveTyped);
            Byte(uint8_t(Primitive::Int32));
            I32(*i);
        } else if (const auto* l = value.As<int64_t>()) {
            Rec(Record::MemberPrimitiveTyped);
            Byte(uint8_t(Primitive::Int64));
            I64(*l);
        } else if (const auto* b = value.As<bool>()) {
            Rec(Record::MemberPrimitiveTyped);
            Byte(uint8_t(Primitive::Boolean));
            Byte(*b ? 1 : 0);
        } else if (const auto* s = value.As<std::string>()) {
            ObjectString(*s);
        } else if (const auto* e = value.As<EnumValue>()) {
            Reference(EnumBox(e->value));
        } else {
            Reference(Shared(target.object, target.kind));
        }
    }
    // Without this, trailing nulls would be missing and the array would fall short of its stated
    // length.
    if (nulls) NullRun(nulls);
}

void Writer::Enum(int32_t id, int32_t value) {
    if (!RepeatClass(id, &enumClassId)) {
        // The library record has to come before the class record that cites its id. Name and
        // library come from the kind set by SetEnumKind, for all boxes in the stream.
        int32_t library = nextId++;
        Rec(Record::BinaryLibrary);
        I32(library);
        String(GetEnumKind().library);
        Rec(Record::ClassWithMembersAndTypes);
        I32(id);
        String(GetEnumKind().typeName);
        I32(1);
        String(wire::kEnumValueMember);
        Byte(uint8_t(BinaryType::Primitive));
        Byte(uint8_t(Primitive::Int32));
        I32(library);
    }
    I32(value);
}

std::vector<uint8_t> Writer::Run(const Map& root) {
    Rec(Record::SerializedStreamHeader);
    I32(1);   // root id
    I32(-1);  // no header objects
    I32(1);
    I32(0);
    // Registered before anything is written, so a nested value pointing back to the root becomes a
    // reference to id 1 and the walk ends.
    ids.emplace(&root, nextId);
    Table(nextId++, root);
    while (!queue.empty()) {
        Pending p = queue.front();
        queue.pop_front();
        switch (p.kind) {
            case Pending::Kind::Table:
                Table(p.id, *static_cast<const Map*>(p.object));
                break;
            case Pending::Kind::Keys:
                Keys(p.id, *static_cast<const Map*>(p.object));
                break;
            case Pending::Kind::Values:
                Values(p.id, *static_cast<const Map*>(p.object));
                break;
            case Pending::Kind::Enum:
                Enum(p.id, p.enumValue);
                break;
            case Pending::Kind::Bools: {
                const auto& a = *static_cast<const std::vector<bool>*>(p.object);
                Rec(Record::ArraySinglePrimitive);
                I32(p.id);
                I32(int32_t(a.size()));
                Byte(uint8_t(Primitive::Boolean));
                for (bool b : a) Byte(b ? 1 : 0);
                break;
            }
            case Pending::Kind::Ints: {
                const auto& a = *static_cast<const std::vector<int32_t>*>(p.object);
                Rec(Record::ArraySinglePrimitive);
                I32(p.id);
                I32(int32_t(a.size()));
                Byte(uint8_t(Primitive::Int32));
                for (int32_t i : a) I32(i);
                break;
            }
        }
    }
    Rec(Record::MessageEnd);
    // The buffer is a member, so a plain return would copy it; the move leaves this Writer spent.
    return std::move(out);
}

}  // namespace

std::vector<uint8_t> Write(const Map& root) {
    return Writer().Run(root);
}

}  // namespace nrbf
