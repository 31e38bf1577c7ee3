// End-to-end runs of `roadscoop save dump|write|check`.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/serial/SampleSaves.h"
#include "engine/serial/nrbf/Json.h"

namespace {

namespace fs = std::filesystem;

// The two streams are kept apart because a failure must write its message to stderr and nothing to
// stdout.
struct Outcome {
    int code;
    std::string out, err;
};

// Reads in binary so that saves compare byte for byte. A file that cannot be opened gives an empty
// string.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the tool started next sees the
// whole text.
void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class SaveTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the string must be writable, and it holds the
        // real name only after the call.
        std::string tmpl = (fs::temp_directory_path() / "roadscoop-savetool-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Both captures are overwritten by each run, so an Outcome holds copies of their text. The
    // shell splits the arguments, so the paths in them must be free of spaces.
    Outcome Tool(const std::string& args) {
        std::string cmd = std::string(ROADSCOOP_BINARY) + " save " + args + " >" + (dir / "out").string() +
                          " 2>" + (dir / "err").string();
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
    }
    std::string P(const char* name) const { return (dir / name).string(); }
    // Names in the directory besides the tool's own output captures.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "out" && e.path().filename() != "err")
                names.push_back(e.path().filename());
        // A directory is listed in no fixed order; sorting lets the tests compare against a plain
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// Takes one sample through the whole circle: JSON to save, save to objects, and save back to the
// same JSON.
TEST_F(SaveTool, WriteDumpAndCheckAgree) {
    std::string json = nrbf::ToJson(*sample::Save());
    Put(P("in.json"), json);
    Outcome w = Tool("write " + P("in.json") + " " + P("game.save"));
    ASSERT_EQ(w.code, 0) << w.err;
    std::string bytes = Slurp(P("game.save"));
    // The written bytes are decoded here and compared with the sample, so write is checked without
    // relying on the dump below.
    nrbf::ReadResult r = nrbf::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(r.root) << r.error;
    EXPECT_TRUE(nrbf::DeepEqual(*r.root, *sample::Save()));

    Outcome d = Tool("dump " + P("game.save"));
    EXPECT_EQ(d.code, 0) << d.err;
    EXPECT_EQ(d.out, json + "\n");
    Outcome c = Tool("check " + P("game.save"));
    EXPECT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(c.err, "");
    // Shows that neither writing nor reading leaves a temporary file behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"game.save", "in.json"}));
}

TEST_F(SaveTool, FailuresExitOneWithOneLineAndLeaveTheSaveAlone) {
    Put(P("good.json"), nrbf::ToJson(*sample::Save()));
    ASSERT_EQ(Tool("write " + P("good.json") + " " + P("game.save")).code, 0);
    // The bytes each failing write must leave untouched, compared again after all the cases.
    const std::string save = Slurp(P("game.save"));
    Put(P("garbage"), "not a save at all");
    // Half of a good save still has a proper beginning, so it fails as truncated and not, like the
    // garbage, as another kind of file.
    Put(P("short.save"), save.substr(0, save.size() / 2));
    Put(P("bad.json"), R"({"level": )");
    Put(P("float.json"), R"({"level": 1.5})");
    // The first element is a valid boolean, so the error must point at the second, skins[1].
    Put(P("mixed.json"), R"({"skins": [true, 2]})");
    // Known keys of the wrong kind are named.
    Put(P("level.json"), R"({"level": "7"})");
    // The number is below 2147483647 and so fits in 32 bits; it is refused because the field must
    // be a 64-bit integer.
    Put(P("install.json"), R"({"installDate": 1770109200})");
    Put(P("mission.json"), R"({"mission": [true]})");
    // Larger than any save (sparse: nothing is written), and a FIFO no one writes to.
    Put(P("huge.save"), save);
    // Grown from a good save to 300 MiB, so its contents start out valid and its size, far over
    // the limit of 1048576 bytes, is what refuses it.
    fs::resize_file(P("huge.save"), 300u << 20);
    // An ordinary open for reading would wait for a writer, so the tool must refuse the FIFO
    // without waiting or this test would hang.
    ASSERT_EQ(mkfifo(P("fifo.save").c_str(), 0600), 0);
    // A JSON form whose save would be larger than the game reads.
    {
        std::string bools = "[true";
        // With the leading true this makes 1048587 elements. At one byte for each boolean the
        // array alone passes 1048576 bytes, before any header is added.
        for (int i = 0; i < (1 << 20) + 10; ++i) bools += ",false";
        Put(P("huge.json"), R"({"a": )" + bools + "]}");
    }

    struct Case {
        std::string args;
        // Only a part of the message, so paths and other details around it may vary.
        const char* error;
    };
    // All the writes but one aim at the existing game.save, with inputs that fail at different
    // stages: reading, parsing, checking types and measuring the result. The remaining one has
    // good input and a target folder that does not exist.
    const Case cases[] = {
        {"dump " + P("missing.save"), "cannot read the file"},
        {"check " + P("garbage"), "not a valid save: not a BinaryFormatter stream"},
        {"check " + P("short.save"), "not a valid save: truncated stream"},
        {"dump " + P("short.save"), "truncated stream"},
        {"write " + P("bad.json") + " " + P("game.save"), "invalid JSON"},
        {"write " + P("float.json") + " " + P("game.save"), "level: not an integer"},
        {"write " + P("mixed.json") + " " + P("game.save"), "skins[1]: an array must hold only booleans"},
        {"write " + P("level.json") + " " + P("game.save"), "\"level\" must be a 32-bit integer"},
        {"write " + P("install.json") + " " + P("game.save"), "\"installDate\" must be a 64-bit integer"},
        {"write " + P("mission.json") + " " + P("game.save"), "\"mission\" must be an object"},
        {"write " + P("missing.json") + " " + P("game.save"), "cannot read the file"},
        {"write " + P("good.json") + " " + P("no-such-dir/game.save"), "no-such-dir/game.save: "},
        {"check " + P("huge.save"), "larger than 1048576 bytes"},
        {"dump " + P("fifo.save"), "not a regular file"},
        {"write " + P("fifo.save") + " " + P("game.save"), "not a regular file"},
        {"write " + P("huge.json") + " " + P("game.save"), "more than the game reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = Tool(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        // Exactly one newline means one finished line: neither a silent failure nor a message
        // spread over several.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Slurp(P("game.save")), save);
    // The full list shows that no failed run left a partial or temporary file, and that the
    // missing inputs and the missing folder were not created.
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"bad.json", "fifo.save", "float.json", "game.save", "garbage",
                                        "good.json", "huge.json", "huge.save", "install.json", "level.json",
                                        "mission.json", "mixed.json", "short.save"}));
}

}  // namespace
