// Our save files read by .NET's BinaryFormatter, and files it writes read by us (helper: Interop.cs).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/serial/SampleSaves.h"
#include "engine/serial/nrbf/Json.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// .NET enumerates a Hashtable in bucket order, not in the file's: compare as unordered JSON.
// A dump as an unordered JSON value, with each {"$ref": pointer} replaced by what it points at (the
// .NET side writes shared tables in full at every place, in its own order).
nlohmann::json Unordered(const std::string& text) {
    const nlohmann::json doc = nlohmann::json::parse(text);
    std::function<nlohmann::json(const nlohmann::json&)> expand = [&](const nlohmann::json& j) {
        if (!j.is_object()) return j;
        if (j.size() == 1 && j.contains("$ref"))
            return expand(doc.at(nlohmann::json::json_pointer(j["$ref"].get<std::string>())));
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : j.items()) out[key] = expand(value);
        return out;
    };
    return expand(doc);
}

class Interop : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef NRBF_INTEROP_HELPER
        GTEST_SKIP() << "mono and mcs are not installed";
#endif
        std::string tmpl = (fs::temp_directory_path() / "roadscoop-interop-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs the helper; returns its stdout, failing the test on a non-zero exit.
    std::string Helper(const std::string& args) {
#ifdef NRBF_INTEROP_HELPER
        std::string cmd = std::string(NRBF_INTEROP_MONO) + " " + NRBF_INTEROP_HELPER + " " + args + " >" +
                          (dir / "out").string() + " 2>" + (dir / "err").string();
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args << ": " << Slurp(dir / "err");
        return Slurp(dir / "out");
#else
        return args;
#endif
    }
    std::string WriteOurs(const nrbf::Map& m, const char* name) {
        auto bytes = nrbf::Write(m);
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }

    fs::path dir;
};

TEST_F(Interop, DotNetReadsOurFiles) {
    for (const auto& m : {sample::Save(), sample::Edges(), nrbf::MakeMap()}) {
        std::string dumped = Helper("dump " + WriteOurs(*m, "ours.save"));
        ASSERT_FALSE(dumped.empty());
        EXPECT_EQ(Unordered(dumped), Unordered(nrbf::ToJson(*m)));
    }
}

TEST_F(Interop, WeReadDotNetFilesOfEveryShape) {
    for (const char* shape : {"current", "old", "legacy", "othernames", "edge"}) {
        SCOPED_TRACE(shape);
        std::string path = (dir / (std::string(shape) + ".save")).string();
        Helper(std::string("write ") + shape + " " + path);
        nlohmann::json expected = Unordered(Helper("dump " + path));
        std::string bytes = Slurp(path);
        nrbf::ReadResult r = nrbf::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(r.root) << r.error;
        EXPECT_EQ(Unordered(nrbf::ToJson(*r.root)), expected);
        // And what we write back from it reads the same in .NET.
        EXPECT_EQ(Unordered(Helper("dump " + WriteOurs(*r.root, "back.save"))), expected);
    }
}

}  // namespace
