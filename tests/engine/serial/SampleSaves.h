#pragma once
// Value trees shared by the codec, interop and save-tool tests.
#include <string>

#include "engine/serial/nrbf/Nrbf.h"

namespace sample {

// The enum type the sample files carry (set before any test reads or writes one), as the game that
// wrote them names it.
inline const bool kFormat = [] {
    nrbf::SetEnumKind({"Global+Mission",
                       "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
                       "Mission.",
                       {"Fruit", "Level", "Object"}});
    return true;
}();

inline nrbf::BoolArray Marks(size_t n, std::initializer_list<size_t> set) {
    auto a = std::make_shared<std::vector<bool>>(n);
    for (size_t i : set) (*a)[i] = true;
    return a;
}

inline nrbf::IntArray Ints(std::initializer_list<int32_t> v) {
    return std::make_shared<std::vector<int32_t>>(v);
}

inline nrbf::EnumValue Mission(int32_t v) {
    return {v, nrbf::DefaultEnumType()};
}

inline nrbf::MapPtr Table(std::initializer_list<std::pair<nrbf::Key, nrbf::Value>> entries) {
    auto m = nrbf::MakeMap();
    for (const auto& [k, v] : entries) m->entries.emplace_back(k, v);
    return m;
}

// A save as the game writes it.
inline nrbf::MapPtr Save() {
    using std::string;
    return Table({
        {"level", 12},
        {"score", 345},
        {"key", 2},
        {"keyLevel", 11},
        {"skins", Marks(54, {3, 8, 27, 53})},
        {"skin", 8},
        {"sweeperId", 0},
        {"levelSkin", 0},
        {"ballSkin", 8},
        {"version", "1.4.2"},
        {"challengeUnloked", Marks(10, {0, 1})},
        {"challengeCompleted", Marks(10, {0})},
        {"installDate", int64_t(1700000000)},
        {"tip",
         Table({{"Challenge", true}, {"Store", false}, {"NewChallenge", true}, {"NewMission", false}})},
        {"mission", Table({{string("Date"), 17},
                           {string("Played"), 0},
                           {Mission(0), 3},
                           {Mission(1), 1},
                           {Mission(2), 140},
                           {string("DoneFruit"), false},
                           {string("DoneLevel"), true},
                           {string("DoneObject"), false}})},
        {"crm", Table({{"ClaimX", 2},
                       {"AskUnlockCount", Ints({0, 1, 0, 0, 0})},
                       {"AskUnlockIndex", Ints({0, 0, 0, 0, 1})},
                       {"Expert", false}})},
        {"unlocked", Table({{"Blade", true}, {"All", false}})},
        {"vip", Marks(36, {9, 27})},
        {"vipGiftDate", int64_t(0)},
        {"vipGiftCount", 0},
        {"lang", nrbf::Null{}},
    });
}

// Every value kind at its limits: null runs of each encoded size, extreme integers, empty and shared
// containers, multi-byte string lengths, enum keys and values outside the named kinds.
inline nrbf::MapPtr Edges() {
    using std::string;
    auto shared = Table({{"x", 1}});
    auto m = Table({
        {"unicode", "Grüße, 世界 🎈"},
        {"long", string(300, 'x')},
        {"", ""},
        {"min32", INT32_MIN},
        {"max32", INT32_MAX},
        {"min64", INT64_MIN},
        {"max64", INT64_MAX},
        {"emptyBools", Marks(0, {})},
        {"emptyInts", Ints({})},
        {"emptyMap", nrbf::MakeMap()},
        {"shared1", shared},
        {"shared2", shared},
        {Mission(7), Mission(-3)},
        {"nested", Table({{"deeper", Table({{"deepest", Table({{Mission(1), true}})}})}})},
    });
    for (int i = 0; i < 2; ++i) m->entries.emplace_back("pair" + std::to_string(i), nrbf::Null{});
    m->entries.emplace_back("between", 1);
    for (int i = 0; i < 300; ++i) m->entries.emplace_back("run" + std::to_string(i), nrbf::Null{});
    return m;
}

}  // namespace sample
