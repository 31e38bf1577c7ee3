/*
 * Keeps one process-wide set of three shared clients and hands out references to them. The set
 * starts with clients whose methods do nothing, and Install puts such a client in place of a null
 * argument, so callers need no null check. Report does not touch the set: it runs the call it is
 * given and turns an exception into a log line and a false result.
 */
#include "services/Services.h"

#include "engine/core/Log.h"

namespace {

class NullAnalytics final : public AnalyticsClient {
  public:
    void LevelStarted(int, const Params&) override {}
    void LevelCompleted(int, const Params&) override {}
    void LevelFailed(int, const Params&) override {}
    void Event(const std::string&, int, const std::optional<Params>&) override {}
    void Transaction(const std::string&, int, int64_t, int64_t, const std::string&) override {}
};
class NullAttribution final : public AttributionClient {
  public:
    void Start(const std::string&, const std::string&, const std::string&) override {}
    void Track(const std::string&) override {}
};
class NullSocial final : public SocialClient {
  public:
    void Init() override {}
    void LogAppEvent(const std::string&, const std::optional<EventParams>&) override {}
};

struct Installed {
    std::shared_ptr<AnalyticsClient> analytics = std::make_shared<NullAnalytics>();
    std::shared_ptr<AttributionClient> attribution = std::make_shared<NullAttribution>();
    std::shared_ptr<SocialClient> social = std::make_shared<NullSocial>();
};

// A function-local static is built on first use, so the do-nothing clients are there however early
// a caller asks.
Installed& Current() {
    static Installed installed;
    return installed;
}

}  // namespace

AnalyticsClient& Services::Analytics() {
    return *Current().analytics;
}
AttributionClient& Services::Attribution() {
    return *Current().attribution;
}
SocialClient& Services::Social() {
    return *Current().social;
}

void Services::Install(std::shared_ptr<AnalyticsClient> analytics,
                       std::shared_ptr<AttributionClient> attribution, std::shared_ptr<SocialClient> social) {
    Installed& c = Current();
    // Null arguments replace too: Install(a, nullptr, nullptr) also drops the earlier attribution
    // and social clients. The set gives up its share of the old client here, so a reference taken
    // earlier may dangle.
    c.analytics = analytics ? std::move(analytics) : std::make_shared<NullAnalytics>();
    c.attribution = attribution ? std::move(attribution) : std::make_shared<NullAttribution>();
    c.social = social ? std::move(social) : std::make_shared<NullSocial>();
}

void Services::Clear() {
    Install(nullptr, nullptr, nullptr);
}

bool Services::Report(const char* what, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        engine::LogError(std::string(what) + ": " + e.what());
    } catch (...) {
        engine::LogError(std::string(what) + ": unknown exception");
    }
    return false;
}
