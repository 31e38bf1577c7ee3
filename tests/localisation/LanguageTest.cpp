/*
 * Checks the translation tables from two sides: the shipped language files must line up with the
 * key list, and the loader must cope with files that are damaged, short or absent. A table is
 * plain text whose line n belongs to key n, so most checks compare a position in the file with the
 * same position in `Language::Keys()`. The faulty files are written into a temporary assets folder
 * that replaces the resource root for one test, and a scoped log sink records what the loader
 * reports. Both the root and the sink are global, so each is put back when its helper is done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/World.h"
#include "localisation/Language.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns, which the test of the shipped files looks for.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log lines written while it lives.
struct LogLines {
    std::vector<std::string> lines;
    int warnings = 0;
    engine::LogSink old;
    LogLines() {
        // The sink holds a pointer to this object, so the object must stay where it was created
        // until its destructor gives the old sink back. Every level other than Info counts as a
        // warning, errors included.
        old = engine::SetLogSink([this](engine::LogLevel level, const std::string& l) {
            lines.push_back(l);
            warnings += level != engine::LogLevel::Info;
        });
    }
    ~LogLines() { engine::SetLogSink(old); }
};

// An assets folder of its own with a few language files.
struct LanguageFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("rs-lang-" + std::to_string(::getpid()));
    // Read when the fixture is constructed, before SetUp changes the root, so TearDown can restore
    // whatever was set.
    std::string oldRoot = engine::Resources::Root();

    void SetUp() override {
        fs::create_directories(dir / "Language");
        // The real English table is needed because the loader falls back to it; one test deletes
        // this copy to see what happens then.
        fs::copy_file(fs::path(ROADSCOOP_ASSETS_DIR) / "Language/English.txt", dir / "Language/English.txt");
        engine::Resources::SetRoot(dir.string());
    }
    void TearDown() override {
        engine::Resources::SetRoot(oldRoot);
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        // Binary mode writes carriage returns and invalid bytes exactly as given, and the
        // temporary stream has closed the file by the end of the statement.
        std::ofstream(dir / "Language" / (name + ".txt"), std::ios::binary) << text;
    }
    // A file with line n for key n; `line` may change or drop (empty optional) a line.
    std::string FileWith(const std::function<std::optional<std::string>(size_t, const std::string&)>& line) {
        std::string text;
        const auto& keys = Language::Keys();
        // The callback gets the key's index and text, and whatever it returns becomes one line.
        // Dropping a line moves all later ones up, so they no longer stand at their key's
        // position.
        for (size_t n = 0; n < keys.size(); ++n)
            if (auto l = line(n, keys[n])) text += *l + "\n";
        return text;
    }
};

}  // namespace

TEST(LanguageTable, EveryShippedFileHasOneTranslationPerKeyInKeyOrder) {
    const auto& keys = Language::Keys();
    // Texts are looked up by key, so two equal keys could not have different translations. The set
    // loses duplicates, and the sizes then differ.
    ASSERT_EQ(keys.size(), std::set<std::string>(keys.begin(), keys.end()).size()) << "keys are unique";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ROADSCOOP_ASSETS_DIR) / "Language")) {
        ++files;
        const std::string name = entry.path().stem().string();
        std::istringstream in(ReadAll(entry.path()));
        std::string line;
        size_t n = 0;
        for (; std::getline(in, line); ++n) {
            // Ends the test at a surplus line, since `keys[n]` is read further down and would go
            // past the end.
            ASSERT_LT(n, keys.size()) << name << " has more lines than keys";
            std::string prefix = std::to_string(n) + ",";
            ASSERT_EQ(line.rfind(prefix, 0), 0u) << name << " line " << n << ": " << line;
            std::string text = line.substr(prefix.size());
            EXPECT_FALSE(text.empty()) << name << " " << keys[n];
            EXPECT_EQ(text.find('\r'), std::string::npos) << name << " " << keys[n];
            if (name == "English") {
                // English is its own key, so its table must repeat the key list word for word.
                EXPECT_EQ(text, keys[n]);
            }
            // Placeholders the screens fill in must survive translation.
            for (const char* mark : {"%X%", "<size=140%>%X</size>"})
                if (keys[n].find(mark) != std::string::npos) {
                    EXPECT_NE(text.find(mark), std::string::npos) << name << " " << keys[n];
                }
        }
        // The loop has already ruled out too many lines; this catches a file that ends too early.
        EXPECT_EQ(n, keys.size()) << name;
        // Reads the same file once more through the real loader, which must come to one string per
        // key as well.
        Language lang;
        lang.Load(name);
        EXPECT_EQ(lang.strings.size(), keys.size()) << name;
    }
    EXPECT_GE(files, 10);
}

TEST_F(LanguageFiles, AMissingLineFallsBackToEnglishAndTheFileIsLoggedOnce) {
    // The other lines start with "x" in place of a number and still have to load, which shows that
    // the loader goes by a line's position and not by the number written in it.
    Write("Turkish", FileWith([](size_t, const std::string& key) -> std::optional<std::string> {
              if (key == "SKIP LEVEL") return "28";  // no comma: no translation
              if (key == "CONTINUE") return "26,";   // nothing after it: none either
              return "x," + key + " (tr)";
          }));
    LogLines log;
    Language lang;
    lang.Load("Turkish");
    EXPECT_EQ(lang.Get("SKIP LEVEL"), "SKIP LEVEL");
    EXPECT_EQ(lang.Get("CONTINUE"), "CONTINUE");
    EXPECT_EQ(lang.Get("LEVEL FAILED!"), "LEVEL FAILED! (tr)");
    // Two lines are unusable but only one message may appear, and it has to name the file and the
    // count.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Language/Turkish"), std::string::npos);
    EXPECT_NE(log.lines[0].find("2 of"), std::string::npos) << log.lines[0];
}

TEST_F(LanguageFiles, ATranslationIsTheTrimmedTextAfterTheFirstComma) {
    // Only the first comma separates: the second one belongs to the text, while the spaces around
    // it and the carriage return at the end are trimmed.
    Write("German", FileWith([](size_t n, const std::string& key) -> std::optional<std::string> {
              if (key == "NO THANKS, CONTINUE") return std::to_string(n) + ",  NEIN DANKE, WEITER \r";
              return std::to_string(n) + "," + key;
          }));
    Language lang;
    lang.Load("German");
    EXPECT_EQ(lang.Get("NO THANKS, CONTINUE"), "NEIN DANKE, WEITER");
    // The English table has texts with commas too.
    EXPECT_EQ(lang.engStrings.at("NO, THANKS"), "NO, THANKS");
}

TEST_F(LanguageFiles, ShortBrokenAndMissingFiles) {
    // Short file: lines stop early; a line of bytes that are not UTF-8 gives no translation.
    std::string text = "0,ZIEHEN\n1,\xff\xfe\n";
    Write("German", text);
    {
        LogLines log;
        Language lang;
        lang.Load("German");
        EXPECT_EQ(lang.Get("DRAG TO START"), "ZIEHEN");
        EXPECT_EQ(lang.Get("PERFECT"), "PERFECT");
        EXPECT_EQ(lang.Get("SUPER"), "SUPER");
        EXPECT_EQ(log.lines.size(), 1u);
    }
    {
        // No file for the language (or a language without a name): English everywhere, one quiet
        // line saying so, since most languages have no texts.
        for (const char* name : {"Italian", "Unknown"}) {
            LogLines log;
            Language lang;
            lang.Load(name);
            EXPECT_EQ(lang.Get("TRY AGAIN!"), "TRY AGAIN!");
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(std::string("Language/") + name), std::string::npos);
            EXPECT_EQ(log.warnings, 0) << log.lines[0];
        }
    }
    {
        // Not even English: keys come out empty, never the key itself, and the broken install is
        // warned about.
        fs::remove(dir / "Language/English.txt");
        LogLines log;
        Language lang;
        lang.Load("English");
        EXPECT_EQ(lang.Get("TRY AGAIN!"), "");
        // This is the one case here that must rise above Info, because no fallback is left.
        EXPECT_EQ(log.warnings, 1);
    }
}

TEST(LanguageTable, GetOfANonKeyIsEmptyAndTheScriptPicksTheFont) {
    struct Case {
        const char* language;
        bool latin;
        const char* tryAgain;
    };
    // Korean expects the English text together with the second font, so the font follows the
    // language and not the text that is finally shown.
    const Case cases[] = {
        {"English", true, "TRY AGAIN!"},
        {"German", true, "NOCH EINMAL!"},
        {"Turkish", true, "TEKRAR DENE!"},
        {"Japanese", false, "もう一度！"},
        {"Russian", false, "ПОПРОБУЙ ЕЩЁ!"},
        {"Arabic", false, "حاول مجددًا!"},
        {"ChineseSimplified", false, "再试一次！"},
        {"Korean", false, "TRY AGAIN!"},
    };
    // Takes in the loader's messages, such as the one for a language without a file, so they do
    // not clutter the test output.
    LogLines quiet;
    for (const Case& c : cases) {
        Language lang;
        lang.Load(c.language);
        EXPECT_EQ(lang.isLatinFont, c.latin) << c.language;
        EXPECT_EQ(lang.font, lang.fonts[c.latin ? 0 : 1]) << c.language;
        EXPECT_EQ(lang.Get("TRY AGAIN!"), c.tryAgain) << c.language;
        // The key differs only in case, so the lookup has to be exact.
        EXPECT_EQ(lang.Get("Try again"), "") << c.language;
        EXPECT_EQ(lang.Get(""), "") << c.language;
    }
}

TEST(LanguageTable, GreetingsAreThePraiseWordsTranslated) {
    engine::World world;
    auto* lang = world.CreateObject("Language")->AddComponent<Language>();
    lang->Load("French");
    std::set<std::string> seen;
    // Each call picks one of the praise words, so many draws are needed to see them all. With five
    // equally likely words, the chance of missing one in 200 draws is negligible. Comparing whole
    // sets also fails on any word that does not belong.
    for (int i = 0; i < 200; ++i) seen.insert(lang->GetGreeting());
    EXPECT_EQ(seen, (std::set<std::string>{"GÉNIAL", "PARFAIT", "SUPER", "BIEN JOUÉ", "INCROYABLE"}));
}
