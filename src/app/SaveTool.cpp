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

// The kind every root key of a save must have; "lang" may also be null. Keys not listed are kept as
// they are (the game ignores them).
enum class Kind { Int32, Int64, String, Bools, Map };
struct KnownKey {
    const char* key;
    Kind kind;
};
constexpr KnownKey kKnownKeys[] = {
    {"level", Kind::Int32},
    {"score", Kind::Int32},
    {"key", Kind::Int32},
    {"keyLevel", Kind::Int32},
    {"skins", Kind::Bools},
    {"skin", Kind::Int32},
    {"sweeperId", Kind::Int32},
    {"levelSkin", Kind::Int32},
    {"ballSkin", Kind::Int32},
    {"version", Kind::String},
    {"challengeUnloked", Kind::Bools},
    {"challengeCompleted", Kind::Bools},
    {"installDate", Kind::Int64},
    {"tip", Kind::Map},
    {"mission", Kind::Map},
    {"crm", Kind::Map},
    {"unlocked", Kind::Map},
    {"vip", Kind::Bools},
    {"vipGiftDate", Kind::Int64},
    {"vipGiftCount", Kind::Int32},
    {"lang", Kind::String},
};

const char* KindText(Kind k) {
    switch (k) {
        case Kind::Int32:
            return "a 32-bit integer";
        case Kind::Int64:
            return "a 64-bit integer ({\"$int64\": N})";
        case Kind::String:
            return "a string";
        case Kind::Bools:
            return "an array of Booleans";
        case Kind::Map:
            return "an object";
    }
    return "";
}

bool HasKind(const nrbf::Value& v, Kind k) {
    switch (k) {
        case Kind::Int32:
            return v.Is<int32_t>();
        case Kind::Int64:
            return v.Is<int64_t>();
        case Kind::String:
            return v.Is<std::string>();
        case Kind::Bools:
            return v.Is<nrbf::BoolArray>() && *v.As<nrbf::BoolArray>();
        case Kind::Map:
            return v.Is<nrbf::MapPtr>() && *v.As<nrbf::MapPtr>();
    }
    return false;
}

// The first known key whose value has the wrong kind, as a message; empty when all are right.
std::string WrongKinds(const nrbf::Map& root) {
    for (const KnownKey& k : kKnownKeys) {
        const nrbf::Value* v = root.Find(std::string(k.key));
        if (!v || HasKind(*v, k.kind) ||
            (k.kind == Kind::String && std::string(k.key) == "lang" && v->IsNull()))
            continue;
        return std::string("\"") + k.key + "\" must be " + KindText(k.kind) + "; the save was not written";
    }
    return {};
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
    if (std::string wrong = WrongKinds(*root); !wrong.empty()) return Fail(jsonFile, wrong);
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
