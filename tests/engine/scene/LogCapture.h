#pragma once
// Collects the warnings and errors logged while it is alive (tests of what a fault reports).
#include <string>
#include <vector>

#include "engine/core/Log.h"

struct LogCapture {
    std::vector<std::string> lines;
    engine::LogSink old;
    LogCapture() {
        old = engine::SetLogSink([this](engine::LogLevel l, const std::string& m) {
            if (l != engine::LogLevel::Info) lines.push_back(m);
        });
    }
    ~LogCapture() { engine::SetLogSink(old); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};
