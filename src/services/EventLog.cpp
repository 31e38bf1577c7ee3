/*
 * Turns each analytics, attribution and social call into a JSON line appended to one file. Three
 * small client classes build an entry from their arguments and hand it to Write, which adds the
 * client, call and time and tries to cut a partly written line off again. The clients hold the log
 * through shared pointers, so the descriptor stays open until the last owner lets go. With no
 * usable file Write returns at once, and the callers are not told.
 */
#include "services/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"

using nlohmann::json;

namespace {

double SystemSeconds() {
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

json ToJson(const Params& p) {
    json out = json::object();
    // The type each variant holds decides the JSON type. The key is captured as a copy because a
    // C++17 lambda cannot capture a structured binding directly.
    for (const auto& [k, v] : p.Entries()) std::visit([&, key = k](const auto& x) { out[key] = x; }, v);
    return out;
}

}  // namespace

EventLog::EventLog(std::string path, std::function<double()> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {
    // Non-blocking, and only a regular file is kept: a FIFO or device there would block every report.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    // Taken at once, because later calls may overwrite errno.
    std::string why = fd_ < 0 ? std::strerror(errno) : std::string();
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        why = "not a regular file";
        ::close(fd_);
        // -1 is the closed state that Ok, Write and the destructor test.
        fd_ = -1;
    }
    if (fd_ < 0)
        engine::LogWarn("events file " + path_ + " cannot be opened (" + why + "); reports are not recorded");
}

EventLog::~EventLog() {
    if (fd_ >= 0) ::close(fd_);
}

void EventLog::Write(const char* client, const char* call, json entry) {
    if (fd_ < 0) return;
    json line = json::object();
    line["client"] = client;
    line["call"] = call;
    // Copied after client and call but before time: an entry key of the same name would replace
    // the first two, while time is set last and wins.
    for (auto& [k, v] : entry.items()) line[k] = v;
    double t = clock_ ? clock_() : SystemSeconds();
    // Rounded to milliseconds: 12.34567 becomes 12346 / 1000, or 12.346. A clock giving NaN or
    // infinity yields 0, since JSON has no such numbers.
    line["time"] = std::isfinite(t) ? std::round(t * 1000.0) / 1000.0 : 0.0;
    // Invalid UTF-8 in a name or value is replaced rather than losing the line.
    std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    // One write of the whole line on an append-only descriptor: a line is either whole or absent.
    // Should the disk fill up part-way, the part written is cut off again.
    const off_t start = ::lseek(fd_, 0, SEEK_END);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // A zero return counts as failure too, or the loop could spin without progress.
        if (n <= 0) {
            // Saved because ftruncate may change errno before the warning is built.
            const int err = errno;
            if (done > 0 && start >= 0) [[maybe_unused]]
                int cut = ::ftruncate(fd_, start);
            errno = err;
            // Only the first failure is logged, but later calls still try to write.
            if (!failed_)
                engine::LogWarn("events file " + path_ + ": write failed (" + std::strerror(errno) +
                                "); later reports may be lost");
            failed_ = true;
            return;
        }
        done += size_t(n);
    }
}

namespace {

class LogAnalytics final : public AnalyticsClient {
  public:
    explicit LogAnalytics(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void LevelStarted(int level, const Params& p) override { Level("LevelStarted", level, p); }
    void LevelCompleted(int level, const Params& p) override { Level("LevelCompleted", level, p); }
    void LevelFailed(int level, const Params& p) override { Level("LevelFailed", level, p); }
    void Event(const std::string& name, int level, const std::optional<Params>& p) override {
        json e = {{"name", name}, {"level", level}};
        // Without parameters the key is left out, not written as null.
        if (p) e["params"] = ToJson(*p);
        log_->Write("analytics", "Event", std::move(e));
    }
    void Transaction(const std::string& type, int level, int64_t amount, int64_t finalAmount,
                     const std::string& source) override {
        log_->Write("analytics", "Transaction",
                    {{"type", type},
                     {"level", level},
                     {"amount", amount},
                     {"finalAmount", finalAmount},
                     {"source", source}});
    }

  private:
    // The three level calls share this form; unlike in Event, params is present even when empty.
    void Level(const char* call, int level, const Params& p) {
        log_->Write("analytics", call, {{"level", level}, {"params", ToJson(p)}});
    }
    std::shared_ptr<EventLog> log_;
};

class LogAttribution final : public AttributionClient {
  public:
    explicit LogAttribution(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void Start(const std::string& appToken, const std::string& environment,
               const std::string& logLevel) override {
        log_->Write(
            "attribution", "Start",
            {{"params", {{"appToken", appToken}, {"environment", environment}, {"logLevel", logLevel}}}});
    }
    void Track(const std::string& token) override { log_->Write("attribution", "Track", {{"name", token}}); }

  private:
    std::shared_ptr<EventLog> log_;
};

class LogSocial final : public SocialClient {
  public:
    explicit LogSocial(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void Init() override { log_->Write("social", "Init", json::object()); }
    void LogAppEvent(const std::string& name, const std::optional<EventParams>& p) override {
        json e = {{"name", name}};
        if (p) e["params"] = *p;
        log_->Write("social", "LogAppEvent", std::move(e));
    }

  private:
    std::shared_ptr<EventLog> log_;
};

}  // namespace

// Passing the same log to all three makers puts their reports into one file through a single
// descriptor.
std::shared_ptr<AnalyticsClient> MakeLogAnalytics(std::shared_ptr<EventLog> log) {
    return std::make_shared<LogAnalytics>(std::move(log));
}
std::shared_ptr<AttributionClient> MakeLogAttribution(std::shared_ptr<EventLog> log) {
    return std::make_shared<LogAttribution>(std::move(log));
}
std::shared_ptr<SocialClient> MakeLogSocial(std::shared_ptr<EventLog> log) {
    return std::make_shared<LogSocial>(std::move(log));
}
