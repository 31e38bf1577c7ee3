/*
 * Loads integer settings from a JSON file into a map, serves reads and edits from that map, and
 * writes the whole map back on Save. The file is read only during construction, so a later change
 * on disk goes unseen and the next successful Save replaces it. Entries ignored while loading
 * disappear from the file at that point too.
 */
#include "engine/platform/PrefStore.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace engine {

namespace {
// A handful of integer settings: far below this.
constexpr size_t kMaxPrefsBytes = 64 * 1024;
}  // namespace

PrefStore::PrefStore(std::string file) : path(std::move(file)) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(path, kMaxPrefsBytes, &error);
    if (!bytes) {
        // An empty reason means the file does not exist, which is normal on a first run and stays
        // silent.
        if (!error.empty()) LogWarn("prefs: " + path + " cannot be read (" + error + "); using defaults");
        return;
    }
    // The final false turns parse exceptions off; bad input comes back as a discarded value
    // instead.
    nlohmann::json doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogWarn("prefs: " + path + " is not a JSON object; using defaults");
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
            value.get<int64_t>() <= std::numeric_limits<int>::max()) {
            values[key] = value.get<int>();
        } else {
            // Quoted as JSON, the key stays on the one line even when it holds a line break.
            LogWarn("prefs: " + path + ": " +
                    nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                    " is not an integer; ignored");
        }
    }
}

bool PrefStore::HasKey(const std::string& key) const {
    return values.count(key) != 0;
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values.find(key);
    // The default stands in only for an absent key; a stored 0 is returned as 0.
    return it == values.end() ? defaultValue : it->second;
}

void PrefStore::SetInt(const std::string& key, int value) {
    values[key] = value;
}

bool PrefStore::DeleteKey(const std::string& key) {
    return values.erase(key) != 0;
}

bool PrefStore::Save() {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    std::string text = doc.dump(2) + "\n";
    std::string error;
    if (WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()), &error)) return true;
    LogWarn("prefs: cannot save: " + error);
    return false;
}

PrefStore& Prefs() {
    // The path is fixed by the first call, so SetDataDirOverride must run before it to have an
    // effect here.
    static PrefStore store(DataDir() + "/prefs.json");
    return store;
}

}  // namespace engine
