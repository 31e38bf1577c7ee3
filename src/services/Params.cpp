/*
 * Finds and replaces entries by a linear scan of the vector; a pointer from Find may dangle once
 * Put appends.
 */
#include "services/Params.h"

const Params::Value* Params::Find(const std::string& key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

Params& Params::Put(const std::string& key, Value v) {
    for (auto& [k, old] : entries_)
        if (k == key) {
            old = std::move(v);
            return *this;
        }
    entries_.emplace_back(key, std::move(v));
    return *this;
}
