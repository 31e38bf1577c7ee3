/*
 * Exercises file storage and the integer preference store against a real directory under /tmp.
 * Each test gets its own fresh directory from the fixture, so file names can repeat between tests
 * and a listing of that directory shows exactly what the code under test left behind. Contents are
 * written through the engine's atomic write and read back through the engine, while preferences go
 * through a save and a second store object on the same path. The data directory override and the
 * log sink outlive a single call, so the code that changes them also puts them back.
 */
#include "engine/platform/Storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/PrefStore.h"

namespace fs = std::filesystem;

namespace {

class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/roadscoop-storage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        engine::SetDataDirOverride("");
        fs::remove_all(dir);
    }
    // Lists only the top level. Directory iteration has no defined order, so the names are sorted
    // to allow comparison with a fixed list.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A failed ASSERT here returns from this helper only; the calling test carries on with its
    // next line.
    void WriteText(const std::string& path, const std::string& text) {
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()), &error))
            << error;
    }

    std::string dir;
};

TEST_F(StorageTest, WriteFileAtomicCreatesAndReplacesLeavingNoTemporaryFile) {
    const std::string path = dir + "/file.bin";
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomic(path, {1, 2, 3}, &error)) << error;
    EXPECT_EQ(engine::ReadFile(path), (std::vector<uint8_t>{1, 2, 3}));
    // Empty content must still give a file that reads back as an empty vector, which is distinct
    // from the false result for a missing file.
    ASSERT_TRUE(engine::WriteFileAtomic(path, {}, &error)) << error;
    EXPECT_EQ(engine::ReadFile(path), std::vector<uint8_t>{});
    std::vector<uint8_t> big(1 << 20);
    // The cast keeps the low eight bits, so i = 37 gives 259 - 256 = 3. The varied bytes reveal
    // lost or shifted data that a uniform buffer would hide.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(engine::WriteFileAtomic(path, big, &error)) << error;
    EXPECT_EQ(engine::ReadFile(path), big);
    EXPECT_EQ(Names(), (std::vector<std::string>{"file.bin"}));
}

TEST_F(StorageTest, WriteFileAtomicReportsFailureAndKeepsTheOldFile) {
    std::string error;
    EXPECT_FALSE(engine::WriteFileAtomic(dir + "/missing/file.bin", {1}, &error));
    EXPECT_NE(error.find("missing/file.bin"), std::string::npos) << error;

    // The target is a directory: the rename fails and the temporary file is cleaned up.
    fs::create_directory(dir + "/taken");
    fs::create_directory(dir + "/taken/inner");
    // The first failure left its text here; without clearing it, the check for a non-empty error
    // would pass on the old message.
    error.clear();
    EXPECT_FALSE(engine::WriteFileAtomic(dir + "/taken", {1}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir + "/taken"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"taken"}));
}

TEST_F(StorageTest, SnapshotKeepsTheContentWhenTheSourceIsReplaced) {
    const std::string from = dir + "/game.save", to = dir + "/game.save.bak";
    WriteText(from, "first");
    WriteText(to, "older");
    std::string error;
    ASSERT_TRUE(engine::SnapshotFile(from, to, &error)) << error;
    WriteText(from, "second");
    EXPECT_EQ(engine::ReadFile(to), (std::vector<uint8_t>{'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"game.save", "game.save.bak"}));
    // A failed snapshot must leave the existing backup as it was.
    EXPECT_FALSE(engine::SnapshotFile(dir + "/none", to, &error));
    EXPECT_EQ(engine::ReadFile(to), (std::vector<uint8_t>{'f', 'i', 'r', 's', 't'}));
}

TEST_F(StorageTest, ReadFileOfMissingOrDirectoryIsEmpty) {
    EXPECT_FALSE(engine::ReadFile(dir + "/nothing"));
    EXPECT_FALSE(engine::ReadFile(dir));
}

TEST_F(StorageTest, DataDirOverrideIsCreated) {
    // Neither a nor b exists yet, and the trailing slash must be gone from the path that DataDir
    // returns.
    engine::SetDataDirOverride(dir + "/a/b/");
    EXPECT_EQ(engine::DataDir(), dir + "/a/b");
    EXPECT_TRUE(fs::is_directory(dir + "/a/b"));
}

TEST_F(StorageTest, AppVersionIsTheBuildVersion) {
    EXPECT_EQ(engine::AppVersion(), ROADSCOOP_VERSION);
}

TEST_F(StorageTest, PrefStoreKeepsIntegersAcrossSaves) {
    const std::string path = dir + "/prefs.json";
    {
        engine::PrefStore prefs(path);
        EXPECT_FALSE(prefs.HasKey("sound"));
        EXPECT_EQ(prefs.GetInt("sound", 7), 7);
        // Zero is stored on purpose: after reloading, GetInt must return 0 and not the fallback 7,
        // so a stored zero counts as present.
        prefs.SetInt("sound", 0);
        prefs.SetInt("haptic", -3);
        EXPECT_TRUE(prefs.HasKey("sound"));
        EXPECT_FALSE(fs::exists(path));  // nothing reaches the file before Save
        ASSERT_TRUE(prefs.Save());
    }
    // The first store has gone out of scope, so these values can only come from the saved file.
    engine::PrefStore prefs(path);
    EXPECT_EQ(prefs.GetInt("sound", 7), 0);
    EXPECT_EQ(prefs.GetInt("haptic"), -3);
    EXPECT_TRUE(prefs.DeleteKey("haptic"));
    EXPECT_FALSE(prefs.HasKey("haptic"));
}

TEST_F(StorageTest, BrokenPrefsFileGivesDefaults) {
    const std::string path = dir + "/prefs.json";
    for (const char* text : {"{\"sound\": 1", "[1, 2]", "\x01\x02garbage", "", "null"}) {
        SCOPED_TRACE(text);
        WriteText(path, text);
        engine::PrefStore prefs(path);
        EXPECT_FALSE(prefs.HasKey("sound"));
        EXPECT_EQ(prefs.GetInt("sound", 1), 1);
    }
    // Entries that are not integers are dropped, one log line each; the others stay.
    WriteText(path, R"({"sound": "on", "haptic": 1, "lowpoly": 2.5, "big": 99999999999, "a\nb": true})");
    std::vector<std::string> lines;
    // The lambda holds a reference to the local vector, so the previous sink goes back right after
    // the store is constructed, before any ASSERT can leave the test.
    auto old = engine::SetLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    engine::PrefStore prefs(path);
    engine::SetLogSink(old);
    EXPECT_FALSE(prefs.HasKey("sound"));
    EXPECT_FALSE(prefs.HasKey("lowpoly"));
    EXPECT_FALSE(prefs.HasKey("big"));
    EXPECT_EQ(prefs.GetInt("haptic"), 1);
    // The four are sound (a string), lowpoly (a fraction), big (99999999999 is above the 32-bit
    // limit of 2147483647) and the key with a line break (a boolean).
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // This key stands last in the text but is logged first, so the order of the lines is not that
    // of the file. Its line break is written as a backslash and n, keeping the entry on one line.
    EXPECT_EQ(lines[0], "prefs: " + path + ": \"a\\nb\" is not an integer; ignored");
}

TEST_F(StorageTest, PrefStoreSaveFailureIsReported) {
    // The directory gone is never created, so setting a value works in memory and the failure
    // shows up only in the result of Save.
    engine::PrefStore prefs(dir + "/gone/prefs.json");
    prefs.SetInt("sound", 1);
    EXPECT_FALSE(prefs.Save());
}

}  // namespace
