/*
 * Keeps the game's time as the system clock plus one shared offset, which can be set to start at a
 * chosen moment or cleared. Parsing and day-of-month use the machine's local time zone and ignore
 * the offset.
 */
#include "core/GameClock.h"

#include <cstdio>
#include <ctime>

namespace {
int64_t offset = 0;  // added to the system clock

int64_t SystemNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

bool LeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
}  // namespace

int64_t GameClock::Now() {
    return SystemNow() + offset;
}

void GameClock::StartAt(int64_t unixSeconds) {
    // Only the difference is stored, so time keeps running: started at 1000, the clock reads 1003
    // three seconds later.
    offset = unixSeconds - SystemNow();
}

void GameClock::UseSystem() {
    offset = 0;
}

std::optional<int64_t> GameClock::ParseLocal(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    char tail = 0;
    // A sixth conversion means a character was left over, as in "2024-1-05T10:300", which also has
    // 16 characters.
    if (text.size() != 16 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5)
        return std::nullopt;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || h > 23 || mi > 59 || h < 0 || mi < 0)
        return std::nullopt;
    int maxDay = days[mo - 1] + (mo == 2 && LeapYear(y) ? 1 : 0);
    // Checked here because mktime would quietly turn 31 April into 1 May.
    if (d < 1 || d > maxDay) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // Negative lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(t);
}

int GameClock::DayOfMonth(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mday;
}
