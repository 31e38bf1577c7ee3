#pragma once
// The local form of the outside clients: every report is appended to an events file as one JSON
// object a line:
//   {"client":"analytics","call":"LevelStarted","level":3,"params":{"level_type":"normal"},"time":...}
// Each line is written with one append and flushed to the file at once, so a killed process leaves
// whole lines. A file that cannot be opened or written gets one log line; reports are then dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "services/Clients.h"

class EventLog {
  public:
    // Appends to `path` (created if missing). The clock gives Unix seconds (default: the system clock).
    explicit EventLog(std::string path, std::function<double()> clock = {});
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Writes one line: `entry` gains "client", "call" and "time".
    void Write(const char* client, const char* call, nlohmann::json entry);
    const std::string& Path() const { return path_; }
    // Whether the file is open for writing.
    bool Ok() const { return fd_ >= 0; }
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

  private:
    std::string path_;
    std::function<double()> clock_;
    int fd_ = -1;
    bool failed_ = false;  // a write failed (logged once)
};

// The three clients writing into one events log.
std::shared_ptr<AnalyticsClient> MakeLogAnalytics(std::shared_ptr<EventLog> log);
std::shared_ptr<AttributionClient> MakeLogAttribution(std::shared_ptr<EventLog> log);
std::shared_ptr<SocialClient> MakeLogSocial(std::shared_ptr<EventLog> log);
