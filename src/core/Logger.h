#pragma once
// The developer log: lines are written only in developer mode (Global::debug).
#include <string>

struct Logger {
    // "[KVB-<key>] <text>"
    static void Log(const std::string& key, const std::string& text);
    // "[KVB] <text>"
    static void Log(const std::string& text);
    // An error line "[KVB] <text>" (the key is not written).
    static void Error(const std::string& key, const std::string& text);
};
