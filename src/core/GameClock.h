#pragma once
// The wall clock the game sees. Normally the system's; `--now` starts it at another local time, from
// where it runs on at the real pace.
#include <cstdint>
#include <optional>
#include <string>

struct GameClock {
    // Current time as Unix seconds.
    static int64_t Now();
    // From now on the clock reads `unixSeconds` and runs on from there.
    static void StartAt(int64_t unixSeconds);
    // Back to the system clock.
    static void UseSystem();
    // "YYYY-MM-DDTHH:MM" in local time as Unix seconds; nothing when it is not a real date and time.
    static std::optional<int64_t> ParseLocal(const std::string& text);
    // Day of the month (1-31) of `unixSeconds` in local time.
    static int DayOfMonth(int64_t unixSeconds);
};
