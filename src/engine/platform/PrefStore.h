#pragma once
// The platform's key-value preference store: integer settings kept in one small file.
#include <map>
#include <string>

namespace engine {

class PrefStore {
  public:
    // Opens the store kept in `path` (a JSON object of integers). A missing or broken file gives an
    // empty store; a broken one is reported in one log line.
    explicit PrefStore(std::string path);

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    // Changes the value in memory; Save() makes it durable.
    void SetInt(const std::string& key, int value);
    bool DeleteKey(const std::string& key);
    // Writes every entry to the file atomically; logs and returns false on failure.
    bool Save();

    const std::string& Path() const { return path; }

  private:
    std::string path;
    std::map<std::string, int> values;
};

// The app's store, "prefs.json" in DataDir(), opened on first use.
PrefStore& Prefs();

}  // namespace engine
