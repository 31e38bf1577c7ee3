#pragma once
// Where the game finds its outside clients. The program installs the real ones at start; until then
// (and in tests that install nothing) reports go nowhere.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "services/Clients.h"

class Services {
  public:
    static AnalyticsClient& Analytics();
    static AttributionClient& Attribution();
    static SocialClient& Social();

    // Replaces a client; null installs the one that drops every report.
    static void Install(std::shared_ptr<AnalyticsClient> analytics,
                        std::shared_ptr<AttributionClient> attribution, std::shared_ptr<SocialClient> social);
    // Back to the clients that drop every report.
    static void Clear();

    // Runs one report; an exception from the client is caught and logged as an error naming `what`,
    // and the game goes on. Returns whether the call completed.
    static bool Report(const char* what, const std::function<void()>& call);
};
