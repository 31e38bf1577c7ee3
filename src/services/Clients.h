#pragma once
// The three outside clients the game reports to. The game relies on no result of a report; every
// call site wraps its calls in Services::Report, which logs an exception and lets the game go on.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "services/Params.h"

// The analytics client (the publisher's analytics and remote-config library).
class AnalyticsClient {
  public:
    virtual ~AnalyticsClient() = default;
    virtual void LevelStarted(int level, const Params& parameters) = 0;
    virtual void LevelCompleted(int level, const Params& parameters) = 0;
    virtual void LevelFailed(int level, const Params& parameters) = 0;
    // `parameters` may be none.
    virtual void Event(const std::string& name, int level, const std::optional<Params>& parameters) = 0;
    // A currency change: the game uses type "gem" (diamonds); amounts are 64-bit.
    virtual void Transaction(const std::string& type, int level, int64_t amount, int64_t finalAmount,
                             const std::string& source) = 0;
};

// The install-attribution client.
class AttributionClient {
  public:
    virtual ~AttributionClient() = default;
    // Once at game start.
    virtual void Start(const std::string& appToken, const std::string& environment,
                       const std::string& logLevel) = 0;
    // One event, named by its token.
    virtual void Track(const std::string& eventToken) = 0;
};

// The social network client's event logger.
class SocialClient {
  public:
    using EventParams = std::map<std::string, std::string>;
    // The client's own standard names.
    static constexpr const char* LevelAchieved = "level_achieved";
    static constexpr const char* AchievementUnlocked = "achievement_unlocked";
    static constexpr const char* LevelParameter = "level";

    virtual ~SocialClient() = default;
    // Once at game start, with no callbacks.
    virtual void Init() = 0;
    // An app event with no value; `parameters` may be none.
    virtual void LogAppEvent(const std::string& name, const std::optional<EventParams>& parameters) = 0;
};
