/*
 * Checks how assets are found below the resource root, how a folder of pictures follows the same
 * path rules, and what the device reports about language, identifier and links. AssetsFixture
 * builds a small assets tree for each of its tests and points the resource root at it. Much of
 * what is tested is shared by the whole process: the resource root, the log sink, environment
 * variables, the data folder and the link opener. A test that changes one of these puts it back or
 * clears it before it ends, so that later tests start from the usual state.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Storage.h"
#include "engine/ui/Sprite.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// A scratch assets folder with one stage and one file outside it.
struct AssetsFixture : ::testing::Test {
    // The process id keeps test programs running side by side out of each other's folders. Members
    // are initialised in the order they are declared, so base must stay above root, which is built
    // from it.
    fs::path base = fs::temp_directory_path() / ("rs-assets-" + std::to_string(::getpid()));
    fs::path root = base / "assets";
    std::string oldRoot = Resources::Root();
    void SetUp() override {
        fs::create_directories(root / "Stages");
        // The stream is a temporary, so the file is flushed and closed at the end of the statement
        // and is complete before a test reads it.
        std::ofstream(root / "Stages" / "12.json") << R"({"name":"Stage12","children":[{"name":"Ball0"}]})";
        std::ofstream(root / "Stages" / "bad.json") << "{not json";
        std::ofstream(base / "secret.txt") << "outside";
        fs::create_symlink(base / "secret.txt", root / "Stages" / "link.txt");
        Resources::SetRoot(root.string());
    }
    void TearDown() override {
        Resources::SetRoot(oldRoot);
        fs::remove_all(base);
    }
};
}  // namespace

TEST_F(AssetsFixture, PathsThatWouldLeaveTheAssetsFolderAreRefused) {
    std::vector<std::string> logged;
    auto old = SetLogSink([&](LogLevel, const std::string& m) { logged.push_back(m); });
    const char* refused[] = {
        "../secret.txt", "Stages/../../secret.txt", "/etc/passwd", "Stages\\12", "", "Stages//12",
        "./Stages/12",   "Stages/link.txt",         "C:/x"};
    // Stages//12 and ./Stages/12 would lead to the same file as the accepted Stages/12, so a path
    // is refused for its form and not because nothing is there. Stages/link.txt looks harmless as
    // text and is refused for where the link ends.
    for (const char* p : refused) EXPECT_FALSE(Resources::LoadText(p)) << p;
    SetLogSink(old);
    EXPECT_GE(logged.size(), 8u);  // each refusal is logged
    EXPECT_TRUE(Resources::LoadText("Stages/12"));
    EXPECT_FALSE(Resources::LoadText("Stages/13"));  // missing: nothing, no log needed
}

TEST_F(AssetsFixture, TemplatesLoadByPathAndMalformedOnesAreNothing) {
    auto t = Resources::LoadTemplate("Stages/12");
    ASSERT_TRUE(t);
    // Comparing the pointers shows that the second load returned the same template object, not an
    // equal one parsed again.
    EXPECT_EQ(t.get(), Resources::LoadTemplate("Stages/12").get());  // cached
    auto old = SetLogSink([](LogLevel, const std::string&) {});
    EXPECT_FALSE(Resources::LoadTemplate("Stages/bad"));
    EXPECT_FALSE(Resources::LoadTemplate("Stages/404"));
    SetLogSink(old);
}

// Every asset read follows one rule, the picture folder's too: links may not lead out of the assets
// folder, and only regular files are read (a FIFO would block the start).
TEST_F(AssetsFixture, PicturesFollowTheSameRuleAsEveryResource) {
    // The picture is valid wherever it is used, so escape.svg can only fail because of its link
    // and not because of its content.
    const std::string square =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)";
    fs::create_directories(root / "ui");
    std::ofstream(root / "ui" / "good.svg") << square;
    std::ofstream(base / "outside.svg") << square;
    fs::create_symlink(base / "outside.svg", root / "ui" / "escape.svg");
    fs::create_symlink(root / "ui" / "good.svg", root / "ui" / "inside.svg");
    ASSERT_EQ(mkfifo((root / "ui" / "pipe.svg").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((root / "Stages" / "pipe.json").c_str(), 0600), 0);

    std::vector<std::string> logged;
    auto old = SetLogSink([&](LogLevel, const std::string& m) { logged.push_back(m); });
    auto atlas = SpriteAtlas::LoadFolder("ui");
    EXPECT_FALSE(Resources::LoadText("Stages/pipe"));
    // Capturing stops before the atlas is queried, so the messages checked below must come from
    // LoadFolder and LoadText, not from Find.
    SetLogSink(old);
    EXPECT_FALSE(atlas->Find("good")->placeholder);
    EXPECT_FALSE(atlas->Find("inside")->placeholder);
    EXPECT_EQ(atlas->Broken(), (std::vector<std::string>{"escape", "pipe"}));
    auto saw = [&](const std::string& text) {
        return std::any_of(logged.begin(), logged.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(saw("leaves the assets folder): 'ui/escape.svg'"));
    EXPECT_TRUE(saw("not a regular file): 'ui/pipe.svg'"));
    EXPECT_TRUE(saw("not a regular file): 'Stages/pipe'"));
}

TEST(Device, LocalesMapToThePlatformsLanguageNames) {
    // Language and region may be joined by a hyphen or an underscore. For Chinese the script or
    // the region picks the name: Hans and CN give the simplified one, Hant and TW the traditional
    // one.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},       {"tr_TR", "Turkish"},
        {"zh-Hans", "ChineseSimplified"}, {"zh_CN", "ChineseSimplified"},
        {"zh_TW", "ChineseTraditional"},  {"zh-Hant-HK", "ChineseTraditional"},
        {"pt_BR", "Portuguese"},          {"ja", "Japanese"},
        {"nb_NO", "Norwegian"},           {"xx_YY", "Unknown"},
        {"../../etc", "Unknown"}};
    for (auto [loc, name] : cases) EXPECT_EQ(Device::LanguageFromLocale(loc), name) << loc;
    EXPECT_TRUE(Device::IsLanguageName("Turkish"));
    EXPECT_FALSE(Device::IsLanguageName("../English"));
}

TEST(Device, TheLanguageFollowsTheLocaleAndACLocaleIsEnglish) {
    struct Case {
        const char* lang;
        const char* lcAll;
        const char* name;
    };
    // LC_ALL outranks LANG: with LANG at C.UTF-8 and LC_ALL at fr_FR the answer is French.
    const Case cases[] = {
        {"C.UTF-8", nullptr, "English"},    {"POSIX", nullptr, "English"},  {nullptr, nullptr, "English"},
        {"de_DE.UTF-8", nullptr, "German"}, {"C.UTF-8", "fr_FR", "French"}, {"sw_KE", nullptr, "Unknown"},
    };
    const char* vars[] = {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"};
    // An optional tells a variable that was unset from one set to an empty text. The values are
    // copied because a later setenv may invalidate what getenv returned.
    std::vector<std::optional<std::string>> saved;
    for (const char* v : vars)
        saved.push_back(std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);
    for (const Case& c : cases) {
        for (const char* v : vars) unsetenv(v);
        if (c.lang) setenv("LANG", c.lang, 1);
        if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
        EXPECT_EQ(Device::Language(), c.name) << (c.lang ? c.lang : "-") << " " << (c.lcAll ? c.lcAll : "-");
    }
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i])
            setenv(vars[i], saved[i]->c_str(), 1);
        else
            unsetenv(vars[i]);
}

TEST(Device, TheIdentifierStaysTheSameForARunWhoseDataFolderCannotBeWritten) {
    const auto dir = std::filesystem::temp_directory_path() / ("rs-devid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A regular file stands where the data folder's parent should be, so the folder cannot be
    // created, whatever rights the user running the tests has.
    std::ofstream(dir / "file") << "x";
    auto old = SetLogSink([](LogLevel, const std::string&) {});
    SetDataDirOverride((dir / "file" / "sub").string());
    const std::string id = Device::Identifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Device::Identifier(), id);
    SetDataDirOverride((dir / "kept").string());
    const std::string kept = Device::Identifier();
    // The identifier held in memory for the unwritable folder is not carried over once the data
    // folder changes.
    EXPECT_NE(kept, id);
    EXPECT_EQ(Device::Identifier(), kept);
    SetDataDirOverride("");
    SetLogSink(old);
    std::filesystem::remove_all(dir);
}

TEST(Device, OnlyWebAndStoreLinksAreOpened) {
    std::vector<std::string> opened;
    Device::SetOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    auto old = SetLogSink([](LogLevel, const std::string&) {});
    EXPECT_TRUE(Device::OpenURL("market://details?id=com.roadscoop.game"));
    EXPECT_TRUE(Device::OpenURL("https://example.org/privacy"));
    EXPECT_FALSE(Device::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(Device::OpenURL("javascript:alert(1)"));
    SetLogSink(old);
    // The opener refers to the local vector, so it must be removed before this test returns.
    Device::SetOpener(nullptr);
    EXPECT_EQ(opened.size(), 2u);
}
