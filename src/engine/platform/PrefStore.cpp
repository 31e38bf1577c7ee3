#include "engine/platform/PrefStore.h"

#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/platform/Storage.h"

namespace engine {

PrefStore::PrefStore(std::string file) : path(std::move(file)) {
    std::optional<std::vector<uint8_t>> bytes = ReadFile(path);
    if (!bytes) return;
    nlohmann::json doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        std::fprintf(stderr, "prefs: %s is not a JSON object; using defaults\n", path.c_str());
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
            value.get<int64_t>() <= std::numeric_limits<int>::max())
            values[key] = value.get<int>();
        else
            std::fprintf(stderr, "prefs: %s: \"%s\" is not an integer; ignored\n", path.c_str(), key.c_str());
    }
}

bool PrefStore::HasKey(const std::string& key) const {
    return values.count(key) != 0;
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values.find(key);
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
    std::fprintf(stderr, "prefs: cannot save: %s\n", error.c_str());
    return false;
}

PrefStore& Prefs() {
    static PrefStore store(DataDir() + "/prefs.json");
    return store;
}

}  // namespace engine
