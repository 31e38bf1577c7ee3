/*
 * Sends each message to the installed sink, or to stderr when there is none.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

namespace {
// Created on first use, so code running during static initialisation can already log.
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
bool gVerbose = true;
}  // namespace

void Log(LogLevel level, const std::string& message) {
    // Checked before the sink, so a sink misses dropped Info lines too.
    if (level == LogLevel::Info && !gVerbose) return;
    if (Sink()) {
        Sink()(level, message);
        return;
    }
    const char* prefix = level == LogLevel::Info ? "" : level == LogLevel::Warn ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
}

LogSink SetLogSink(LogSink sink) {
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

void SetLogVerbose(bool verbose) {
    gVerbose = verbose;
}

}  // namespace engine
