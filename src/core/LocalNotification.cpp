#include "core/LocalNotification.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "core/GameClock.h"
#include "engine/core/Log.h"

extern char** environ;

namespace {
// Whether `program` is an executable file on PATH.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// Starts a program without a shell and without waiting for it to finish its work; the helper
// returns at once after handing the timer to the user's service manager.
bool Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // Reap it if it is already done; otherwise it is reaped with the process.
    ::waitpid(pid, &status, WNOHANG);
    return true;
}
}  // namespace

std::vector<LocalNotification::Reminder> LocalNotification::Reminders(int64_t now) const {
    std::vector<Reminder> out;
    for (size_t i = 0; i < notificationMsg.size(); ++i) out.push_back({now + Delays[i], notificationMsg[i]});
    return out;
}

void LocalNotification::Schedule() const {
    const int64_t now = GameClock::Now();
    const bool viaDesktop = desktop && OnPath("systemd-run") && OnPath("notify-send") &&
                            (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
    for (const Reminder& r : Reminders(now)) {
        if (viaDesktop &&
            Spawn({"systemd-run", "--user", "--quiet", "--collect",
                   "--on-active=" + std::to_string(r.at - now), "notify-send", "Roadscoop", r.text}))
            continue;
        engine::LogInfo("reminder due in " + std::to_string((r.at - now) / 3600) + " h: " + r.text);
    }
}
