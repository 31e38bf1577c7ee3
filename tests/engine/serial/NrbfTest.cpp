/*
 * Exercises the binary save codec from both sides. Trees from SampleSaves.h go through Write and
 * Read and must come back equal, while streams assembled record by record with sample::Stream, and
 * fixture files from disk, reach encodings and errors that Write does not produce. Results are
 * compared as trees with DeepEqual or as JSON text. A read gives either a root or an error, and
 * the last tests hold the reader to that on truncated and randomly damaged bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/serial/SampleSaves.h"
#include "engine/serial/Streams.h"
#include "engine/serial/nrbf/Json.h"
#include "engine/serial/nrbf/Nrbf.h"

namespace {

// Binary mode and stream buffer iterators keep each byte as stored, whitespace and line ends
// included. A file that cannot be opened gives an empty vector rather than an error, so callers
// that need a clear failure must check for that.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string SlurpText(const std::string& path) {
    auto b = Slurp(path);
    return {b.begin(), b.end()};
}

// ROADSCOOP_TEST_DIR is a macro that has to come from the build as a quoted path without a
// trailing slash, since the slash is added here.
std::string DataPath(const std::string& name) {
    return std::string(ROADSCOOP_TEST_DIR) + "/engine/serial/data/" + name;
}

using sample::Stream;

nrbf::ReadResult ReadStream(const Stream& s) {
    return nrbf::Read(s.b);
}

std::string Compact(const nrbf::Map& m) {
    return nrbf::ToJson(m, -1);
}

TEST(Nrbf, RoundTripKeepsEveryValueAndTheEntryOrder) {
    for (const auto& original : {sample::Save(), sample::Edges(), nrbf::MakeMap()}) {
        nrbf::ReadResult r = nrbf::Read(nrbf::Write(*original));
        ASSERT_TRUE(r.root) << r.error;
        EXPECT_TRUE(nrbf::DeepEqual(*original, *r.root)) << Compact(*r.root);
        // ToJson writes entries in their stored order, so comparing the text pins the order as
        // well as the values.
        EXPECT_EQ(Compact(*original), Compact(*r.root));
    }
}

TEST(Nrbf, SharedTablesStaySharedAndEnumKeysCarryTheGameNames) {
    nrbf::ReadResult r = nrbf::Read(nrbf::Write(*sample::Edges()));
    ASSERT_TRUE(r.root) << r.error;
    // Comparing the raw pointers proves that both keys hold one table, where DeepEqual alone would
    // not tell it from two equal copies.
    EXPECT_EQ(r.root->Find("shared1")->As<nrbf::MapPtr>()->get(),
              r.root->Find("shared2")->As<nrbf::MapPtr>()->get());
    nrbf::ReadResult save = nrbf::Read(nrbf::Write(*sample::Save()));
    ASSERT_TRUE(save.root) << save.error;
    const nrbf::Map& mission = **save.root->Find("mission")->As<nrbf::MapPtr>();
    // Entry 2 is Mission(0), after the string keys Date and Played. Indexing works because the
    // reader keeps the order of the file.
    const auto& key = std::get<nrbf::EnumValue>(mission.entries[2].first);
    EXPECT_EQ(key.value, 0);
    ASSERT_TRUE(key.type);
    EXPECT_EQ(key.type->name, "Global+Mission");
    EXPECT_EQ(key.type->library, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
}

TEST(Nrbf, WriterLaysOutTheHashtableAsDotNetDoes) {
    auto bytes = nrbf::Write(*sample::Save());
    auto text = std::string(bytes.begin(), bytes.end());
    // The enum class and its library are written once; the other two mission keys use ClassWithId.
    EXPECT_EQ(text.find("Global+Mission"), text.rfind("Global+Mission"));
    EXPECT_EQ(text.find("Assembly-CSharp"), text.rfind("Assembly-CSharp"));
    // The save holds several nested tables besides the root, yet the class name may appear once:
    // later tables must refer back to the first one's class.
    EXPECT_EQ(text.find("System.Collections.Hashtable"), text.rfind("System.Collections.Hashtable"));

    // 7 and 8 sit on either side of a growth step: 11 buckets * 0.72 = 7.92 is enough for 7
    // entries but not for 8, which need at least 12 and so the prime 13 or more. 0 checks the
    // minimum of 3.
    for (size_t n : {size_t(0), size_t(7), size_t(8), size_t(100), size_t(1000)}) {
        auto m = nrbf::MakeMap();
        for (size_t i = 0; i < n; ++i) m->Set("k" + std::to_string(i), int32_t(i));
        auto b = nrbf::Write(*m);
        auto s = std::string(b.begin(), b.end());
        // After the member types: LoadFactor, Version, two null records, HashSize.
        size_t at = s.find("IHashCodeProvider") + std::strlen("IHashCodeProvider") + 1;
        // The + 1 in the offset skips the type byte of HashSize, which follows the provider's
        // name. From there LoadFactor takes bytes 0 to 3, Version 4 to 7, the null records 8 and
        // 9, and HashSize starts at 10. memcpy is used because these offsets need not be aligned;
        // it takes the bytes in host order, so the host must be little-endian like the stream.
        float loadFactor;
        int32_t hashSize;
        std::memcpy(&loadFactor, &b[at], 4);
        std::memcpy(&hashSize, &b[at + 10], 4);
        EXPECT_EQ(loadFactor, 0.72f);
        EXPECT_EQ(b[at + 8], 10);
        EXPECT_EQ(b[at + 9], 10);
        EXPECT_GE(hashSize, 3);
        EXPECT_GE(hashSize * 0.72, double(n)) << n;
        // Trial division up to the square root. For a hash size of 3 the loop body does not run,
        // since 2 * 2 is already larger.
        for (int d = 2; d * d <= hashSize; ++d) EXPECT_NE(hashSize % d, 0) << hashSize << " is not prime";
    }
}

// Files written by .NET's BinaryFormatter (Mono) for the current save shape and older ones.
TEST(Nrbf, ReadsFilesWrittenByDotNet) {
    for (const char* name : {"mono_current", "mono_old", "mono_legacy", "mono_othernames"}) {
        SCOPED_TRACE(name);
        auto bytes = Slurp(DataPath(std::string(name) + ".save"));
        // Slurp returns no bytes for a missing file, so this reports an absent fixture before the
        // reader can complain of truncation.
        ASSERT_FALSE(bytes.empty());
        nrbf::ReadResult r = nrbf::Read(bytes);
        ASSERT_TRUE(r.root) << r.error;
        // .NET enumerates a Hashtable in bucket order, the file's order differs: compare as sets.
        auto expected = nlohmann::json::parse(SlurpText(DataPath(std::string(name) + ".json")));
        // Parsing both sides drops the order of object keys, because nlohmann::json compares
        // objects by key. Arrays are still compared element by element in order.
        EXPECT_EQ(nlohmann::json::parse(nrbf::ToJson(*r.root)), expected);
        // A tree that came from .NET must also survive our own writer, including enum types other
        // than the registered one.
        nrbf::ReadResult again = nrbf::Read(nrbf::Write(*r.root));
        ASSERT_TRUE(again.root) << again.error;
        EXPECT_TRUE(nrbf::DeepEqual(*r.root, *again.root));
    }
}

// The keys looked up here carry the registered type Global+Mission, while those in the file belong
// to other enums. Find must therefore match enum keys by number and ignore the type name.
TEST(Nrbf, EnumKeysOfOtherTypesAreReadByValue) {
    auto r = nrbf::Read(Slurp(DataPath("mono_othernames.save")));
    ASSERT_TRUE(r.root) << r.error;
    const nrbf::Map& mission = **r.root->Find("mission")->As<nrbf::MapPtr>();
    EXPECT_EQ(*mission.Find(sample::Mission(2))->As<int32_t>(), 3);  // Legacy.Kind.Third
    EXPECT_EQ(*mission.Find(sample::Mission(1))->As<int32_t>(), 7);  // System.DayOfWeek.Monday
}

// Ten thousand boxes of an enum with a 60 KB name, in a 360 KB file: the values share one copy of
// the name (a copy each would take 1.2 GB).
TEST(Nrbf, EnumValuesShareTheirTypeName) {
    const std::string name(60000, 'E');
    // The 360 KB come from the name stored twice, as type and as library (120 KB), 10000 key
    // strings of about 11 bytes (110 KB) and 10000 boxes of 13 bytes (130 KB).
    const Stream stream = sample::ManyEnumValues(name, 10000);
    nrbf::ReadResult r = ReadStream(stream);
    ASSERT_TRUE(r.root) << r.error;
    ASSERT_EQ(r.root->Size(), 10000u);
    const auto& first = *r.root->entries.front().second.As<nrbf::EnumValue>();
    ASSERT_TRUE(first.type);
    EXPECT_EQ(first.type->name, name);
    EXPECT_EQ(first.type->library, name);
    for (const auto& [key, value] : r.root->entries) {
        ASSERT_TRUE(value.Is<nrbf::EnumValue>());
        // This compares the type handles and not the text, so an equal name held in a separate
        // copy would fail.
        EXPECT_EQ(value.As<nrbf::EnumValue>()->type, first.type);
    }
    EXPECT_EQ(r.root->entries.back().second.As<nrbf::EnumValue>()->value, 9999);
}

// Encodings that BinaryFormatter may use and our writer does not.
TEST(Nrbf, AcceptsTheOtherValidEncodings) {
    struct Case {
        const char* name;
        Stream stream;
        const char* json;
    };
    // The fields after record type 7 are the id, the array shape, the rank, the length and the
    // element type. Array 2 holds the key, and array 3 holds a reference to array 5, which only
    // follows later, so the reader must resolve references after reading on.
    Stream binaryArrays = Stream().Header().Table(1, 2, 3);
    binaryArrays.U8(7).I32(2).U8(0).I32(1).I32(1).U8(2).Str(4, "k");  // object[] as BinaryArray
    binaryArrays.U8(7).I32(3).U8(0).I32(1).I32(1).U8(2).Ref(5);       // object[] as BinaryArray
    binaryArrays.U8(7).I32(5).U8(0).I32(1).I32(2).U8(0).U8(8).I32(-1).I32(9).End();  // int[] as BinaryArray
    // In the null runs case one record with count 2 fills the slots of a and b, and the integer
    // then lands on c. In the nested table case, array 3 precedes the root that uses it, and the
    // Int64 value 5 is written as its low half 5 and high half 0.
    Case cases[] = {
        {"enum key inline, library inside the array",
         Stream()
             .Header()
             .Table(1, 2, 3)
             .Objects(2, 1)
             .Library(9, "Other, Version=1.0")
             .Enum(4, "Other+Kind", 9, 2)
             .Objects(3, 1)
             .Int(5)
             .End(),
         R"({"Mission.Object":5})"},
        {"system enum key",
         Stream()
             .Header()
             .Table(1, 2, 3)
             .Objects(2, 1)
             .U8(4)
             .I32(4)
             .Lps("System.DayOfWeek")
             .I32(1)
             .Lps("value__")
             .U8(0)
             .U8(8)
             .I32(6)
             .Objects(3, 1)
             .Int(5)
             .End(),
         R"({"Mission.6":5})"},
        {"null runs",
         Stream()
             .Header()
             .Table(1, 2, 3)
             .Objects(2, 3)
             .Str(4, "a")
             .Str(5, "b")
             .Str(6, "c")
             .Objects(3, 3)
             .U8(14)
             .I32(2)
             .Int(1)
             .End(),
         R"({"a":null,"b":null,"c":1})"},
        {"nested table via ClassWithId, objects out of order",
         Stream()
             .Header()
             .Objects(3, 1)
             .Ref(6)
             .Table(1, 2, 3)
             .Objects(2, 1)
             .Str(4, "t")
             .TableAgain(6, 7, 8)
             .Objects(7, 1)
             .Str(9, "x")
             .Objects(8, 1)
             .U8(8)
             .U8(9)
             .I32(5)
             .I32(0)
             .End(),
         R"({"t":{"x":{"$int64":5}}})"},
        {"string referenced twice",
         Stream()
             .Header()
             .Table(1, 2, 3)
             .Objects(2, 2)
             .Str(4, "a")
             .Str(5, "b")
             .Objects(3, 2)
             .Ref(4)
             .Ref(4)
             .End(),
         R"({"a":"a","b":"a"})"},
        {"BinaryArray forms", binaryArrays, R"({"k":[-1,9]})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        nrbf::ReadResult r = ReadStream(c.stream);
        ASSERT_TRUE(r.root) << r.error;
        EXPECT_EQ(Compact(*r.root), c.json);
    }
}

TEST(Nrbf, RejectsMalformedStreamsWithAReason) {
    Stream chain = Stream().Header();  // 70 tables, each holding the next
    for (int32_t i = 0; i < 70; ++i) {
        // Each table takes four ids: itself, its key array, its value array and its key string.
        // For i = 1 these are 5, 6, 7 and 8, and its value refers to table 9. Tables after the
        // first reuse the class defined under id 1.
        int32_t id = 1 + 4 * i;
        (i == 0 ? chain.Table(id, id + 1, id + 2) : chain.TableAgain(id, id + 1, id + 2));
        chain.Objects(id + 1, 1).Str(id + 3, "t").Objects(id + 2, 1);
        if (i < 69)
            chain.Ref(id + 4);
        else
            chain.Null();
    }
    chain.End();
    // OneEntry leaves a value array with one open slot. Each array added here fills the slot of
    // the one before and opens its own, so the records themselves nest, unlike chain, whose tables
    // are joined by references. The null closes the innermost slot.
    Stream inlineNest = Stream().OneEntry();
    for (int i = 0; i < 70; ++i) inlineNest.Objects(100 + i, 1);
    inlineNest.Null().End();

    // 2000 tables sharing one key array of 2000 keys: a 100 KB file describing four million entries.
    Stream amplified = Stream().Header().Table(1, 2, 3).Objects(2, 2000);
    for (int32_t i = 0; i < 2000; ++i) amplified.Str(100000 + i, "t" + std::to_string(i));
    // The root's values are references to tables 200000 and up, which are written last. Those
    // tables all name arrays 10 and 11, so each adds few bytes to the stream but 2000 entries to
    // the tree.
    amplified.Objects(3, 2000);
    for (int32_t i = 0; i < 2000; ++i) amplified.Ref(200000 + i);
    amplified.Objects(10, 2000);
    for (int32_t i = 0; i < 2000; ++i) amplified.Str(300000 + i, "k" + std::to_string(i));
    amplified.Objects(11, 2000).U8(14).I32(2000);
    for (int32_t i = 0; i < 2000; ++i) amplified.TableAgain(200000 + i, 10, 11);
    amplified.End();

    struct Case {
        const char* name;
        Stream stream;
        const char* error;
    };
    // Lengths must be checked against the bytes that remain before memory is set aside: 1 << 30
    // Int32 elements would ask for 4 GiB. Five 0xff bytes each announce another length byte, more
    // than a string length may use. In the duplicate enum key case the second key reuses class 4
    // with the same value 1 under a new object id, so keys must be compared by value and not by
    // id.
    const Case cases[] = {
        {"empty input", Stream(), "truncated stream at offset 0"},
        {"not a stream", Stream().U8(0x11).I32(1), "not a BinaryFormatter stream"},
        {"other version", Stream().Header(1, 2), "unsupported stream version"},
        {"no message end", Stream().OneEntry().Int(1), "truncated stream"},
        {"bytes after the end", Stream().OneEntry().Int(1).End().U8(0), "data after the end of the stream"},
        {"unknown record", Stream().OneEntry().U8(42), "unknown record type 42"},
        {"message end as a value", Stream().OneEntry().End(), "unexpected record type 11"},
        {"untyped class record", Stream().Header().U8(3).I32(1).Lps("A").I32(0).I32(2).End(),
         "unsupported record type 3"},
        {"root missing", Stream().Header(9).Table(1, 2, 3).Objects(2, 0).Objects(3, 0).End(),
         "root object 9 is missing"},
        {"root not a table",
         Stream().Header(4).Table(1, 2, 3).Objects(2, 1).Str(4, "k").Objects(3, 1).Int(1).End(),
         "object is not a System.Collections.Hashtable"},
        {"dangling reference", Stream().OneEntry().Ref(77).End(), "reference to undefined object 77"},
        {"duplicate object id",
         Stream().Header().Table(1, 2, 3).Objects(2, 1).Str(2, "k").Objects(3, 1).Int(1).End(),
         "duplicate object id 2"},
        {"primitive array longer than the stream", Stream().OneEntry().U8(15).I32(5).I32(1 << 30).U8(8).End(),
         "array length exceeds the stream"},
        {"negative array length", Stream().Header().Table(1, 2, 3).Objects(2, -1), "negative array length"},
        {"string longer than the stream", Stream().OneEntry().U8(6).I32(5).U8(100).U8('a'),
         "truncated stream"},
        {"string length over five bytes",
         Stream().OneEntry().U8(6).I32(5).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0xff), "bad string length"},
        {"member count beyond the stream", Stream().Header().U8(4).I32(1).Lps("A").I32(0x7fffffff),
         "member count exceeds the stream"},
        {"unknown member type", Stream().Header().U8(4).I32(1).Lps("A").I32(1).Lps("m").U8(9),
         "unknown member type 9"},
        {"class id of an unknown class", Stream().OneEntry().U8(1).I32(5).I32(99).End(), "unknown class 99"},
        {"class in an undefined library", Stream().OneEntry().Enum(5, "E", 50, 1).End(), "undefined library"},
        {"table containing itself", Stream().OneEntry().Ref(1).End(), "hashtable contains itself"},
        {"tables nested too deeply", chain, "hashtables nested too deeply"},
        {"records nested too deeply", inlineNest, "records nested too deeply"},
        {"tree much larger than the file", amplified, "value tree too large for the file's size"},
        {"duplicate key",
         Stream()
             .Header()
             .Table(1, 2, 3)
             .Objects(2, 2)
             .Str(4, "k")
             .Str(5, "k")
             .Objects(3, 2)
             .Int(1)
             .Int(2)
             .End(),
         "duplicate hashtable key"},
        {"duplicate enum key",
         Stream()
             .Header()
             .Table(1, 2, 3)
             .Objects(2, 2)
             .Library(9, "L")
             .Enum(4, "E", 9, 1)
             .U8(1)
             .I32(5)
             .I32(4)
             .I32(1)
             .Objects(3, 2)
             .Int(1)
             .Int(2)
             .End(),
         "duplicate hashtable key"},
        {"null key", Stream().Header().Table(1, 2, 3).Objects(2, 1).Null().Objects(3, 1).Int(1).End(),
         "null hashtable key"},
        {"null run of keys",
         Stream().Header().Table(1, 2, 3).Objects(2, 2).U8(13).U8(2).Objects(3, 2).Int(1).Int(2).End(),
         "null hashtable key"},
        {"integer key", Stream().Header().Table(1, 2, 3).Objects(2, 1).Int(4).Objects(3, 1).Int(1).End(),
         "unsupported hashtable key kind"},
        {"key and value counts differ",
         Stream().Header().Table(1, 2, 3).Objects(2, 1).Str(4, "k").Objects(3, 2).Int(1).Int(2).End(),
         "different key and value counts"},
        {"Keys not an array", Stream().Header().Table(1, 4, 3).Str(4, "k").Objects(3, 0).End(),
         "hashtable member Keys is not an object array"},
        {"Keys missing",
         Stream()
             .Header()
             .U8(4)
             .I32(1)
             .Lps("System.Collections.Hashtable")
             .I32(1)
             .Lps("Values")
             .U8(5)
             .Ref(3)
             .Objects(3, 0)
             .End(),
         "hashtable without member Keys"},
        {"Double value", Stream().OneEntry().U8(8).U8(6).I32(0).I32(0).End(),
         "unsupported value kind Double"},
        {"Double[] value", Stream().OneEntry().Ref(5).U8(15).I32(5).I32(1).U8(6).I32(0).I32(0).End(),
         "unsupported value kind Double[]"},
        {"object[] value", Stream().OneEntry().Objects(5, 0).End(), "unsupported value kind: object array"},
        {"string[] value", Stream().OneEntry().U8(17).I32(5).I32(0).End(),
         "unsupported value kind: string array"},
        {"other class value",
         Stream().OneEntry().U8(4).I32(5).Lps("System.Guid").I32(1).Lps("a").U8(0).U8(8).I32(0).End(),
         "unsupported value kind: class System.Guid"},
        {"primitive type 4", Stream().OneEntry().U8(8).U8(4).I32(0).End(), "unsupported primitive type 4"},
        {"primitive type String", Stream().OneEntry().U8(8).U8(18).U8(0).End(),
         "unsupported primitive type 18"},
        {"null run past the array", Stream().OneEntry().U8(13).U8(2).End(), "null run overruns its array"},
        {"empty null run", Stream().OneEntry().U8(14).I32(0).End(), "bad null count"},
        {"null run as a member",
         Stream().Header().U8(4).I32(1).Lps("A").I32(1).Lps("m").U8(2).U8(13).U8(2).End(),
         "null run outside an array"},
        {"two-dimensional array",
         Stream().OneEntry().U8(7).I32(5).U8(2).I32(2).I32(1).I32(1).U8(0).U8(8).End(),
         "unsupported array shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nrbf::ReadResult r = ReadStream(c.stream);
        EXPECT_FALSE(r.root);
        // Only a fragment is matched, since messages may carry more detail, such as the offset
        // where reading stopped.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(Nrbf, EveryTruncationOfASaveIsAnError) {
    for (const auto& bytes : {nrbf::Write(*sample::Save()), Slurp(DataPath("mono_current.save"))}) {
        // n stops one short of the full size. Even then the read must fail, because the last byte
        // is the record that ends the message.
        for (size_t n = 0; n < bytes.size(); ++n) {
            // The pointer and length overload reads a prefix in place, so the reader must stop at
            // n although more bytes follow in the buffer.
            nrbf::ReadResult r = nrbf::Read(bytes.data(), n);
            ASSERT_FALSE(r.root) << "accepted " << n << " of " << bytes.size() << " bytes";
            ASSERT_FALSE(r.error.empty());
        }
    }
}

// Random damage never crashes the reader; whatever it accepts writes and reads back the same.
TEST(Nrbf, RandomMutationsAreReadSafely) {
    // The fixed seed makes each run try the same damage, so a failure can be repeated. Adding or
    // reordering calls to rng changes all the inputs that follow.
    std::mt19937 rng(20240611);
    const std::vector<std::vector<uint8_t>> seeds = {
        nrbf::Write(*sample::Save()), nrbf::Write(*sample::Edges()), Slurp(DataPath("mono_old.save"))};
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        std::vector<uint8_t> b = seeds[i % seeds.size()];
        int edits = 1 + int(rng() % 4);
        // The emptiness check guards the modulo below, which would divide by zero if the erasing
        // edits ever used up the buffer.
        for (int e = 0; e < edits && !b.empty(); ++e) {
            size_t at = rng() % b.size();
            switch (rng() % 4) {
                case 0:
                    b[at] ^= uint8_t(1u << (rng() % 8));
                    break;
                case 1:
                    b[at] = uint8_t(rng());
                    break;
                case 2:
                    b.erase(b.begin() + long(at));
                    break;
                case 3:
                    b.insert(b.begin() + long(at), uint8_t(rng()));
                    break;
            }
        }
        nrbf::ReadResult r = nrbf::Read(b);
        // The two sides differ exactly when one of root and error is set. A root with an error
        // fails here, and so does a refusal without a reason.
        ASSERT_NE(bool(r.root), !r.error.empty());
        if (!r.root) continue;
        ++accepted;
        // Damaged input that is accepted may hold odd names, keys or numbers, and the writer has
        // to reproduce whatever tree the reader let through.
        nrbf::ReadResult again = nrbf::Read(nrbf::Write(*r.root));
        ASSERT_TRUE(again.root) << again.error;
        ASSERT_TRUE(nrbf::DeepEqual(*r.root, *again.root));
    }
    // Without this check the loop would also pass if the reader refused all its inputs, and the
    // round trip above would never run.
    EXPECT_GT(accepted, 0);  // some damage (a flipped value byte) leaves a valid file
}

}  // namespace
