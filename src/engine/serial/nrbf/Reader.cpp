// MS-NRBF reader. Two passes: the records are parsed into an object table (every length checked
// against the bytes that remain, nesting bounded), then the value tree is built from the root
// Hashtable by following references (depth bounded, cycles refused). Only the kinds of Value.h are
// materialised; anything else reached from the root is an error.
#include <cstdint>
#include <deque>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "engine/serial/nrbf/Format.h"
#include "engine/serial/nrbf/Nrbf.h"

namespace nrbf {
namespace {

using wire::BinaryType;
using wire::Primitive;
using wire::Record;

// Encoded size of a fixed-size primitive; 0 for the kinds the reader does not accept.
size_t PrimitiveSize(Primitive p) {
    // A size of 0 means refusal: PrimitiveType turns it into an error, so any type that got past
    // it has a size of at least 1, which PrimitiveElements needs as a divisor. A kind added here
    // is parsed, but the Builder must also learn to accept it as a value.
    switch (p) {
        case Primitive::Boolean:
        case Primitive::Byte:
        case Primitive::SByte:
            return 1;
        case Primitive::Int16:
        case Primitive::UInt16:
            return 2;
        case Primitive::Int32:
        case Primitive::UInt32:
        case Primitive::Single:
            return 4;
        case Primitive::Int64:
        case Primitive::UInt64:
        case Primitive::Double:
        case Primitive::TimeSpan:
        case Primitive::DateTime:
            return 8;
        default:
            return 0;  // Char and Decimal are variable-length; Null and String are not values
    }
}

const char* PrimitiveName(Primitive p) {
    // Used for messages only. A byte outside the enumeration matches no case and reaches the last
    // return.
    switch (p) {
        case Primitive::Boolean:
            return "Boolean";
        case Primitive::Byte:
            return "Byte";
        case Primitive::Char:
            return "Char";
        case Primitive::Decimal:
            return "Decimal";
        case Primitive::Double:
            return "Double";
        case Primitive::Int16:
            return "Int16";
        case Primitive::Int32:
            return "Int32";
        case Primitive::Int64:
            return "Int64";
        case Primitive::SByte:
            return "SByte";
        case Primitive::Single:
            return "Single";
        case Primitive::TimeSpan:
            return "TimeSpan";
        case Primitive::DateTime:
            return "DateTime";
        case Primitive::UInt16:
            return "UInt16";
        case Primitive::UInt32:
            return "UInt32";
        case Primitive::UInt64:
            return "UInt64";
        case Primitive::Null:
            return "Null";
        case Primitive::String:
            return "String";
    }
    return "unknown";
}

// One member or element position: null, a run of nulls (arrays only), an inline primitive, or a
// reference to an object of the table (inline objects are entered in the table and referenced).
struct Slot {
    // The kind decides how `bits` is read. A NullRun slot stands for several elements, so after
    // one, a slot's index no longer equals its element's index.
    enum class Kind : uint8_t { Null, NullRun, Primitive, Ref };
    Kind kind = Kind::Null;
    Primitive type{};
    uint64_t bits = 0;  // primitive value (little-endian bits), null count, or object id
    // Ids are kept as 32 unsigned bits, and the casts bring negative ones back: 0xFFFFFFFF is -1.
    int32_t Id() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
};

// The member layout of one class, kept apart from the objects because later ClassWithId records
// reuse it. The three vectors have equal length once MemberTypes has run.
struct ClassMeta {
    std::string name;
    int32_t libraryId = 0;
    // Set to false only for a record that names a library; `libraryId` has a meaning only then.
    bool system = true;
    std::vector<std::string> members;
    std::vector<BinaryType> types;
    std::vector<Primitive> primitives;  // per member; meaningful where the type is Primitive
};

// One entry of the object table. `kind` tells which fields hold data: `text` for strings, `meta`
// and `slots` for classes, `length` and `slots` for object and string arrays, and `length`,
// `elementType` and `dataOffset` for primitive arrays, whose elements stay in the input until the
// Builder copies them.
struct Object {
    enum class Kind : uint8_t { String, Class, PrimitiveArray, ObjectArray, StringArray };
    Kind kind = Kind::String;
    size_t offset = 0;  // start of the record, for messages
    std::string text;
    const ClassMeta* meta = nullptr;
    std::vector<Slot> slots;  // class members, or array elements with null runs folded
    uint32_t length = 0;      // arrays: element count
    Primitive elementType{};  // primitive arrays
    size_t dataOffset = 0;    // primitive arrays: first element's byte in the input
};

// The first pass. Run reads the top-level records through ObjectRecord, which reads members and
// elements through Value, which in turn calls ObjectRecord for an object written inline. Every
// reading method returns false on failure and its caller gives up at once, so the tables are
// complete only after Run has returned true.
class Parser {
  public:
    Parser(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool Run();

    std::string error;
    int32_t rootId = 0;
    // Keyed by the id the stream gives. An object is entered when its record has been read to the
    // end, so the objects nested in it are entered first.
    std::unordered_map<int32_t, Object> objects;
    std::unordered_map<int32_t, std::string> libraries;
    // Borrowed from the caller of Read; it must stay valid while the Builder runs, which reads
    // primitive arrays straight from it.
    const uint8_t* data;

  private:
    bool Fail(const std::string& what) { return FailAt(what, pos); }
    bool FailAt(const std::string& what, size_t offset) {
        // The first message wins, since it is the one closest to the cause.
        if (error.empty()) error = what + " at offset " + std::to_string(offset);
        return false;
    }
    size_t Remaining() const { return size - pos; }
    // Comparing with what remains avoids the sum `pos + n`, which could overflow. As each advance
    // of `pos` follows such a check, `pos` never passes `size` and Remaining cannot wrap.
    bool Need(size_t n) {
        if (n > Remaining()) return Fail("truncated stream");
        return true;
    }
    bool U8(uint8_t* out) {
        if (!Need(1)) return false;
        *out = data[pos++];
        return true;
    }
    // Joins `n` little-endian bytes, at most 8, whatever the host's byte order: 2C 01 gives
    // 0x012C, which is 300. The result is not sign-extended, so callers cast it to the type's own
    // width.
    bool Bits(size_t n, uint64_t* out) {
        if (!Need(n)) return false;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(data[pos + i]) << (8 * i);
        pos += n;
        *out = v;
        return true;
    }
    bool I32(int32_t* out) {
        uint64_t v;
        if (!Bits(4, &v)) return false;
        *out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    // Counts are signed in the stream, and a negative one would turn into a huge size when cast to
    // unsigned later.
    bool Count(const char* what, int32_t* out) {
        if (!I32(out)) return false;
        if (*out < 0) return Fail(std::string("negative ") + what);
        return true;
    }
    bool String(std::string* out);
    bool PrimitiveType(Primitive* out);
    bool PrimitiveValue(Primitive type, uint64_t* out);
    bool Library();
    bool Value(int depth, bool inArray, Slot* out);
    bool ObjectRecord(Record type, size_t start, int depth, int32_t* id);
    bool ClassInfo(ClassMeta* meta, int32_t* id);
    bool MemberTypes(ClassMeta* meta);
    bool TypeInfo(BinaryType type, Primitive* primitive);
    bool ClassValues(const ClassMeta& meta, int depth, Object* obj);
    bool Elements(int depth, Object* obj);
    bool PrimitiveElements(Object* obj);
    bool BinaryArray(int depth, Object* obj, int32_t* id);
    bool Enter(int32_t id, Object obj);

    size_t size;
    size_t pos = 0;
    std::deque<ClassMeta> metas;  // stable addresses: objects point at their class
    std::unordered_map<int32_t, const ClassMeta*> metaById;
    std::vector<std::pair<int32_t, size_t>> references;  // every MemberReference, checked at the end
};

// LengthPrefixedString: a 7-bit-encoded length of at most five bytes, then UTF-8.
bool Parser::String(std::string* out) {
    uint32_t length = 0;
    for (int i = 0;; ++i) {
        uint8_t b;
        if (!U8(&b)) return false;
        // Four bytes give 28 bits, so the fifth may add only three more, for a maximum of
        // 0x7FFFFFFF. A larger fifth byte, or one with the continuation bit set, fails here.
        if (i == 4 && b > 0x07) return Fail("bad string length");
        // Each byte carries seven bits, lowest first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 =
        // 300.
        length |= uint32_t(b & 0x7f) << (7 * i);
        if (!(b & 0x80)) break;
        if (i == 4) return Fail("bad string length");
    }
    if (!Need(length)) return false;
    out->assign(reinterpret_cast<const char*>(data + pos), length);
    pos += length;
    return true;
}

bool Parser::PrimitiveType(Primitive* out) {
    uint8_t b;
    if (!U8(&b)) return false;
    *out = static_cast<Primitive>(b);
    // The byte may be no known enumerator at all; PrimitiveSize gives 0 for that too, so one test
    // covers both cases. The byte has been consumed, hence `pos - 1` in the message.
    if (PrimitiveSize(*out) == 0)
        return FailAt(std::string("unsupported primitive type ") + std::to_string(b), pos - 1);
    return true;
}

bool Parser::PrimitiveValue(Primitive type, uint64_t* out) {
    return Bits(PrimitiveSize(type), out);
}

bool Parser::Library() {
    int32_t id;
    std::string name;
    size_t start = pos;
    if (!I32(&id) || !String(&name)) return false;
    // Libraries have a table of their own, so a library id may equal an object id without a clash.
    if (!libraries.emplace(id, std::move(name)).second) return FailAt("duplicate library id", start);
    return true;
}

bool Parser::Enter(int32_t id, Object obj) {
    // Copied first because `obj` has been moved from by the time the message is built.
    size_t offset = obj.offset;
    if (!objects.emplace(id, std::move(obj)).second)
        return FailAt("duplicate object id " + std::to_string(id), offset);
    return true;
}

// A record in a member or element position.
bool Parser::Value(int depth, bool inArray, Slot* out) {
    // A library record may stand in front of a value and fills no position itself, so the loop
    // goes on until a slot has been made or reading fails.
    for (;;) {
        size_t start = pos;
        uint8_t b;
        if (!U8(&b)) return false;
        auto type = static_cast<Record>(b);
        switch (type) {
            case Record::BinaryLibrary:
                if (!Library()) return false;
                continue;
            case Record::ObjectNull:
                *out = Slot{};
                return true;
            case Record::ObjectNullMultiple256:
            case Record::ObjectNullMultiple: {
                // A class member is exactly one position, so a run of nulls has no place there.
                if (!inArray) return FailAt("null run outside an array", start);
                uint64_t count;
                if (!Bits(type == Record::ObjectNullMultiple ? 4 : 1, &count)) return false;
                // A run of zero would fill no position, and the upper limit is the largest signed
                // 32-bit count.
                if (count == 0 || count > 0x7fffffff) return FailAt("bad null count", start);
                *out = Slot{Slot::Kind::NullRun, {}, count};
                return true;
            }
            case Record::MemberReference: {
                int32_t id;
                if (!I32(&id)) return false;
                // The object may come later in the stream, so its id is only noted here and Run
                // checks it once everything has been read.
                references.emplace_back(id, start);
                *out = Slot{Slot::Kind::Ref, {}, static_cast<uint32_t>(id)};
                return true;
            }
            // A boxed primitive: unlike a class's primitive member, it brings its own type byte.
            case Record::MemberPrimitiveTyped: {
                Primitive p;
                uint64_t bits;
                if (!PrimitiveType(&p) || !PrimitiveValue(p, &bits)) return false;
                *out = Slot{Slot::Kind::Primitive, p, bits};
                return true;
            }
            // Any other record has to define an object. It goes into the table and the slot refers
            // to it, so the Builder need not tell inline objects from referenced ones. The added
            // level is what ObjectRecord checks against kMaxDepth.
            default: {
                int32_t id;
                if (!ObjectRecord(type, start, depth + 1, &id)) return false;
                *out = Slot{Slot::Kind::Ref, {}, static_cast<uint32_t>(id)};
                return true;
            }
        }
    }
}

bool Parser::ClassInfo(ClassMeta* meta, int32_t* id) {
    int32_t count;
    if (!I32(id) || !String(&meta->name) || !Count("member count", &count)) return false;
    // Each name takes at least its length byte, so a count above the bytes left cannot be met. The
    // test has to come before resize, which would otherwise allocate whatever the file claims.
    if (size_t(count) > Remaining()) return Fail("member count exceeds the stream");
    meta->members.resize(size_t(count));
    for (auto& m : meta->members)
        if (!String(&m)) return false;
    return true;
}

bool Parser::MemberTypes(ClassMeta* meta) {
    size_t n = meta->members.size();
    if (!Need(n)) return false;
    meta->types.resize(n);
    meta->primitives.resize(n);
    // The type bytes of all members come first and their additional information after them, hence
    // two loops. For the types Primitive, String and Class that is three bytes, then a primitive
    // type, nothing, and a class name with a library id.
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = data[pos + i];
        if (b > uint8_t(BinaryType::PrimitiveArray))
            return FailAt("unknown member type " + std::to_string(b), pos + i);
        meta->types[i] = static_cast<BinaryType>(b);
    }
    pos += n;
    for (size_t i = 0; i < n; ++i)
        if (!TypeInfo(meta->types[i], &meta->primitives[i])) return false;
    return true;
}

// The additional information that follows a BinaryType: a primitive type, or a class name that the
// reader does not need.
bool Parser::TypeInfo(BinaryType type, Primitive* primitive) {
    std::string name;
    int32_t library;
    switch (type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            return PrimitiveType(primitive);
        case BinaryType::SystemClass:
            return String(&name);
        case BinaryType::Class:
            return String(&name) && I32(&library);
        case BinaryType::String:
        case BinaryType::Object:
        case BinaryType::ObjectArray:
        case BinaryType::StringArray:
            return true;
    }
    return Fail("unknown member type " + std::to_string(int(type)));
}

bool Parser::ClassValues(const ClassMeta& meta, int depth, Object* obj) {
    obj->kind = Object::Kind::Class;
    obj->meta = &meta;
    obj->slots.resize(meta.members.size());
    for (size_t i = 0; i < meta.members.size(); ++i) {
        Slot& s = obj->slots[i];
        // The class already gives a primitive member's type, so its bytes follow without a record
        // byte. The other members start with one and go through Value.
        if (meta.types[i] == BinaryType::Primitive) {
            s.kind = Slot::Kind::Primitive;
            s.type = meta.primitives[i];
            if (!PrimitiveValue(s.type, &s.bits)) return false;
        } else if (!Value(depth, false, &s)) {
            return false;
        }
    }
    return true;
}

// Elements of an object or string array: records until `length` positions are filled.
bool Parser::Elements(int depth, Object* obj) {
    // Counts positions, not slots. With a length of 5, a string, a run of three nulls and another
    // string fill the array with three slots; a run of five after the first string would exceed
    // the four positions left and fail.
    uint64_t filled = 0;
    while (filled < obj->length) {
        size_t start = pos;
        Slot s;
        if (!Value(depth, true, &s)) return false;
        uint64_t n = s.kind == Slot::Kind::NullRun ? s.bits : 1;
        if (n > obj->length - filled) return FailAt("null run overruns its array", start);
        filled += n;
        // Slots grow with the records actually read and are not reserved from `length`, which a
        // few bytes can set to two billion.
        obj->slots.push_back(s);
    }
    return true;
}

bool Parser::PrimitiveElements(Object* obj) {
    obj->kind = Object::Kind::PrimitiveArray;
    size_t bytes = PrimitiveSize(obj->elementType);
    // Dividing the bytes left avoids an overflow in length times size. With 11 bytes left, three
    // Int32 elements fail because 11 / 4 is 2. The elements are skipped, not copied; only their
    // start is kept.
    if (obj->length > Remaining() / bytes) return Fail("array length exceeds the stream");
    obj->dataOffset = pos;
    pos += obj->length * bytes;
    return true;
}

bool Parser::BinaryArray(int depth, Object* obj, int32_t* id) {
    uint8_t shape, elementType;
    int32_t rank, length;
    if (!I32(id) || !U8(&shape) || !I32(&rank)) return false;
    // With one dimension there is a single length to read. A jagged array is read like a single
    // one, its elements being arrays of their own.
    if (rank != 1 ||
        (shape != uint8_t(wire::ArrayShape::Single) && shape != uint8_t(wire::ArrayShape::Jagged)))
        return Fail("unsupported array shape");
    if (!Count("array length", &length) || !U8(&elementType)) return false;
    obj->length = uint32_t(length);
    if (elementType > uint8_t(BinaryType::PrimitiveArray))
        return Fail("unknown array element type " + std::to_string(elementType));
    auto type = static_cast<BinaryType>(elementType);
    if (!TypeInfo(type, &obj->elementType)) return false;
    // Primitive elements lie packed without record bytes, while elements of other types are
    // records. An array of classes or of arrays counts as an object array.
    if (type == BinaryType::Primitive) return PrimitiveElements(obj);
    obj->kind = type == BinaryType::String ? Object::Kind::StringArray : Object::Kind::ObjectArray;
    return Elements(depth, obj);
}

// A record that defines an object; enters it in the table and returns its id.
bool Parser::ObjectRecord(Record type, size_t start, int depth, int32_t* id) {
    // Top-level records have depth 0 and each inline object adds one, so this check bounds the
    // recursion between ObjectRecord and Value.
    if (depth > kMaxDepth) return FailAt("records nested too deeply", start);
    Object obj;
    obj.offset = start;
    switch (type) {
        case Record::ClassWithId: {
            int32_t metaId;
            if (!I32(id) || !I32(&metaId)) return false;
            // This record brings no names or types, only the id of an earlier full class record
            // whose layout it shares, so that record must have been read already.
            auto it = metaById.find(metaId);
            if (it == metaById.end())
                return FailAt("class id refers to unknown class " + std::to_string(metaId), start);
            if (!ClassValues(*it->second, depth, &obj)) return false;
            break;
        }
        case Record::SystemClassWithMembersAndTypes:
        case Record::ClassWithMembersAndTypes: {
            ClassMeta& meta = metas.emplace_back();
            if (!ClassInfo(&meta, id) || !MemberTypes(&meta)) return false;
            if (type == Record::ClassWithMembersAndTypes) {
                meta.system = false;
                if (!I32(&meta.libraryId)) return false;
                // The library must come before the class that names it. The Builder relies on this
                // when it looks up the library of an enum type.
                if (!libraries.count(meta.libraryId))
                    return FailAt("class refers to an undefined library", start);
            }
            // Registered before the values are read, so that an object nested in a member can
            // already be a ClassWithId of this same class.
            if (!metaById.emplace(*id, &meta).second)
                return FailAt("duplicate object id " + std::to_string(*id), start);
            if (!ClassValues(meta, depth, &obj)) return false;
            break;
        }
        case Record::BinaryObjectString:
            if (!I32(id) || !String(&obj.text)) return false;
            obj.kind = Object::Kind::String;
            break;
        case Record::ArraySinglePrimitive: {
            int32_t length;
            if (!I32(id) || !Count("array length", &length) || !PrimitiveType(&obj.elementType)) return false;
            obj.length = uint32_t(length);
            if (!PrimitiveElements(&obj)) return false;
            break;
        }
        case Record::ArraySingleObject:
        case Record::ArraySingleString: {
            int32_t length;
            if (!I32(id) || !Count("array length", &length)) return false;
            obj.kind =
                type == Record::ArraySingleObject ? Object::Kind::ObjectArray : Object::Kind::StringArray;
            obj.length = uint32_t(length);
            if (!Elements(depth, &obj)) return false;
            break;
        }
        case Record::BinaryArray:
            if (!BinaryArray(depth, &obj, id)) return false;
            break;
        // Without member types there is no telling which members are bare primitives or how long
        // they are, so reading cannot go on past such a record.
        case Record::SystemClassWithMembers:
        case Record::ClassWithMembers:
            return FailAt(
                "unsupported record type " + std::to_string(int(type)) + " (class without member types)",
                start);
        // Known records that define no object. Value handles the null, reference and boxed
        // primitive records itself, so those arrive here only from the top level.
        case Record::SerializedStreamHeader:
        case Record::MessageEnd:
        case Record::MemberPrimitiveTyped:
        case Record::MemberReference:
        case Record::ObjectNull:
        case Record::ObjectNullMultiple:
        case Record::ObjectNullMultiple256:
            return FailAt("unexpected record type " + std::to_string(int(type)), start);
        default:
            return FailAt("unknown record type " + std::to_string(int(type)), start);
    }
    // Entered last, yet something inside the object may refer back to it, since references are
    // checked only at the end of Run.
    return Enter(*id, std::move(obj));
}

bool Parser::Run() {
    uint8_t b;
    int32_t headerId, major, minor;
    if (!U8(&b)) return false;
    if (b != uint8_t(Record::SerializedStreamHeader)) return FailAt("not a BinaryFormatter stream", 0);
    // The header is one type byte and four Int32 fields, so the first record starts at offset 17.
    // `headerId` is read only to get past it.
    if (!I32(&rootId) || !I32(&headerId) || !I32(&major) || !I32(&minor)) return false;
    if (major != 1 || minor != 0) return FailAt("unsupported stream version", 1);
    for (;;) {
        size_t start = pos;
        if (!U8(&b)) return false;
        auto type = static_cast<Record>(b);
        if (type == Record::MessageEnd) break;
        if (type == Record::BinaryLibrary) {
            if (!Library()) return false;
            continue;
        }
        int32_t id;
        if (!ObjectRecord(type, start, 0, &id)) return false;
    }
    // `pos` is just behind the end record here, so any byte left over makes the file invalid.
    if (pos != size) return Fail("data after the end of the stream");
    // The Builder dereferences the result of Find for any Ref slot on the strength of this check;
    // inline objects are in the table anyway. The root id has its own test because no slot holds
    // it.
    for (const auto& [id, offset] : references)
        if (!objects.count(id)) return FailAt("reference to undefined object " + std::to_string(id), offset);
    if (!objects.count(rootId)) return FailAt("root object " + std::to_string(rootId) + " is missing", 1);
    return true;
}

// Builds the value tree from the parsed objects. Maps and arrays are built once per object id, so a
// table referenced twice yields one shared MapPtr, as it was one object when written. References let
// a small file describe a huge tree (one long string or key array used a thousand times), so the
// memory the tree takes is bounded by a multiple of the file's size.
class Builder {
  public:
    // The budget is 64 times the file's size plus 1 MiB: a file of 1000 bytes may grow to 64000 +
    // 1048576 = 1112576 bytes.
    Builder(Parser& parser, size_t fileSize) : parser(parser), budget(64 * fileSize + (size_t(1) << 20)) {}

    bool MapFrom(int32_t id, int depth, MapPtr* out);
    std::string error;

  private:
    bool Fail(const std::string& what, const Object& at) {
        if (error.empty()) error = what + " at offset " + std::to_string(at.offset);
        return false;
    }
    // Call it before taking the memory, so that an oversized tree is refused without being
    // allocated. What has been charged is not given back.
    bool Charge(size_t bytes, const Object& at) {
        if (bytes > budget) return Fail("value tree too large for the file's size", at);
        budget -= bytes;
        return true;
    }
    const Object* Find(int32_t id) const {
        auto it = parser.objects.find(id);
        return it == parser.objects.end() ? nullptr : &it->second;
    }
    static bool IsHashtable(const Object& o) {
        return o.kind == Object::Kind::Class && o.meta->name == wire::kHashtableClass;
    }
    // A boxed enum is recognised by its shape, one primitive member with the expected name,
    // because its class name can be anything. EnumFrom relies on this when it reads the first slot
    // as a primitive.
    static bool IsEnum(const Object& o) {
        return o.kind == Object::Kind::Class && o.meta->members.size() == 1 &&
               o.meta->members[0] == wire::kEnumValueMember && o.meta->types[0] == BinaryType::Primitive;
    }
    bool EnumFrom(const Object& o, EnumValue* out);
    bool ValueFrom(const Slot& s, const Object& owner, int depth, nrbf::Value* out);
    bool KeyFrom(const Slot& s, const Object& owner, Key* out);
    bool ArrayMember(const Object& table, const char* name, const Object** out);
    bool PrimitiveArrayFrom(int32_t id, const Object& o, nrbf::Value* out);

    Parser& parser;
    // Finished maps and arrays by object id. A table still in progress is in `open` instead, which
    // is how sharing is told from a cycle.
    std::unordered_map<int32_t, nrbf::Value> built;
    std::unordered_set<int32_t> open;  // tables being built: reaching one again is a cycle
    std::unordered_map<const ClassMeta*, EnumTypePtr> enumTypes;
    size_t budget;  // bytes the tree may still take
};

bool Builder::EnumFrom(const Object& o, EnumValue* out) {
    const Slot& s = o.slots[0];
    int64_t v;
    // The bits are not sign-extended, so each signed type is cast at its own width first: an SByte
    // of 0xFF becomes -1, not 255.
    switch (s.type) {
        case Primitive::SByte:
            v = int8_t(s.bits);
            break;
        case Primitive::Int16:
            v = int16_t(s.bits);
            break;
        case Primitive::Int32:
            v = int32_t(uint32_t(s.bits));
            break;
        case Primitive::Int64:
            v = int64_t(s.bits);
            break;
        case Primitive::Byte:
        case Primitive::UInt16:
        case Primitive::UInt32:
        case Primitive::UInt64:
            // Tested before the cast to int64_t: a UInt64 with all bits set would become -1 and
            // pass the range test below.
            if (s.bits > uint64_t(INT32_MAX)) return Fail("enum value out of range", o);
            v = int64_t(s.bits);
            break;
        default:
            return Fail("enum of unsupported underlying type", o);
    }
    if (v < INT32_MIN || v > INT32_MAX) return Fail("enum value out of range", o);
    out->value = int32_t(v);
    // One type object per class record, however many values name it.
    EnumTypePtr& type = enumTypes[o.meta];
    if (!type) {
        auto made = std::make_shared<EnumType>();
        made->name = o.meta->name;
        // The lookup finds an entry, since the Parser refuses a class whose library is undefined.
        // System classes keep an empty library name.
        if (!o.meta->system) made->library = parser.libraries[o.meta->libraryId];
        if (!Charge(sizeof(EnumType) + made->name.size() + made->library.size(), o)) return false;
        type = std::move(made);
    }
    out->type = type;
    return true;
}

bool Builder::KeyFrom(const Slot& s, const Object& owner, Key* out) {
    // Only strings and enums are keys. A reference to anything else falls through to the last
    // error, as an inline primitive does.
    if (s.kind == Slot::Kind::Ref) {
        const Object& o = *Find(s.Id());
        if (o.kind == Object::Kind::String) {
            if (!Charge(o.text.size(), o)) return false;
            *out = o.text;
            return true;
        }
        if (IsEnum(o)) {
            EnumValue e;
            if (!EnumFrom(o, &e)) return false;
            *out = std::move(e);
            return true;
        }
    }
    if (s.kind == Slot::Kind::Null || s.kind == Slot::Kind::NullRun) return Fail("null hashtable key", owner);
    return Fail("unsupported hashtable key kind", owner);
}

bool Builder::PrimitiveArrayFrom(int32_t id, const Object& o, nrbf::Value* out) {
    // A later reference gets the same array and is not charged again, as it takes no new memory
    // for elements.
    if (auto it = built.find(id); it != built.end()) {
        *out = it->second;
        return true;
    }
    // Charged by the size in the file, so a Boolean counts as one byte per element.
    if (!Charge(size_t(o.length) * PrimitiveSize(o.elementType), o)) return false;
    const uint8_t* p = parser.data + o.dataOffset;
    if (o.elementType == Primitive::Boolean) {
        auto a = std::make_shared<std::vector<bool>>(o.length);
        // Any non-zero byte counts as true.
        for (uint32_t i = 0; i < o.length; ++i) (*a)[i] = p[i] != 0;
        *out = a;
    } else if (o.elementType == Primitive::Int32) {
        // The elements are joined byte by byte, since they may lie unaligned in the input and the
        // host's byte order must not matter.
        auto a = std::make_shared<std::vector<int32_t>>(o.length);
        for (uint32_t i = 0; i < o.length; ++i)
            (*a)[i] = int32_t(uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 |
                              uint32_t(p[4 * i + 2]) << 16 | uint32_t(p[4 * i + 3]) << 24);
        *out = a;
    } else {
        return Fail(std::string("unsupported value kind ") + PrimitiveName(o.elementType) + "[]", o);
    }
    built.emplace(id, *out);
    return true;
}

bool Builder::ValueFrom(const Slot& s, const Object& owner, int depth, nrbf::Value* out) {
    switch (s.kind) {
        // MapFrom passes the same NullRun slot once for each null it stands for, so a run means a
        // single null here.
        case Slot::Kind::Null:
        case Slot::Kind::NullRun:
            *out = Null{};
            return true;
        case Slot::Kind::Primitive:
            switch (s.type) {
                case Primitive::Int32:
                    *out = int32_t(uint32_t(s.bits));
                    return true;
                case Primitive::Int64:
                    *out = int64_t(s.bits);
                    return true;
                case Primitive::Boolean:
                    *out = s.bits != 0;
                    return true;
                default:
                    return Fail(std::string("unsupported value kind ") + PrimitiveName(s.type), owner);
            }
        case Slot::Kind::Ref:
            break;
    }
    const Object& o = *Find(s.Id());
    switch (o.kind) {
        case Object::Kind::String:
            // Unlike maps and arrays, a string is copied into each place that refers to it, so
            // each copy is charged.
            if (!Charge(o.text.size(), o)) return false;
            *out = o.text;
            return true;
        case Object::Kind::PrimitiveArray:
            return PrimitiveArrayFrom(s.Id(), o, out);
        case Object::Kind::ObjectArray:
            return Fail("unsupported value kind: object array", o);
        case Object::Kind::StringArray:
            return Fail("unsupported value kind: string array", o);
        case Object::Kind::Class:
            break;
    }
    if (IsHashtable(o)) {
        MapPtr m;
        // The only step that goes one level deeper; MapFrom checks the depth and returns a
        // finished table if this id was built before.
        if (!MapFrom(s.Id(), depth + 1, &m)) return false;
        *out = std::move(m);
        return true;
    }
    if (IsEnum(o)) {
        EnumValue e;
        if (!EnumFrom(o, &e)) return false;
        *out = std::move(e);
        return true;
    }
    return Fail("unsupported value kind: class " + o.meta->name, o);
}

bool Builder::ArrayMember(const Object& table, const char* name, const Object** out) {
    const auto& members = table.meta->members;
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i] != name) continue;
        const Slot& s = table.slots[i];
        // A member that is null or an inline primitive gives no object and fails together with
        // objects of the wrong kind. Members other than the one asked for are not looked at.
        const Object* o = s.kind == Slot::Kind::Ref ? Find(s.Id()) : nullptr;
        if (!o || o->kind != Object::Kind::ObjectArray)
            return Fail(std::string("hashtable member ") + name + " is not an object array", table);
        *out = o;
        return true;
    }
    return Fail(std::string("hashtable without member ") + name, table);
}

bool Builder::MapFrom(int32_t id, int depth, MapPtr* out) {
    const Object& table = *Find(id);
    if (!IsHashtable(table)) return Fail("object is not a System.Collections.Hashtable", table);
    // A table that is referenced again is returned as the same map, which keeps the sharing of the
    // original. This comes before the test for cycles, since a finished table is no longer open.
    if (auto it = built.find(id); it != built.end()) {
        *out = *it->second.As<MapPtr>();
        return true;
    }
    if (depth > kMaxDepth) return Fail("hashtables nested too deeply", table);
    // Having missed `built`, a table that is already in `open` must be reached from its own
    // contents, which would recurse without end.
    if (!open.insert(id).second) return Fail("hashtable contains itself", table);
    const Object *keys, *values;
    if (!ArrayMember(table, "Keys", &keys) || !ArrayMember(table, "Values", &values)) return false;
    // Compares element counts with null runs included, so the number of slots on the two sides may
    // still differ.
    if (keys->length != values->length) return Fail("hashtable has different key and value counts", table);

    // Charged before the reserve below. It covers the map and its entries; what strings, arrays
    // and nested maps take is charged where they are built.
    if (!Charge(sizeof(Map) + keys->slots.size() * sizeof(std::pair<Key, nrbf::Value>), table)) return false;
    auto map = MakeMap();
    map->entries.reserve(keys->slots.size());
    std::unordered_set<std::string> stringKeys;
    std::unordered_set<int32_t> enumKeys;
    size_t k = 0;
    // Unfolds null runs so that `k` keeps pace with the keys: for the value slots 5, a run of
    // three nulls and "x", the keys 0 to 4 get 5, null, null, null and "x".
    for (const Slot& v : values->slots) {
        uint64_t n = v.kind == Slot::Kind::NullRun ? v.bits : 1;
        for (uint64_t j = 0; j < n; ++j, ++k) {
            // Keys can hold no null runs, so a key array of the right length has one slot per key.
            if (k >= keys->slots.size()) return Fail("null hashtable key", *keys);
            Key key;
            nrbf::Value value;
            if (!KeyFrom(keys->slots[k], *keys, &key) || !ValueFrom(v, *values, depth, &value)) return false;
            // Strings and enums are tracked in separate sets, so the string "1" and the enum value
            // 1 can coexist. Enum keys are compared by integer alone, whatever type they name.
            bool fresh = key.index() == 0 ? stringKeys.insert(std::get<std::string>(key)).second
                                          : enumKeys.insert(std::get<EnumValue>(key).value).second;
            if (!fresh) return Fail("duplicate hashtable key", *keys);
            map->entries.emplace_back(std::move(key), std::move(value));
        }
    }
    // Moves the table from open to finished. A failure above leaves it open, which does no harm
    // because the whole read then ends.
    open.erase(id);
    built.emplace(id, map);
    *out = std::move(map);
    return true;
}

}  // namespace

ReadResult Read(const uint8_t* data, size_t size) {
    ReadResult result;
    // Tested before any byte is looked at. The budget grows with the file, so this limit also caps
    // the memory of the tree.
    if (size > kMaxFileSize) {
        result.error = "file of " + std::to_string(size) + " bytes is larger than any save (" +
                       std::to_string(kMaxFileSize) + ")";
        return result;
    }
    try {
        // The Builder holds a reference to the Parser and reads its tables, so the Parser has to
        // outlive it. An empty input fails in Run as a truncated stream at offset 0.
        Parser parser(data, size);
        if (!parser.Run()) {
            result.error = parser.error;
            return result;
        }
        Builder builder(parser, size);
        if (!builder.MapFrom(parser.rootId, 0, &result.root)) {
            result.root.reset();
            result.error = builder.error;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an error like any other, so callers need only look at the
        // result.
        result.root.reset();
        result.error = "out of memory";
    }
    return result;
}

}  // namespace nrbf
