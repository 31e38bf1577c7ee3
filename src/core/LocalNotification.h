#pragma once
// The reminder texts, and their scheduling when the game is left: through the desktop's
// notification service where one can be reached (systemd-run + notify-send), else in the log.
// Each reminder has a timer unit of its own name, replaced at every scheduling, so leaving the game
// many times leaves three reminders pending, not three per visit. Scheduling waits at most a moment
// for the helper programs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

class LocalNotification : public engine::ComponentOf<LocalNotification> {
  public:
    std::array<std::string, 3> notificationMsg{"New balls are ready, pick up NOW!",
                                               "Hey! take a break and pick up the balls NOW!",
                                               "Lots of balls are waiting for you, pick up NOW!"};
    // Seconds after leaving the game at which each reminder is due.
    static constexpr std::array<int64_t, 3> Delays{24 * 3600, 3 * 24 * 3600, 7 * 24 * 3600};
    // Whether reminders may reach the desktop (windowed runs); otherwise they are only logged.
    static inline bool desktop = false;

    const char* TypeName() const override { return "LocalNotification"; }
    // Has no effect.
    void NotificationRequest() {}

    struct Reminder {
        int64_t at;  // Unix seconds
        std::string text;
    };
    // The three reminders for a game left at `now`.
    std::vector<Reminder> Reminders(int64_t now) const;
    // The helper commands that replace the desktop timers with these reminders: for each, the
    // command that stops the earlier timer of its name, then the one that starts the new timer.
    static std::vector<std::vector<std::string>> DesktopCommands(const std::vector<Reminder>& reminders,
                                                                 int64_t now);
    // Schedules (or logs) the reminders for a game left now.
    void Schedule() const;
};
