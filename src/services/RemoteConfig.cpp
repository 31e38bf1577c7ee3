/*
 * Keeps one JSON object of settings and converts its members to typed values on request. Load
 * empties the store, passes the file's text to LoadText and then applies the overrides through
 * SetText, so an override replaces the file's value for the same key. The getters look the key up
 * with Find and take a matching JSON kind or, apart from Get, a text that parses; otherwise they
 * report through WrongKind and return the caller's default. The set of reported keys is shared by
 * the getters and emptied when values change.
 */
#include "services/RemoteConfig.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

using nlohmann::json;

namespace {

// Remote values are a few hundred bytes; refuse anything that could not be one.
constexpr size_t kMaxFileBytes = size_t(1) << 20;

bool ParseInt(const std::string& s, int* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so "12x" leaves *end at 'x' and is
    // refused. errno catches what overflows a long long; the bounds catch what overflows only an
    // int, such as 3000000000.
    if (errno || *end || end == s.c_str() || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    *out = int(v);
    return true;
}

bool ParseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // strtof reads "inf" and "nan" without an error, hence the separate test for a finite value.
    if (errno || *end || end == s.c_str() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseBool(std::string s, bool* out) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true" || s == "1") return *out = true, true;
    if (s == "false" || s == "0") return *out = false, true;
    return false;
}

}  // namespace

RemoteConfig::RemoteConfig() : values_(std::make_unique<json>(json::object())) {}
// Defined here because the unique_ptr needs the complete json type to delete it, and the header
// has just the forward declaration.
RemoteConfig::~RemoteConfig() = default;

RemoteConfig& RemoteConfig::GetInstance() {
    static RemoteConfig instance;
    return instance;
}

void RemoteConfig::Clear() {
    *values_ = json::object();
    warned_.clear();
}

const json* RemoteConfig::Find(const std::string& key) const {
    auto it = values_->find(key);
    // A JSON null counts as absent: {"a": null} gives the default without a log line. The pointer
    // holds until the values are next changed.
    return it == values_->end() || it->is_null() ? nullptr : &*it;
}

bool RemoteConfig::Has(const std::string& key) const {
    return Find(key) != nullptr;
}

void RemoteConfig::WrongKind(const std::string& key, const char* kind) const {
    // The kind is part of the entry, so a key read as an integer and as a number can log once for
    // each. The key must be present, as Find's result is dereferenced below.
    if (!warned_.insert(key + "/" + kind).second) return;
    // Values come from outside: bytes that are not UTF-8 are replaced and long values cut.
    std::string shown = Find(key)->dump(-1, ' ', false, json::error_handler_t::replace);
    if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
    engine::LogWarn("remote value '" + key + "' = " + shown + " is not " + kind + "; using the default");
}

std::string RemoteConfig::Get(const std::string& key, const std::string& defaultValue) const {
    const json* v = Find(key);
    if (!v) return defaultValue;
    // Numbers are not turned into text: a stored 5 is reported and the default returned.
    if (v->is_string()) return v->get<std::string>();
    WrongKind(key, "a text");
    return defaultValue;
}

int RemoteConfig::GetInt(const std::string& key, int defaultValue) const {
    const json* v = Find(key);
    if (!v) return defaultValue;
    int out = 0;
    // Each storage kind is compared in its own type: 18446744073709551615 read as an int64_t would
    // become -1 and pass. A value out of range falls through to WrongKind.
    if (v->is_number_integer()) {
        // Integers past the range of an int are the wrong kind, not a wrapped value.
        if (v->is_number_unsigned() ? v->get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                                    : (v->get<int64_t>() >= std::numeric_limits<int>::min() &&
                                       v->get<int64_t>() <= std::numeric_limits<int>::max()))
            return int(v->get<int64_t>());
    } else if (v->is_number_float()) {
        double d = v->get<double>();
        // 3.0 is taken as 3, while 2.5 is refused. The bound comes before the cast because
        // converting an out-of-range double to int is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= std::numeric_limits<int>::max())
            return int(d);
    } else if (v->is_string() && ParseInt(v->get<std::string>(), &out)) {
        return out;
    }
    WrongKind(key, "an integer");
    return defaultValue;
}

bool RemoteConfig::GetBool(const std::string& key, bool defaultValue) const {
    const json* v = Find(key);
    if (!v) return defaultValue;
    bool out = false;
    if (v->is_boolean()) return v->get<bool>();
    // An override of "1" is stored as text and reads as true; a JSON number 1 is neither a boolean
    // nor text, so it yields the default.
    if (v->is_string() && ParseBool(v->get<std::string>(), &out)) return out;
    WrongKind(key, "true or false");
    return defaultValue;
}

float RemoteConfig::GetFloat(const std::string& key, float defaultValue) const {
    const json* v = Find(key);
    if (!v) return defaultValue;
    float out = 0;
    if (v->is_number()) {
        double d = v->get<double>();
        if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max())) return float(d);
    } else if (v->is_string() && ParseFloat(v->get<std::string>(), &out)) {
        return out;
    }
    WrongKind(key, "a number");
    return defaultValue;
}

void RemoteConfig::SetText(const std::string& key, const std::string& value) {
    (*values_)[key] = value;
    // The new value may be of the wrong kind in its turn, and that deserves its own line.
    warned_.clear();
}

bool RemoteConfig::SplitOverride(const std::string& pair, std::string* key, std::string* value) {
    // The first '=' splits, so "a=b=c" gives key "a" and value "b=c", and "a=" gives an empty
    // value. On false the outputs are left untouched.
    size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    *key = pair.substr(0, eq);
    *value = pair.substr(eq + 1);
    return true;
}

void RemoteConfig::LoadText(const std::string& text, const std::string& source) {
    Clear();
    // With false as the last argument, malformed text gives a discarded value instead of an
    // exception.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        engine::LogWarn(source + " is not a JSON object; remote values are ignored, defaults apply");
        return;
    }
    *values_ = std::move(parsed);
}

void RemoteConfig::Load(const std::string& file, bool fileRequired,
                        const std::vector<std::string>& overrides) {
    Clear();
    if (!file.empty()) {
        // One open of the path, non-blocking and checked on the opened descriptor, so that a FIFO or
        // device put there (even between a check and the read) is refused instead of blocking the start.
        std::string why;
        std::optional<std::vector<uint8_t>> bytes = engine::ReadFile(file, kMaxFileBytes, &why);
        if (!bytes && why.empty()) {
            if (fileRequired) engine::LogWarn("remote values file " + file + " is missing; defaults apply");
        } else if (!bytes) {
            // There but not a readable file (a folder, a FIFO, no permission, too large): worth a line
            // even by default.
            engine::LogWarn("remote values file " + file + " cannot be read (" + why + "); defaults apply");
        } else {
            LoadText(std::string(bytes->begin(), bytes->end()), "remote values file " + file);
        }
    }
    // Must follow LoadText, which clears the store. A pair that does not split is skipped without
    // a log line.
    for (const std::string& pair : overrides) {
        std::string key, value;
        if (SplitOverride(pair, &key, &value)) SetText(key, value);
    }
}
