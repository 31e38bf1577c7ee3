#pragma once
// Engine log: one line per message on stderr, with a level prefix. Tests can capture lines.
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Info, Warn, Error };

void Log(LogLevel level, const std::string& message);
inline void LogInfo(const std::string& m) {
    Log(LogLevel::Info, m);
}
inline void LogWarn(const std::string& m) {
    Log(LogLevel::Warn, m);
}
inline void LogError(const std::string& m) {
    Log(LogLevel::Error, m);
}

// Replaces the output (nullptr restores stderr). Returns the previous sink.
using LogSink = std::function<void(LogLevel, const std::string&)>;
LogSink SetLogSink(LogSink sink);
// Info lines are dropped unless verbose; warnings and errors always pass.
void SetLogVerbose(bool verbose);

}  // namespace engine
