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

// The JSON form of the largest save, with room for hand-edited spacing.
constexpr size_t kMaxJsonBytes = 64 * nrbf::kMaxFileSize;

std::string CannotRead(const std::string& error) {
    return "cannot read the file" +
           (error.empty() ? std::string(" (it does not exist)") : " (" + error + ")");
}

// Reads and decodes a save; on failure prints the reason and returns nullptr. A file larger than
// any save is refused before it is read.
nrbf::MapPtr Load(const std::string& file) {
    std::string error;
    auto bytes = engine::ReadFile(file, nrbf::kMaxFileSize, &error);
    if (!bytes) {
        Fail(file, CannotRead(error));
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
    std::string error;
    auto text = engine::ReadFile(jsonFile, kMaxJsonBytes, &error);
    if (!text) return Fail(jsonFile, CannotRead(error));
    nrbf::MapPtr root = nrbf::FromJson(std::string(text->begin(), text->end()), &error);
    if (!root) return Fail(jsonFile, error);
    std::vector<uint8_t> bytes = nrbf::Write(*root);
    if (bytes.size() > nrbf::kMaxFileSize)
        return Fail(jsonFile, "the save would take " + std::to_string(bytes.size()) +
                                  " bytes, more than the game reads (" + std::to_string(nrbf::kMaxFileSize) +
                                  ")");
    if (!engine::WriteFileAtomic(saveFile, bytes, &error)) return Fail(saveFile, error);
    return 0;
}

int SaveCheck(const std::string& file) {
    return Load(file) ? 0 : 1;
}

}  // namespace app
