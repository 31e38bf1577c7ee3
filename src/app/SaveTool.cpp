#include "app/SaveTool.h"

#include <cstdio>

#include "engine/platform/Storage.h"
#include "engine/serial/nrbf/Json.h"
#include "engine/serial/nrbf/Nrbf.h"

namespace app {
namespace {

int Fail(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
    return 1;
}

// Reads and decodes a save; on failure prints the reason and returns nullptr.
nrbf::MapPtr Load(const std::string& file) {
    auto bytes = engine::ReadFile(file);
    if (!bytes) {
        Fail(file, "cannot read the file");
        return nullptr;
    }
    nrbf::ReadResult r = nrbf::Read(*bytes);
    if (!r.root) Fail(file, "not a valid save: " + r.error);
    return r.root;
}

}  // namespace

int SaveDump(const std::string& file) {
    nrbf::MapPtr root = Load(file);
    if (!root) return 1;
    std::string text = nrbf::ToJson(*root) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int SaveWrite(const std::string& jsonFile, const std::string& saveFile) {
    auto text = engine::ReadFile(jsonFile);
    if (!text) return Fail(jsonFile, "cannot read the file");
    std::string error;
    nrbf::MapPtr root = nrbf::FromJson(std::string(text->begin(), text->end()), &error);
    if (!root) return Fail(jsonFile, error);
    if (!engine::WriteFileAtomic(saveFile, nrbf::Write(*root), &error)) return Fail(saveFile, error);
    return 0;
}

int SaveCheck(const std::string& file) {
    return Load(file) ? 0 : 1;
}

}  // namespace app
