/*
 * Runs the save database and the game state it fills against real files in a temporary directory,
 * and checks the loaded fields, the bytes on disk and the lines logged. A test usually writes a
 * save through one game, edits or corrupts the file, then starts a second game on the same
 * directory and looks at what it got. Loading has to come before saving, because a save attempted
 * first is refused. The clock and the running version are replaced with fixed values, so defaults
 * derived from them can be compared exactly.
 */
#include "persistence/Database.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/platform/Storage.h"
#include "engine/serial/Streams.h"
#include "engine/serial/nrbf/Nrbf.h"

namespace fs = std::filesystem;
using nrbf::BoolArray;
using nrbf::IntArray;
using nrbf::Map;
using nrbf::MapPtr;
using nrbf::Value;

namespace {

// The time a test's games see unless it passes another, so default install dates and mission days
// are known in advance.
constexpr int64_t kNow = 1700000000;  // 2023-11-14
// Differs from the "1.0.0" that Veteran stores, so a check can tell a version read from the file
// from one filled in as a default.
const char* const kRunningVersion = "9.9.9";

// The mission record's "Date" is compared with a day of the month in local time. The day for one
// timestamp can differ between time zones, so it is computed here rather than written as a number.
int DayOfMonth(int64_t unix) {
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mday;
}

// The indices come out in ascending order, so the expected lists in the tests have to be written
// in that order too.
std::vector<int> TrueIds(const BoolArray& marks) {
    std::vector<int> ids;
    for (size_t i = 0; i < marks->size(); ++i)
        if ((*marks)[i]) ids.push_back(static_cast<int>(i));
    return ids;
}

// Reports a missing key and a value of another kind as separate failures. Neither ends the test:
// the caller gets T{} and goes on, which is a null pointer when T is one of the shared array or
// map types.
template <class T>
T Get(const MapPtr& map, const nrbf::Key& key) {
    const Value* v = map->Find(key);
    if (!v) ADD_FAILURE() << "key missing";
    const T* t = v ? v->As<T>() : nullptr;
    if (v && !t) ADD_FAILURE() << "key of another kind";
    return t ? *t : T{};
}

bool GetBool(const MapPtr& map, const char* key) {
    return Get<bool>(map, std::string(key));
}
// A null array, which is also what Get returns after a failure, becomes an empty vector, so the
// comparison fails instead of dereferencing null.
std::vector<int32_t> GetInts(const MapPtr& map, const char* key) {
    IntArray a = Get<IntArray>(map, std::string(key));
    return a ? *a : std::vector<int32_t>{};
}
// Mission counts are stored under keys built from the enum value, while the date and the done
// marks use plain strings. Looking a count up by string would miss it.
nrbf::Key Kind(Global::Mission kind) {
    return Database::MissionKey(static_cast<int32_t>(kind));
}

// Each listed index must be below n, since the write is not bounds-checked. Bools(3, {2}) gives
// false, false, true.
BoolArray Bools(size_t n, std::initializer_list<int> set) {
    auto b = std::make_shared<std::vector<bool>>(n, false);
    for (int i : set) (*b)[static_cast<size_t>(i)] = true;
    return b;
}
IntArray Ints(std::vector<int32_t> v) {
    return std::make_shared<std::vector<int32_t>>(std::move(v));
}

// The value kind as the file holds it.
std::string KindOf(const Value& v) {
    // Indexed by the position of the alternative held in the value's variant, so this list must
    // keep the same order as the variant's alternatives.
    static const char* const names[] = {"null",  "int32", "int64", "bool", "string",
                                        "bools", "ints",  "map",   "enum"};
    return names[v.v.index()];
}

// Collects the log lines written while it lives.
struct LogLines {
    std::vector<std::string> lines;
    // The sink that was active before. The destructor puts it back, so collectors have to end in
    // the reverse order of their creation.
    engine::LogSink old;
    LogLines() {
        // The sink holds a pointer to this object, so the object must stay where it is until its
        // destructor has replaced the sink.
        old =
            engine::SetLogSink([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { engine::SetLogSink(old); }
};

// A change to a stored file, what the game must see after loading it, and the log lines of that load.
struct EditCase {
    const char* name;
    // Receives a copy of the veteran's root, so keys set or removed at the root do not carry over
    // to the next case.
    std::function<void(Map&)> edit;
    // Runs twice, after the load of the edited file and after a second start, so it must hold for
    // both.
    std::function<void(const GameManager&)> check;
    // The exact lines in their order. Left out, it means the load has to be silent.
    std::vector<std::string> log = {};
};

// The directory and the preference store belong to the test and not to a game, which is how a
// second game in the same test sees what the first one left behind.
class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/roadscoop-db-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        prefs = std::make_unique<engine::PrefStore>(dir + "/prefs.json");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string SavePath() const { return dir + "/" + Global::DbFile; }

    // A game manager with its database attached, as the game creates it, before anything is read.
    std::unique_ptr<GameManager> NewGame(int64_t now = kNow) {
        auto game = std::make_unique<GameManager>();
        // The game owns the database, and the database is given a plain pointer back to the game
        // and to the fixture's preference store. The store is a fixture member, so it is still
        // there while a test's games are in use.
        game->db = std::make_unique<Database>(game.get(), dir, prefs.get());
        // The time is captured by value and stands still for the whole life of this game. A test
        // moves time forward by starting another game with a later value.
        game->db->clock = [now] { return now; };
        game->db->appVersion = kRunningVersion;
        return game;
    }
    // A game start: preferences, then the save file.
    std::unique_ptr<GameManager> Start(int64_t now = kNow) {
        auto game = NewGame(now);
        game->db->LoadPrefs();
        game->db->Load();
        return game;
    }

    // A failed ASSERT in a helper leaves only the helper, not the test that called it, so the test
    // would continue with whatever file was there.
    void WriteSave(const Map& root) {
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic(SavePath(), nrbf::Write(root), &error)) << error;
    }
    // Bypasses the serializer, so a test can store bytes that are not a save at all.
    void WriteRaw(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic(path, bytes, &error)) << error;
    }
    // Null without a failure when there is no file, and null with a recorded failure when the file
    // does not decode. Callers that need the contents assert on the result.
    MapPtr ReadSave() {
        auto bytes = engine::ReadFile(SavePath());
        if (!bytes) return nullptr;
        nrbf::ReadResult r = nrbf::Read(*bytes);
        EXPECT_NE(r.root, nullptr) << r.error;
        return r.root;
    }
    // Directory order is unspecified, so callers depend on the number of names, or on there being
    // exactly one.
    std::vector<std::string> BrokenFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (name.rfind(std::string(Global::DbFile) + ".broken-", 0) == 0) names.push_back(name);
        }
        return names;
    }

    // The file of a player well into the game, every value away from its default.
    MapPtr Veteran() {
        // Start loads whatever save is already there, so tests that loop over cases empty the
        // directory first. This start finds no file and writes a new player's one, which the Save
        // below replaces. No backup exists afterwards; that takes one more start, which loads the
        // file.
        auto game = Start();
        game->level = 7;
        game->score = 120;
        game->key = 2;
        game->keyLevel = 6;
        (*game->skins)[3] = true;
        game->skin = 3;
        game->sweeperId = 1;
        game->levelSkin = 2;
        game->ballSkin = 4;
        game->version = "1.0.0";
        (*game->challengeUnlocked)[1] = true;
        (*game->challengeCompleted)[0] = true;
        game->installDate = 1600000000;
        game->tip->Set(std::string("Store"), true);
        game->mission->Set(Kind(Global::Mission::Fruit), 3);
        game->crm->Set(std::string("ClaimX"), 4);
        game->unlocked->Set(std::string("Blade"), true);
        // Replaces the whole array, since the defaults have 9 and 27 set. Setting 10 alone would
        // leave 9 set as well.
        game->vip->assign(36, false);
        (*game->vip)[10] = (*game->vip)[27] = true;
        game->vipGiftDate = 12;
        game->vipGiftCount = 3;
        game->selectedLang = "Deutsch";
        EXPECT_TRUE(game->db->Save());
        // Returns what the file holds and not the game's memory, so later comparisons work on data
        // that has been through the serializer once.
        return ReadSave();
    }

    // Loads each edited copy of the veteran's file; the result holds on a second start too, since
    // the first one rewrote the file in the current shape.
    void LoadEdited(const std::vector<EditCase>& cases) {
        const MapPtr veteran = Veteran();
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Only the root is copied for the case. The edits put new arrays and maps under its
            // keys rather than changing the ones already there.
            Map root = *veteran;
            c.edit(root);
            WriteSave(root);
            std::unique_ptr<GameManager> game;
            {
                // This collector's block ends before the one below is created, so lines of the
                // second start cannot land in this list.
                LogLines log;
                game = Start();
                EXPECT_EQ(log.lines, c.log);
            }
            c.check(*game);
            EXPECT_EQ(game->key, 2);  // the other keys keep their stored values
            // A missing or odd value in these cases is repaired in place. Moving the file aside is
            // kept for files that count as unreadable or damaged.
            EXPECT_TRUE(BrokenFiles().empty());
            LogLines log;
            auto again = Start();
            c.check(*again);
            // A line here would mean the first start had repaired only its memory and left the old
            // value in the file.
            EXPECT_EQ(log.lines, std::vector<std::string>{});
        }
    }

    std::string dir;
    std::unique_ptr<engine::PrefStore> prefs;
};

TEST_F(DatabaseTest, FirstStartCreatesNewPlayerAndWritesFile) {
    auto game = Start();

    EXPECT_EQ(game->level, 1);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->key, 0);
    EXPECT_EQ(game->keyLevel, 0);
    EXPECT_EQ(game->skin, 8);
    EXPECT_EQ(game->sweeperId, 0);
    EXPECT_EQ(game->levelSkin, 0);
    EXPECT_EQ(game->ballSkin, 8);
    EXPECT_EQ(game->version, kRunningVersion);
    EXPECT_EQ(game->installDate, kNow);
    EXPECT_EQ(game->vipGiftDate, 0);
    EXPECT_EQ(game->vipGiftCount, 0);
    // A new player has no language at all. That differs from a stored file without the key, which
    // loads as "English".
    EXPECT_FALSE(game->selectedLang.has_value());
    EXPECT_EQ(TrueIds(game->challengeUnlocked), (std::vector<int>{0}));
    EXPECT_EQ(game->challengeUnlocked->size(), 10u);
    EXPECT_EQ(TrueIds(game->challengeCompleted), (std::vector<int>{}));
    EXPECT_EQ(game->challengeCompleted->size(), 10u);

    EXPECT_EQ(game->skins->size(), 54u);
    EXPECT_EQ(TrueIds(game->skins), (std::vector<int>{8, 27, 53}));
    EXPECT_EQ(game->vip->size(), 36u);
    EXPECT_EQ(TrueIds(game->vip), (std::vector<int>{9, 27}));

    // The day comes from the game's clock, so a new player's mission record starts on the current
    // day with counts of zero.
    EXPECT_EQ(Get<int32_t>(game->mission, std::string("Date")), DayOfMonth(kNow));
    EXPECT_EQ(Get<int32_t>(game->mission, std::string("Played")), 0);
    for (auto kind : {Global::Mission::Fruit, Global::Mission::Level, Global::Mission::Object})
        EXPECT_EQ(Get<int32_t>(game->mission, Kind(kind)), 0);
    for (const char* done : {"DoneFruit", "DoneLevel", "DoneObject"})
        EXPECT_FALSE(GetBool(game->mission, done));

    for (const char* mark : {"Challenge", "Store", "Mission", "Vip", "GetSkin", "GetTheme"})
        EXPECT_FALSE(GetBool(game->tip, mark)) << mark;
    // The three "New" badges start switched on while the marks above start off, so a single
    // default for the whole record would be wrong.
    for (const char* badge : {"NewChallenge", "NewStore", "NewMission"})
        EXPECT_TRUE(GetBool(game->tip, badge)) << badge;

    EXPECT_EQ(Get<int32_t>(game->crm, std::string("ClaimX")), 2);
    EXPECT_EQ(Get<int32_t>(game->crm, std::string("StartPowerIndex")), 0);
    EXPECT_EQ(GetInts(game->crm, "AskUnlockCount"), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(GetInts(game->crm, "AskUnlockIndex"), (std::vector<int32_t>{0, 0, 0, 0, 1}));
    EXPECT_FALSE(GetBool(game->crm, "Expert"));
    // The count is checked as well as the values, because the loop alone would also pass on an
    // empty record.
    EXPECT_EQ(game->unlocked->Size(), 9u);
    for (const auto& [key, value] : game->unlocked->entries)
        EXPECT_TRUE(value.Is<bool>() && !*value.As<bool>());

    // The file exists at once, holds the keys in their fixed order, and a null language.
    MapPtr root = ReadSave();
    ASSERT_NE(root, nullptr);
    std::vector<std::pair<std::string, std::string>> keys;
    // std::get throws if a root key is not a string, so this loop also checks the type of the
    // keys.
    for (const auto& [key, value] : root->entries)
        keys.emplace_back(std::get<std::string>(key), KindOf(value));
    // Compared as a list, so a changed order fails as well as a changed kind. The spelling
    // "challengeUnloked" is the name in the file: correcting it here or in the writer would make
    // existing saves lose that array.
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{{"level", "int32"},
                                                                      {"score", "int32"},
                                                                      {"key", "int32"},
                                                                      {"keyLevel", "int32"},
                                                                      {"skins", "bools"},
                                                                      {"skin", "int32"},
                                                                      {"sweeperId", "int32"},
                                                                      {"levelSkin", "int32"},
                                                                      {"ballSkin", "int32"},
                                                                      {"version", "string"},
                                                                      {"challengeUnloked", "bools"},
                                                                      {"challengeCompleted", "bools"},
                                                                      {"installDate", "int64"},
                                                                      {"tip", "map"},
                                                                      {"mission", "map"},
                                                                      {"crm", "map"},
                                                                      {"unlocked", "map"},
                                                                      {"vip", "bools"},
                                                                      {"vipGiftDate", "int64"},
                                                                      {"vipGiftCount", "int32"},
                                                                      {"lang", "null"}}));
    // The root listing shows only that "mission" is a map. This checks that a count stored under
    // an enum key survives the trip through the file.
    EXPECT_TRUE(Get<MapPtr>(root, std::string("mission"))->Contains(Kind(Global::Mission::Object)));
}

TEST_F(DatabaseTest, SavedStateLoadsBackUnchanged) {
    MapPtr veteran = Veteran();
    // A later clock shows that stored dates win: the install date stays 1600000000 and does not
    // become the current time.
    auto game = Start(kNow + 1000);
    EXPECT_EQ(game->level, 7);
    EXPECT_EQ(game->score, 120);
    EXPECT_EQ(game->version, "1.0.0");
    EXPECT_EQ(game->installDate, 1600000000);
    EXPECT_EQ(game->selectedLang, "Deutsch");
    EXPECT_EQ(TrueIds(game->vip), (std::vector<int>{10, 27}));
    MapPtr rewritten = ReadSave();
    ASSERT_NE(rewritten, nullptr);
    // Compares the whole tree by content, so a key that the load drops, adds or converts is caught
    // even where no field is checked above.
    EXPECT_TRUE(nrbf::DeepEqual(*veteran, *rewritten));
}

// Files of earlier builds, or with values of the wrong kind: each key takes its default alone. (Keys
// that every file holds are the damaged-file cases below.)
TEST_F(DatabaseTest, RootKeysMissingOrOfWrongKindTakeTheirDefaults) {
    // The lambdas keep the key as a pointer, so it must be a string literal or something else that
    // outlives the case list.
    auto drop = [](const char* key) { return [key](Map& m) { m.Remove(std::string(key)); }; };
    auto put = [](const char* key, Value v) { return [key, v](Map& m) { m.Set(std::string(key), v); }; };
    // Three rules are mixed here. A missing key takes its default in silence. An integer of the
    // other width is accepted in silence if it fits, such as 55 stored as 64 bits. A value of
    // another kind takes the default and logs one line naming both. A short array is widened and
    // keeps its flags: three entries with index 2 set become ten with index 2 set.
    LoadEdited({
        {"no skin", drop("skin"), [](const GameManager& g) { EXPECT_EQ(g.skin, 8); }},
        {"no ballSkin", drop("ballSkin"), [](const GameManager& g) { EXPECT_EQ(g.ballSkin, 8); }},
        {"no version", drop("version"), [](const GameManager& g) { EXPECT_EQ(g.version, kRunningVersion); }},
        {"stored version", [](Map&) {}, [](const GameManager& g) { EXPECT_EQ(g.version, "1.0.0"); }},
        {"no installDate", drop("installDate"), [](const GameManager& g) { EXPECT_EQ(g.installDate, kNow); }},
        {"no vipGiftDate", drop("vipGiftDate"), [](const GameManager& g) { EXPECT_EQ(g.vipGiftDate, 0); }},
        {"no keyLevel", drop("keyLevel"), [](const GameManager& g) { EXPECT_EQ(g.keyLevel, 0); }},
        {"no sweeperId", drop("sweeperId"), [](const GameManager& g) { EXPECT_EQ(g.sweeperId, 0); }},
        {"no levelSkin", drop("levelSkin"), [](const GameManager& g) { EXPECT_EQ(g.levelSkin, 0); }},
        {"no vipGiftCount", drop("vipGiftCount"), [](const GameManager& g) { EXPECT_EQ(g.vipGiftCount, 0); }},
        {"no challenge arrays",
         [](Map& m) {
             m.Remove(std::string("challengeUnloked"));
             m.Remove(std::string("challengeCompleted"));
         },
         [](const GameManager& g) {
             // The defaults are those of a new player: the first challenge is unlocked, none is
             // completed, and the array still has its ten entries.
             EXPECT_EQ(TrueIds(g.challengeUnlocked), (std::vector<int>{0}));
             EXPECT_EQ(TrueIds(g.challengeCompleted), (std::vector<int>{}));
             EXPECT_EQ(g.challengeCompleted->size(), 10u);
         }},
        {"no lang", drop("lang"), [](const GameManager& g) { EXPECT_EQ(g.selectedLang, "English"); }},
        {"null lang", put("lang", nrbf::Null{}), [](const GameManager& g) { EXPECT_FALSE(g.selectedLang); }},
        {"score as 64-bit", put("score", int64_t{55}), [](const GameManager& g) { EXPECT_EQ(g.score, 55); }},
        {"installDate as 32-bit", put("installDate", int32_t{12345}),
         [](const GameManager& g) { EXPECT_EQ(g.installDate, 12345); }},
        {"lang as integer",
         put("lang", 3),
         [](const GameManager& g) { EXPECT_EQ(g.selectedLang, "English"); },
         {"database: \"lang\" holds a 32-bit integer; using \"English\""}},
        {"tip as Boolean",
         put("tip", true),
         [](const GameManager& g) { EXPECT_FALSE(GetBool(g.tip, "Store")); },
         {"database: \"tip\" holds a Boolean; using the defaults"}},
        {"unlocked as integers",
         put("unlocked", Ints({1, 1})),
         [](const GameManager& g) { EXPECT_FALSE(GetBool(g.unlocked, "Blade")); },
         {"database: \"unlocked\" holds an integer array; using the defaults"}},
        {"short challenge array", put("challengeCompleted", Bools(3, {2})),
         [](const GameManager& g) { EXPECT_EQ(*g.challengeCompleted, *Bools(10, {2})); }},
    });
}

TEST_F(DatabaseTest, DefaultsTakenOnLoadAreWrittenBackAtOnce) {
    Map root = *Veteran();
    root.Remove(std::string("installDate"));
    WriteSave(root);
    // This start is made only for its effect on the file: it takes kNow as the missing date and
    // must store it. If the default stayed in memory, the start one day later would take kNow +
    // 86400 instead.
    Start(kNow);
    auto later = Start(kNow + 86400);
    EXPECT_EQ(later->installDate, kNow);
}

TEST_F(DatabaseTest, OlderRecordsAreBroughtToTheCurrentShape) {
    LoadEdited({
        {"30 skins widen to 54 and own the starting items",
         [](Map& m) {
             // Widening is what brings the starting items 8, 27 and 53, which join the stored 0
             // and 29. An array that already has 54 entries is not touched, so a stored {3} in the
             // next case stays {3}.
             m.Set(std::string("skins"), Bools(30, {0, 29}));
         },
         [](const GameManager& g) {
             EXPECT_EQ(g.skins->size(), 54u);
             EXPECT_EQ(TrueIds(g.skins), (std::vector<int>{0, 8, 27, 29, 53}));
         }},
        {"54 skins stay as stored", [](Map& m) { m.Set(std::string("skins"), Bools(54, {3})); },
         [](const GameManager& g) { EXPECT_EQ(TrueIds(g.skins), (std::vector<int>{3})); }},
        {"longer skins stay as stored", [](Map& m) { m.Set(std::string("skins"), Bools(60, {59})); },
         [](const GameManager& g) { EXPECT_EQ(TrueIds(g.skins), (std::vector<int>{59})); }},
        // One choice per tab: the VIP levels kept are not joined by the default ones.
        {"short vip widens and keeps its choices",
         [](Map& m) {
             m.Set(std::string("vip"), Bools(20, {0, 10}));
         },
         [](const GameManager& g) {
             // Index 27 lies beyond the 20 stored flags and takes its default. Index 9 stays off,
             // because the stored flags already hold a level choice.
             EXPECT_EQ(TrueIds(g.vip), (std::vector<int>{0, 10, 27}));
         }},
        {"short vip without a level set takes the default levels",
         [](Map& m) { m.Set(std::string("vip"), Bools(5, {1})); },
         [](const GameManager& g) {
             // The stored flag 1 does not count as a level choice, so the default level 9 is
             // added, along with 27 from the widened part.
             EXPECT_EQ(TrueIds(g.vip), (std::vector<int>{1, 9, 27}));
         }},
        {"unlocked as eight Booleans",
         [](Map& m) {
             // The old shape is an array of eight flags, while the current record has nine named
             // marks. The two flags set here must come out as exactly two marks, and the mark
             // without a flag must be off.
             m.Set(std::string("unlocked"), Bools(8, {1, 7}));
         },
         [](const GameManager& g) {
             EXPECT_TRUE(GetBool(g.unlocked, "Blade"));
             EXPECT_TRUE(GetBool(g.unlocked, "Oceon"));
             for (const char* k : {"All", "Skin7", "Magnet", "Skin6", "Arm", "Scale", "Emoji"})
                 EXPECT_FALSE(GetBool(g.unlocked, k)) << k;
         }},
        {"mission of the string-keyed shape is reset",
         [](Map& m) {
             // Without any enum key the record counts as the old shape. Nothing in it is carried
             // over: the day comes from the clock, the count 9 is dropped, and the string key
             // "Level" must be gone.
             MapPtr old = nrbf::MakeMap();
             old->Set(std::string("Date"), 3);
             old->Set(std::string("Level"), 9);
             m.Set(std::string("mission"), old);
         },
         [](const GameManager& g) {
             EXPECT_EQ(Get<int32_t>(g.mission, std::string("Date")), DayOfMonth(kNow));
             EXPECT_EQ(Get<int32_t>(g.mission, Kind(Global::Mission::Level)), 0);
             EXPECT_FALSE(g.mission->Contains(std::string("Level")));
         },
         {"DATABASE MISSION RESET"}},
        {"mission keeps counts and gains missing marks",
         [](Map& m) {
             // One enum key is enough for the record to be kept. The stored day 3 stays although
             // the clock says otherwise, so loading by itself does not begin a new mission day.
             MapPtr mission = nrbf::MakeMap();
             mission->Set(std::string("Date"), 3);
             mission->Set(Kind(Global::Mission::Fruit), 4);
             m.Set(std::string("mission"), mission);
         },
         [](const GameManager& g) {
             EXPECT_EQ(Get<int32_t>(g.mission, std::string("Date")), 3);
             EXPECT_EQ(Get<int32_t>(g.mission, Kind(Global::Mission::Fruit)), 4);
             EXPECT_EQ(Get<int32_t>(g.mission, Kind(Global::Mission::Object)), 0);
             EXPECT_FALSE(GetBool(g.mission, "DoneObject"));
         }},
        // A damaged done mark: a mission whose count reached its limit was paid, so it is not paid again.
        {"done marks of the wrong kind follow the mission counts",
         [](Map& m) {
             // Fruit has 5, which reaches its limit, so its unusable mark becomes done. Level has
             // 4, one short of that number, and becomes not done. The Object mark is a real
             // Boolean and is kept as stored, although no count is stored for it.
             MapPtr mission = nrbf::MakeMap();
             mission->Set(std::string("Date"), 3);
             mission->Set(Kind(Global::Mission::Fruit), 5);
             mission->Set(Kind(Global::Mission::Level), 4);
             mission->Set(std::string("DoneFruit"), 1);
             mission->Set(std::string("DoneLevel"), "yes");
             mission->Set(std::string("DoneObject"), true);
             m.Set(std::string("mission"), mission);
         },
         [](const GameManager& g) {
             EXPECT_TRUE(GetBool(g.mission, "DoneFruit"));
             EXPECT_FALSE(GetBool(g.mission, "DoneLevel"));
             EXPECT_TRUE(GetBool(g.mission, "DoneObject"));
         },
         {"database: mission \"DoneFruit\" holds a 32-bit integer; using done (the count reached its limit)",
          "database: mission \"DoneLevel\" holds a string; using not done (the count is short of its "
          "limit)"}},
        {"crm of four categories",
         [](Map& m) {
             // The two arrays grow from four entries to five, and the new last entries are the
             // defaults 0 and 1. The claim value and the extra "UnlockHero" key must be kept while
             // the missing "Expert" is added.
             MapPtr crm = nrbf::MakeMap();
             crm->Set(std::string("ClaimX"), 4);
             crm->Set(std::string("AskUnlockCount"), Ints({1, 1, 1, 1}));
             crm->Set(std::string("AskUnlockIndex"), Ints({2, 3, 4, 5}));
             crm->Set(std::string("UnlockHero"), true);
             m.Set(std::string("crm"), crm);
         },
         [](const GameManager& g) {
             EXPECT_EQ(Get<int32_t>(g.crm, std::string("ClaimX")), 4);
             EXPECT_EQ(GetInts(g.crm, "AskUnlockCount"), (std::vector<int32_t>{1, 1, 1, 1, 0}));
             EXPECT_EQ(GetInts(g.crm, "AskUnlockIndex"), (std::vector<int32_t>{2, 3, 4, 5, 1}));
             EXPECT_FALSE(GetBool(g.crm, "Expert"));
             EXPECT_TRUE(GetBool(g.crm, "UnlockHero"));
         }},
        {"record key of the wrong kind",
         [](Map& m) {
             // Three outcomes in one record: "Store" has the wrong kind and falls back to off with
             // a log line, "Challenge" is kept, and the absent "NewMission" takes its default, on,
             // without a line.
             MapPtr tip = nrbf::MakeMap();
             tip->Set(std::string("Store"), "yes");
             tip->Set(std::string("Challenge"), true);
             m.Set(std::string("tip"), tip);
         },
         [](const GameManager& g) {
             EXPECT_FALSE(GetBool(g.tip, "Store"));
             EXPECT_TRUE(GetBool(g.tip, "Challenge"));
             EXPECT_TRUE(GetBool(g.tip, "NewMission"));
         },
         {"database: tip \"Store\" holds a string; using the default"}},
    });
}

TEST_F(DatabaseTest, SaveWritesTheRecordsTheGameChangedInPlace) {
    auto game = Start();
    game->tip->Set(std::string("Store"), true);
    (*Get<IntArray>(game->crm, std::string("AskUnlockIndex")))[4] = 3;
    (*game->skins)[12] = true;
    game->mission->Set(Kind(Global::Mission::Level), 2);
    ASSERT_TRUE(game->db->Save());

    auto next = Start();
    EXPECT_TRUE(GetBool(next->tip, "Store"));
    EXPECT_EQ(GetInts(next->crm, "AskUnlockIndex"), (std::vector<int32_t>{0, 0, 0, 0, 3}));
    EXPECT_TRUE((*next->skins)[12]);
    EXPECT_EQ(Get<int32_t>(next->mission, Kind(Global::Mission::Level)), 2);
}

TEST_F(DatabaseTest, ASaveOfUnchangedProgressOverItsOwnFileIsNotWrittenAgain) {
    auto game = Start();
    ASSERT_TRUE(game->db->Save());
    // The file's stamp stands in for "was it written again": equal stamps mean the second Save
    // left the file alone.
    const engine::FileStamp saved = engine::StampOf(SavePath());
    ASSERT_TRUE(game->db->Save());
    EXPECT_EQ(engine::StampOf(SavePath()), saved) << "the same bytes were written again";
    // Changed progress is written; so is unchanged progress once the file was replaced or removed.
    game->score += 5;
    ASSERT_TRUE(game->db->Save());
    EXPECT_NE(engine::StampOf(SavePath()), saved);
    std::string error;
    // The game's progress has not changed since the last Save, so comparing progress alone would
    // skip the write. The stamp no longer matches the file, and that must force one.
    ASSERT_TRUE(engine::WriteFileAtomic(SavePath(), {'x'}, &error)) << error;
    ASSERT_TRUE(game->db->Save());
    EXPECT_EQ(Start()->score, game->score);
    // The same rule for a file that is gone: unchanged progress must still be written.
    fs::remove(SavePath());
    ASSERT_TRUE(game->db->Save());
    EXPECT_EQ(Start()->score, game->score);
}

TEST_F(DatabaseTest, SaveBeforeLoadLeavesTheFileAlone) {
    Veteran();
    auto before = engine::ReadFile(SavePath());
    auto game = NewGame();
    // This game still has the values it was constructed with. Writing them would replace the
    // veteran's progress, so Save must return false until a load has happened.
    EXPECT_FALSE(game->db->Save());
    EXPECT_EQ(engine::ReadFile(SavePath()), before);
}

TEST_F(DatabaseTest, CreateResetsProgressButKeepsLanguage) {
    Veteran();
    auto game = Start();
    game->db->Create();
    EXPECT_EQ(game->level, 1);
    EXPECT_EQ(TrueIds(game->skins), (std::vector<int>{8, 27, 53}));
    EXPECT_EQ(game->selectedLang, "Deutsch");
    // The test does not call Save after Create, so finding level 1 here shows that Create stores
    // the reset itself.
    auto next = Start();
    EXPECT_EQ(next->level, 1);
    EXPECT_EQ(next->score, 0);
}

// A file that cannot be read is moved aside, never overwritten; the backup of the last good load
// is taken when it is readable.
TEST_F(DatabaseTest, UnreadableFileIsMovedAsideAndBackupRestored) {
    // A root that is a plain string instead of a hash table.
    const std::vector<uint8_t> stringRoot = {0x00, 1, 0, 0, 0,    0xff, 0xff, 0xff, 0xff, 1, 0,   0,   0,
                                             0,    0, 0, 0, 0x06, 1,    0,    0,    0,    2, 'h', 'i', 0x0b};
    struct Case {
        const char* name;
        // Gets the bytes of a good save, which the truncated case needs; the others ignore them
        // and return bytes of their own.
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>& good)> corrupt;
    };
    // The empty file belongs here: a save of zero bytes is treated as unreadable and kept aside,
    // not taken as the absence of a save.
    const Case cases[] = {
        {"truncated",
         [](const std::vector<uint8_t>& good) {
             return std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2);
         }},
        {"empty", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; }},
        {"garbage", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(300, 0xA7); }},
        {"string root", [&](const std::vector<uint8_t>&) { return stringRoot; }},
    };
    for (const Case& c : cases) {
        for (bool withBackup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? " with backup" : " without backup"));
            // Clears the save, the backup and the set-aside files of the previous round. A
            // leftover backup would turn the case without one into the other.
            for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
            Veteran();
            if (withBackup) Start();  // a good load keeps the backup
            const auto good = *engine::ReadFile(SavePath());
            const auto broken = c.corrupt(good);
            WriteRaw(SavePath(), broken);

            LogLines log;
            // The later clock goes into the set-aside name, which here ends in
            // ".broken-1700000005".
            auto game = Start(kNow + 5);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find("is unreadable"), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(withBackup ? "restored the backup" : "starting as a new player"),
                      std::string::npos)
                << log.lines[0];
            EXPECT_EQ(game->level, withBackup ? 7 : 1);
            EXPECT_EQ(game->score, withBackup ? 120 : 0);
            ASSERT_EQ(BrokenFiles(), (std::vector<std::string>{std::string(Global::DbFile) + ".broken-" +
                                                               std::to_string(kNow + 5)}));
            // The set-aside copy must hold the damaged bytes unchanged, so that nothing of the
            // player's file is lost.
            EXPECT_EQ(engine::ReadFile(dir + "/" + BrokenFiles()[0]), broken);
            // After either outcome a readable save must again be in the normal place, without the
            // game having called Save.
            ASSERT_NE(ReadSave(), nullptr);
        }
    }
}

// A file that still decodes but lacks what every save holds (one flipped byte in a key, a kind byte
// changed) is damaged: it is kept aside, the backup is taken when there is one, and the backup is
// never replaced by it.
TEST_F(DatabaseTest, DamagedFileIsKeptAsideAndNeverReplacesTheBackup) {
    // Changes the key where it stands, so the entry keeps its position and value and the file
    // still decodes, as it would after a flipped byte in the name.
    auto rename = [](const char* from, const char* to) {
        return [from, to](Map& m) {
            for (auto& [key, value] : m.entries)
                if (key == nrbf::Key(std::string(from))) key = std::string(to);
        };
    };
    auto put = [](const char* key, Value v) { return [key, v](Map& m) { m.Set(std::string(key), v); }; };
    struct Case {
        const char* name;
        std::function<void(Map&)> edit;
        // The text expected between the parentheses of the log line.
        const char* damage;
        std::function<void(const GameManager&)> withoutBackup;  // what the damaged file still gives
    };
    // A 64-bit score is accepted elsewhere when it fits, but 1 << 40 is 1099511627776, beyond 32
    // bits, and so counts as damage. Each check without a backup expects the default for the
    // damaged key alone: with "level" lost, the level is 1 while the score is still 130.
    const Case cases[] = {
        {"level key damaged", rename("level", "lqvel"), "\"level\" is missing",
         [](const GameManager& g) {
             EXPECT_EQ(g.level, 1);
             EXPECT_EQ(g.score, 130);
         }},
        {"score key damaged", rename("score", "scorf"), "\"score\" is missing",
         [](const GameManager& g) {
             EXPECT_EQ(g.level, 9);
             EXPECT_EQ(g.score, 0);
         }},
        {"level of another kind", put("level", "9"), "\"level\" is not an integer",
         [](const GameManager& g) { EXPECT_EQ(g.level, 1); }},
        {"score out of range", put("score", int64_t{1} << 40), "\"score\" is not an integer",
         [](const GameManager& g) { EXPECT_EQ(g.score, 0); }},
        {"ownership lost", rename("skins", "skint"), "\"skins\" is missing",
         [](const GameManager& g) {
             EXPECT_EQ(TrueIds(g.skins), (std::vector<int>{8, 27, 53}));
         }},
        {"ownership of another kind", put("skins", 3), "\"skins\" is not a Boolean array",
         [](const GameManager& g) { EXPECT_EQ(g.level, 9); }},
    };
    for (const Case& c : cases) {
        for (bool withBackup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? " with backup" : " without backup"));
            for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
            Veteran();
            auto game = Start();  // keeps the veteran's file (level 7, score 120) as the backup
            // From here the save holds level 9 and score 130 while the backup holds 7 and 120, so
            // the loaded numbers show which file was used. Saving does not touch the backup; only
            // a good load does.
            game->level = 9;
            game->score = 130;
            ASSERT_TRUE(game->db->Save());
            if (!withBackup) fs::remove(SavePath() + ".bak");
            // Holds nothing when the backup was removed. The comparison at the end then requires
            // that the damaged file has not become a backup either.
            const auto backup = engine::ReadFile(SavePath() + ".bak");
            Map root = *ReadSave();
            c.edit(root);
            WriteSave(root);
            const auto damaged = engine::ReadFile(SavePath());

            LogLines log;
            game = Start(kNow + 5);
            // The first line tells; without a backup a value of another kind also gets its own line.
            ASSERT_FALSE(log.lines.empty());
            EXPECT_LE(log.lines.size(), withBackup ? 1u : 2u);
            EXPECT_NE(log.lines[0].find(std::string("is damaged (") + c.damage + ")"), std::string::npos)
                << log.lines[0];
            if (withBackup) {
                EXPECT_NE(log.lines[0].find("restored the backup"), std::string::npos) << log.lines[0];
                EXPECT_EQ(game->level, 7);
                EXPECT_EQ(game->score, 120);
            } else {
                EXPECT_NE(log.lines[0].find("loaded what it holds"), std::string::npos) << log.lines[0];
                // The key count comes from the undamaged part of the file. A new player would have
                // 0.
                EXPECT_EQ(game->key, 2);
                c.withoutBackup(*game);
            }
            ASSERT_EQ(BrokenFiles().size(), 1u);
            EXPECT_EQ(engine::ReadFile(dir + "/" + BrokenFiles()[0]), damaged);
            EXPECT_EQ(engine::ReadFile(SavePath() + ".bak"), backup);
            ASSERT_NE(ReadSave(), nullptr);
        }
    }
}

// The save gone while its backup is sound (deleted by hand or lost by a tool): the backup is taken,
// with one line, rather than a new player whose first save would replace it.
TEST_F(DatabaseTest, MissingFileWithASoundBackupTakesTheBackup) {
    Veteran();
    // The good load that makes the backup, since Veteran by itself leaves none.
    Start();
    const auto backup = engine::ReadFile(SavePath() + ".bak");
    fs::remove(SavePath());
    LogLines log;
    auto game = Start();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("is missing; restored the backup"), std::string::npos) << log.lines[0];
    EXPECT_EQ(game->level, 7);
    EXPECT_EQ(game->score, 120);
    // Restoring must copy the backup and not move it, so it can serve again if the save is lost
    // once more.
    EXPECT_EQ(engine::ReadFile(SavePath() + ".bak"), backup);
    EXPECT_NE(ReadSave(), nullptr);
    EXPECT_TRUE(BrokenFiles().empty());
}

// A damaged file that can be neither renamed nor copied aside (here: its aside name would exceed the
// longest path the system takes, while the save's own temporary name still fits) is never saved over.
TEST_F(DatabaseTest, ADamagedFileThatCannotBeSetAsideIsNotSavedOver) {
    // Used as the clock, so the set-aside suffix is 8 characters of ".broken-" plus 16 digits, 24
    // in all.
    constexpr int64_t kFar = 1000000000000000;  // sixteen digits in the aside name
    // 4095 - 24 + 1 = 4072, so the set-aside path would be 4096 characters, one more than the 4095
    // allowed.
    const size_t savePathLength = 4095 - (std::string(".broken-") + std::to_string(kFar)).size() + 1;
    const size_t deepLength = savePathLength - 1 - std::string(Global::DbFile).size();
    // Builds the directory to the exact length. Each round of the loop adds 201 characters and
    // runs only while more than 202 are left, so 2 to 202 remain for the last part: a slash and a
    // name of 1 to 201 characters, which is neither empty nor too long for one path component.
    std::string deep = dir;
    while (deepLength - deep.size() > 202) deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(deepLength - deep.size() - 1, 'e');
    ASSERT_EQ(deep.size() + 1 + std::string(Global::DbFile).size(), savePathLength);
    fs::create_directories(deep);
    const std::string save = deep + "/" + Global::DbFile;
    const std::vector<uint8_t> broken(300, 0xA7);
    WriteRaw(save, broken);

    auto game = std::make_unique<GameManager>();
    game->db = std::make_unique<Database>(game.get(), deep, prefs.get());
    game->db->clock = [] { return kFar; };
    LogLines log;
    game->db->Load();
    // Changed progress gives Save something to write, so its refusal cannot be explained by
    // unchanged data.
    game->level = 5;
    EXPECT_FALSE(game->db->Save());
    // One line from Load, saying that the file is kept, and one from Save, saying that it was
    // skipped.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("not saved over"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("save skipped"), std::string::npos) << log.lines[1];
    EXPECT_EQ(engine::ReadFile(save), broken);
}

// Special, oversized and hostile files in the data directory: the start neither blocks, nor reads
// them whole, nor takes memory out of proportion; each is set aside and the backup taken.
TEST_F(DatabaseTest, FifoOversizedOrHostileSaveIsSetAside) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* log;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "not a regular file"},
        {"300 MB file",
         [this](const std::string& path) {
             WriteRaw(path, {0});
             // Grows the one-byte file to 314572800 bytes without writing them from the test. The
             // load must refuse it by its size, whose limit is 1048576 bytes.
             fs::resize_file(path, 300u << 20);
         },
         "larger than 1048576 bytes"},
        // Ten thousand values naming a 60 KB enum type.
        {"long enum names",
         [this](const std::string& path) {
             // The file itself is small, but 10000 values with a 60000-character type name each
             // would take 600 million characters if every value had its own copy. It does decode,
             // so it is reported as damaged and not as unreadable.
             WriteRaw(path, sample::ManyEnumValues(std::string(60000, 'E'), 10000).b);
         },
         "is damaged (\"level\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        Veteran();
        Start();
        // Has to come after the start that made the backup, and before the case makes its own
        // file, since mkfifo fails on an existing path.
        fs::remove(SavePath());
        c.make(SavePath());
        LogLines log;
        auto game = Start();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.log), std::string::npos) << log.lines[0];
        EXPECT_EQ(game->level, 7);
        EXPECT_EQ(BrokenFiles().size(), 1u);
        EXPECT_NE(ReadSave(), nullptr);
    }
    // The preference store beside it.
    fs::remove(dir + "/prefs.json");
    // Opening a FIFO for reading normally waits for a writer, and there is none here. Without a
    // look at the file type first, the constructor below would hang.
    ASSERT_EQ(mkfifo((dir + "/prefs.json").c_str(), 0600), 0);
    LogLines log;
    // A new store is needed, because the fixture's own one was created before the FIFO took the
    // file's place.
    engine::PrefStore store(dir + "/prefs.json");
    EXPECT_FALSE(store.HasKey("sound"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("not a regular file"), std::string::npos) << log.lines[0];
}

TEST_F(DatabaseTest, LogLineStaysOneLineWhenThePathHoldsALineBreak) {
    const std::string odd = dir + "/line\nbreak";
    fs::create_directory(odd);
    WriteRaw(odd + "/" + Global::DbFile, std::vector<uint8_t>(40, 0xA7));
    // Declared before the database that points to it, so it is destroyed after it.
    GameManager game;
    Database db(&game, odd, prefs.get());
    LogLines log;
    db.Load();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos) << log.lines[0];
    // The line break has to appear as a backslash and an n, so the path stays readable while the
    // message remains one line.
    EXPECT_NE(log.lines[0].find("line\\nbreak"), std::string::npos) << log.lines[0];
}

TEST_F(DatabaseTest, BackupIsTheLastFileThatLoaded) {
    EXPECT_FALSE(fs::exists(SavePath() + ".bak"));
    Veteran();
    const auto good = engine::ReadFile(SavePath());
    auto game = Start();
    // The backup equals the bytes that were on disk before this start, not a newly serialized
    // state.
    EXPECT_EQ(engine::ReadFile(game->db->BackupPath()), good);
}

TEST_F(DatabaseTest, LeftoverTemporaryFilesAreRemovedOnLoad) {
    Veteran();
    // A name of the shape an interrupted write leaves behind. The next load has to delete it, or
    // such files would pile up beside the save.
    WriteRaw(SavePath() + ".tmp-1-0", {1, 2, 3});
    Start();
    EXPECT_FALSE(fs::exists(SavePath() + ".tmp-1-0"));
}

TEST_F(DatabaseTest, KilledWhileSavingAlwaysLeavesALoadableSave) {
    // Gives the directory a complete save first, so a child killed before its own first write
    // still leaves something to load.
    Start();
    // A fixed seed gives the same sequence of delays in each run, though where the kill lands in
    // the child's work still varies.
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child loops without end and never returns into the test framework, so the signal
            // is its only way out.
            auto game = Start();
            for (int i = 0;; ++i) {
                // Each complete save has a level one above its score, as the new player's 1 and 0
                // also do. A file mixed from two saves would break that, and the parent checks it
                // after the kill.
                game->level = i + 1;
                game->score = i;
                game->db->Save();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so it cannot still be writing while the parent loads the
        // file. The status then confirms that it was the signal that ended it and not an exit of
        // its own.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto game = Start();
        EXPECT_TRUE(BrokenFiles().empty());
        EXPECT_EQ(game->score, game->level - 1);
    }
}

TEST_F(DatabaseTest, PreferencesAbsentTakeDefaultsAndAreStored) {
    auto game = NewGame();
    // All three are set to the opposite of their defaults, so the checks below pass only if
    // LoadPrefs assigns them.
    game->haptic = game->sound = false;
    game->lowpoly = true;
    game->db->LoadPrefs();
    EXPECT_TRUE(game->haptic);
    EXPECT_TRUE(game->sound);
    EXPECT_FALSE(game->lowpoly);
    // A second store on the same file sees only what reached the disk. The fallback -1 is neither
    // 0 nor 1, so a key that was not stored shows up as a failure.
    engine::PrefStore onDisk(dir + "/prefs.json");
    EXPECT_EQ(onDisk.GetInt("haptic", -1), 1);
    EXPECT_EQ(onDisk.GetInt("sound", -1), 1);
    EXPECT_EQ(onDisk.GetInt("lowpoly", -1), 0);
}

TEST_F(DatabaseTest, PreferencesReadOneAsOnAndAnythingElseAsOff) {
    struct Case {
        int stored;
        bool on;
    };
    // Only 1 means on. With 2 and -1, a test for non-zero or for positive values would give a
    // different answer.
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored);
        prefs->SetInt("haptic", c.stored);
        prefs->SetInt("sound", c.stored);
        prefs->SetInt("lowpoly", c.stored);
        auto game = NewGame();
        game->db->LoadPrefs();
        EXPECT_EQ(game->haptic, c.on);
        EXPECT_EQ(game->sound, c.on);
        EXPECT_EQ(game->lowpoly, c.on);
        // Loading must not tidy up the stored number: 2 is read as off but stays 2.
        EXPECT_EQ(prefs->GetInt("haptic"), c.stored);
    }
}

TEST_F(DatabaseTest, SavePrefsStoresAndFlushesAllThree) {
    auto game = NewGame();
    game->haptic = false;
    game->sound = true;
    game->lowpoly = false;
    game->db->SavePrefs();
    // Read through a separate store, because the fixture's one could answer from memory even if
    // SavePrefs had not flushed.
    engine::PrefStore onDisk(dir + "/prefs.json");
    EXPECT_EQ(onDisk.GetInt("haptic", -1), 0);
    EXPECT_EQ(onDisk.GetInt("sound", -1), 1);
    EXPECT_EQ(onDisk.GetInt("lowpoly", -1), 0);
}

}  // namespace
