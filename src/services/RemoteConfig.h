#pragma once
// Remote values: tunable settings the game reads once at start, each with a compiled default.
// Loaded from a JSON object (the data directory's "remote.json", or another file), then overridden
// by KEY=VALUE pairs (later wins). Getters never fail: a missing key yields the default, and a value
// of the wrong kind yields the default with one log line per key.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

class RemoteConfig {
  public:
    static RemoteConfig& GetInstance();

    std::string Get(const std::string& key, const std::string& defaultValue) const;
    int GetInt(const std::string& key, int defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    bool Has(const std::string& key) const;

    // Replaces all values: the file's object (a missing file is no values; logged when `fileRequired`,
    // and a malformed one is logged once and ignored), then each "KEY=VALUE" override in order.
    void Load(const std::string& file, bool fileRequired, const std::vector<std::string>& overrides);
    // Replaces all values with the members of a JSON text (a malformed one is logged and ignored).
    void LoadText(const std::string& jsonText, const std::string& source = "remote values");
    // Sets one value from text, as an override does ("true", "12", "0.5" or any other text).
    void SetText(const std::string& key, const std::string& value);
    void Clear();

    // A "KEY=VALUE" pair with a non-empty key; false for anything else.
    static bool SplitOverride(const std::string& pair, std::string* key, std::string* value);

    RemoteConfig();
    ~RemoteConfig();

  private:
    const nlohmann::json* Find(const std::string& key) const;
    void WrongKind(const std::string& key, const char* kind) const;
    std::unique_ptr<nlohmann::json> values_;
    mutable std::set<std::string> warned_;
};
