/*
 * Checks the JSON form of save trees: sample maps are built in memory, written by ToJson, parsed
 * back by FromJson and compared with DeepEqual. Exact strings pin the wrappers such as $int64 and
 * $ref, while bad input must give no tree and a one-line reason. Names such as Mission.Object
 * exist because SampleSaves.h registers the enum kind during static initialization.
 */
#include <gtest/gtest.h>

#include "engine/serial/SampleSaves.h"
#include "engine/serial/nrbf/Json.h"

namespace {

TEST(NrbfJson, WritesEachKindInItsForm) {
    // Mission(9) has no registered name, so its number is written instead. An empty bool array is
    // a plain [], so an empty int array needs the $int32[] wrapper to read back as its own kind.
    auto m = sample::Table({
        {"i", 7},
        {"l", int64_t(-5)},
        {"b", true},
        {"s", "t\"x"},
        {"n", nrbf::Null{}},
        {"bools", sample::Marks(2, {1})},
        {"ints", sample::Ints({3, -4})},
        {"noInts", sample::Ints({})},
        {"noBools", sample::Marks(0, {})},
        {"mission",
         sample::Table({{sample::Mission(2), 1}, {sample::Mission(9), 2}, {std::string("Date"), 3}})},
        {"kind", sample::Mission(0)},
    });
    EXPECT_EQ(
        nrbf::ToJson(*m, -1),
        R"({"i":7,"l":{"$int64":-5},"b":true,"s":"t\"x","n":null,"bools":[false,true],"ints":[3,-4],)"
        R"("noInts":{"$int32[]":[]},"noBools":[],"mission":{"Mission.Object":1,"Mission.9":2,"Date":3},)"
        R"("kind":{"$enum":"Mission.Fruit"}})");
}

TEST(NrbfJson, ReadsBackWhatItWrites) {
    for (const auto& original : {sample::Save(), sample::Edges()}) {
        std::string error;
        nrbf::MapPtr back = nrbf::FromJson(nrbf::ToJson(*original), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_TRUE(nrbf::DeepEqual(*original, *back)) << nrbf::ToJson(*back);
    }
    std::string error;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if parsed as
    // an integer.
    auto m = nrbf::FromJson(R"({"Mission.Level": {"$int32[]": [1]}, "big": {"$int64": 9007199254740993}})",
                            &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ((**m->Find(sample::Mission(1))->As<nrbf::IntArray>()), std::vector<int32_t>{1});
    EXPECT_EQ(*m->Find("big")->As<int64_t>(), 9007199254740993);
}

TEST(NrbfJson, RejectsWhatASaveCannotHold) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each error is a fragment to look for in the message. 4294967296 is 2^32 and would wrap to 0,
    // turning Mission.4294967296 into Fruit. Mission.Fruit and Mission.0 both mean value 0, hence
    // the duplicate key.
    const Case cases[] = {
        {R"({"a": )", "invalid JSON"},
        {R"([1, 2])", "top level: a save must be a JSON object"},
        {R"({"a": 1.5})", "a: not an integer"},
        {R"({"a": 2147483648})", "a: number out of Int32 range"},
        {R"({"a": -2147483649})", "a: number out of Int32 range"},
        {R"({"t": {"a": [true, 1]}})", "t.a[1]: an array must hold only booleans"},
        {R"({"a": [1, "x"]})", "a[1]: an array must hold only booleans"},
        {R"({"a": [[1]]})", "a[0]: an array must hold only booleans"},
        {R"({"a": [1, 4294967296]})", "a[1]: number out of Int32 range"},
        {R"({"Mission.Bogus": 1})", "Mission.Bogus: unknown enum value"},
        {R"({"Mission.4294967296": 1})", "unknown enum value"},
        {R"({"a": {"$int64": "5"}})", "a: $int64 needs an integer"},
        {R"({"a": {"$int64": 1.0}})", "a: $int64 needs an integer"},
        {R"({"a": {"$int64": 18446744073709551615}})", "a: $int64 needs an integer in the Int64 range"},
        {R"({"a": {"$int32[]": 5}})", "a: $int32[] needs an array"},
        {R"({"a": {"$int32[]": [true]}})", "a[0]: an array must hold only booleans"},
        {R"({"a": {"$enum": 1}})", "a: $enum needs a string"},
        {R"({"Mission.Fruit": 1, "Mission.0": 2})", "Mission.0: duplicate key"},
    };
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += "{\"a\":";
    deep += "1" + std::string(70, '}');
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The case keeps a pointer into deep, so deep must stay alive and unchanged until the loop
    // below ends.
    all.push_back({deep.c_str(), "maps nested more than 64 deep"});
    for (const auto& c : all) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(nrbf::FromJson(c.json, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Forty tables, each holding the next under two keys: 2^40 paths, forty objects. Comparing and
// dumping must visit each object once, and the dump must read back with the same sharing.
TEST(NrbfJson, SharedTablesAreComparedAndWrittenOnce) {
    auto chain = [](nrbf::MapPtr next) {
        for (int i = 0; i < 40; ++i) next = sample::Table({{"a/~", next}, {"b", next}});
        return next;
    };
    nrbf::MapPtr end = sample::Table({{"end", sample::Ints({1, 2})}});
    nrbf::MapPtr one = chain(end), two = chain(sample::Table({{"end", sample::Ints({1, 2})}}));
    EXPECT_TRUE(nrbf::DeepEqual(*one, *two));
    // end sits 40 levels down in one but not in two, so this edit must make them differ.
    end->Set(std::string("extra"), 1);
    EXPECT_FALSE(nrbf::DeepEqual(*one, *two));
    end->Remove(std::string("extra"));

    std::string json = nrbf::ToJson(*one, -1);
    // Counting from the outermost table, level k writes its $ref as k copies of /a~1~0, six
    // characters each: 6 * (1 + ... + 40) = 4920. About 24 more per table gives roughly 5900,
    // under the 6400 allowed.
    EXPECT_LT(json.size(), 40u * 160);
    EXPECT_TRUE(json.ends_with(R"(,"b":{"$ref":"/a~1~0"}})")) << json;
    std::string error;
    nrbf::MapPtr back = nrbf::FromJson(json, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(nrbf::DeepEqual(*one, *back));
    EXPECT_EQ(back->Find("a/~")->As<nrbf::MapPtr>()->get(), back->Find("b")->As<nrbf::MapPtr>()->get());

    // A reference may name only a map or array written before it: no cycles, no forward links.
    for (const char* bad : {R"({"a": {"$ref": "/b"}, "b": {}})", R"({"a": {"b": {"$ref": "/a"}}})",
                            R"({"a": 1, "b": {"$ref": "/a"}})", R"({"a": {"$ref": 5}})"}) {
        // In turn: a target written later, a map still open around the reference, a target that is
        // a number, and a pointer that is not a string.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(nrbf::FromJson(bad, &error));
        EXPECT_NE(error.find("$ref needs the JSON pointer"), std::string::npos) << error;
    }
}

}  // namespace
