/*
 * Turns the reminder texts into timed desktop notifications, or into log lines when that route is
 * unavailable. Schedule takes the time once, builds the reminders and their helper commands from
 * it, and starts the commands in stop-then-start pairs. A reminder whose commands cannot be
 * started falls back to the log on its own.
 */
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
        // Empty PATH entries are skipped rather than read as the current directory.
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// Starts a program without a shell. With `waitMs` > 0 it waits up to that long for the program to
// end (a timer's stop must be done before its name is used again); otherwise it returns at once.
bool Spawn(std::vector<std::string> args, int waitMs = 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // Polls every 10 ms, so 300 allows about 30 sleeps; with 0 it checks once without sleeping.
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0 && waited < waitMs; waited += 10)
        ::usleep(10 * 1000);
    // A program still running is reaped with the process.
    return true;
}
}  // namespace

std::vector<std::vector<std::string>> LocalNotification::DesktopCommands(
    const std::vector<Reminder>& reminders, int64_t now) {
    std::vector<std::vector<std::string>> out;
    // Reminder i fills slots 2i and 2i + 1, the layout Schedule indexes. Passing the same `now`
    // used to build the reminders makes the first delay exactly 86400 seconds.
    for (size_t i = 0; i < reminders.size(); ++i) {
        const std::string unit = "roadscoop-reminder-" + std::to_string(i + 1);
        out.push_back({"systemctl", "--user", "--quiet", "stop", unit + ".timer"});
        out.push_back({"systemd-run", "--user", "--quiet", "--collect", "--unit=" + unit,
                       "--on-active=" + std::to_string(reminders[i].at - now), "notify-send", "Roadscoop",
                       reminders[i].text});
    }
    return out;
}

std::vector<LocalNotification::Reminder> LocalNotification::Reminders(int64_t now) const {
    std::vector<Reminder> out;
    for (size_t i = 0; i < notificationMsg.size(); ++i) out.push_back({now + Delays[i], notificationMsg[i]});
    return out;
}

void LocalNotification::Schedule() const {
    const int64_t now = GameClock::Now();
    // A display variable is required as well, since notify-send needs a desktop session to show
    // anything.
    const bool viaDesktop = desktop && OnPath("systemd-run") && OnPath("systemctl") &&
                            OnPath("notify-send") &&
                            (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
    const std::vector<Reminder> reminders = Reminders(now);
    const auto commands = DesktopCommands(reminders, now);
    for (size_t i = 0; i < reminders.size(); ++i) {
        const Reminder& r = reminders[i];
        if (viaDesktop && Spawn(commands[2 * i], 300) && Spawn(commands[2 * i + 1])) continue;
        engine::LogInfo("reminder due in " + std::to_string((r.at - now) / 3600) + " h: " + r.text);
    }
}
