#pragma once
// The parameter bag of an analytics report: string keys with a string, an int or a double value,
// kept in the order they were set (a key set again keeps its place and takes the new value).
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class Params {
  public:
    using Value = std::variant<std::string, int64_t, double>;

    // An empty bag: Params::New().Set("level_type", "normal").Set("phase_number", 2).
    static Params New() { return Params(); }

    Params& Set(const std::string& key, const std::string& value) { return Put(key, value); }
    Params& Set(const std::string& key, const char* value) {
        return Put(key, std::string(value ? value : ""));
    }
    Params& Set(const std::string& key, int value) { return Put(key, int64_t(value)); }
    Params& Set(const std::string& key, int64_t value) { return Put(key, value); }
    Params& Set(const std::string& key, double value) { return Put(key, value); }
    Params& Set(const std::string& key, float value) { return Put(key, double(value)); }

    const std::vector<std::pair<std::string, Value>>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    // The value of a key, or null.
    const Value* Find(const std::string& key) const;

  private:
    Params& Put(const std::string& key, Value v);
    std::vector<std::pair<std::string, Value>> entries_;
};
