/*
 * Sends tagged lines to the engine log while Global::debug is set; the flag is read at each call,
 * so earlier lines are lost.
 */
#include "core/Logger.h"

#include "core/Global.h"
#include "engine/core/Log.h"

void Logger::Log(const std::string& key, const std::string& text) {
    if (Global::debug) engine::Log(engine::LogLevel::Info, "[KVB-" + key + "] " + text);
}

void Logger::Log(const std::string& text) {
    if (Global::debug) engine::Log(engine::LogLevel::Info, "[KVB] " + text);
}

void Logger::Error(const std::string&, const std::string& text) {
    if (Global::debug) engine::Log(engine::LogLevel::Error, "[KVB] " + text);
}
