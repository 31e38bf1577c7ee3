// Game manager: what renews with time. Challenge days unlock every 18 hours after the first start;
// missions reset and the daily gift is paid once per calendar day, compared by day of the month.
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "persistence/Database.h"

namespace {
// Brings three time-based cycles up to date when Start calls them, all reading the time through
// GetTimestamp. Challenge days are counted in whole periods since installDate, while missions and
// the gift compare a stored day with today's and do nothing when they match. Newly opened
// challenges and fresh missions also raise a flag in the tip map.
constexpr int64_t kChallengePeriod = 18 * 3600;

void SetTip(const nrbf::MapPtr& tip, const char* key) {
    if (tip) tip->Set(std::string(key), nrbf::Value(true));
}
}  // namespace

int64_t GameManager::GetTimestamp() const {
    return GameClock::Now();
}

void GameManager::DailyChallenge() {
    if (!challengeUnlocked) return;
    // Whole periods only: 40 hours after installDate gives 144000 / 64800 = 2, which opens days 0,
    // 1 and 2. In the first 18 hours, or with an installDate in the future, the result is below 1
    // and nothing opens.
    const int64_t d = (GetTimestamp() - installDate) / kChallengePeriod;
    if (d < 1) return;
    const int64_t last = std::min<int64_t>(d, Global::ChallengeDayCount - 1);
    for (int64_t k = 0; k <= last && size_t(k) < challengeUnlocked->size(); ++k) {
        // Tested before the write below, so the tip is raised for a day that was still locked and
        // not again at later starts.
        if (!(*challengeUnlocked)[size_t(k)]) SetTip(tip, "NewChallenge");
        (*challengeUnlocked)[size_t(k)] = true;
    }
}

void GameManager::DailyMission() {
    if (!mission) return;
    const int32_t today = GameClock::DayOfMonth(GetTimestamp());
    const nrbf::Value* date = mission->Find(std::string("Date"));
    // A missing date, or one stored as another type, counts as a new day.
    if (date && date->As<int32_t>() && *date->As<int32_t>() == today) return;
    SetTip(tip, "NewMission");
    // Stored as int32_t, the type the check above reads back.
    mission->Set(std::string("Date"), nrbf::Value(today));
    mission->Set(std::string("Played"), nrbf::Value(int32_t(0)));
    for (int32_t kind = 0; kind < 3; ++kind)
        mission->Set(Database::MissionKey(kind), nrbf::Value(int32_t(0)));
    for (const char* done : {"DoneFruit", "DoneLevel", "DoneObject"})
        mission->Set(std::string(done), nrbf::Value(false));
}

void GameManager::DailyVipGift() {
    const int64_t today = GameClock::DayOfMonth(GetTimestamp());
    // Days run from 1 to 31, so the initial 0 never matches and a new player gets the gift at the
    // first start.
    if (vipGiftDate == today) return;
    vipGiftDate = today;
    vipGiftCount = 0;
    const int before = score;
    VipGiftAnim();
    ReportTransaction(1000, before, "vip_daily");
}
