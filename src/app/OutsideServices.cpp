/*
 * Points the process-wide service clients, remote values and ad manager at one run's options and
 * world, with file paths defaulting to the data folder, and lets go of the clients and the world
 * again afterwards.
 */
#include "app/OutsideServices.h"

#include "ads/OXAdvertisementManager.h"
#include "core/GameClock.h"
#include "engine/platform/Storage.h"
#include "services/EventLog.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace app {

void StartOutsideServices(const AppOptions& opt, engine::World& world, bool windowed) {
    const std::string dir = engine::DataDir();
    // Reports carry the time the game sees (--now moves it), in Unix seconds.
    auto log = std::make_shared<EventLog>(opt.events.empty() ? dir + "/events.jsonl" : opt.events,
                                          [] { return double(GameClock::Now()); });
    Services::Install(MakeLogAnalytics(log), MakeLogAttribution(log), MakeLogSocial(log));

    const bool explicitFile = !opt.remoteFile.empty();
    RemoteConfig::GetInstance().Load(explicitFile ? opt.remoteFile : dir + "/remote.json", explicitFile,
                                     opt.remote);

    OXAdvertisementManager& ads = OXAdvertisementManager::Instance();
    OXAdvertisementManager::Mode mode =
        windowed ? OXAdvertisementManager::Mode::Interactive : OXAdvertisementManager::Mode::Finished;
    // An --ads value is parsed over the default chosen from `windowed`, so it must come after it
    // and before SetMode.
    if (!opt.ads.empty()) OXAdvertisementManager::ParseMode(opt.ads, &mode);
    ads.SetMode(mode);
    ads.SetWorld(&world);
}

void StopOutsideServices() {
    Services::Clear();
    // The ad manager outlives the run's World, so its pointer is cleared before that World is
    // destroyed.
    OXAdvertisementManager::Instance().SetWorld(nullptr);
}

}  // namespace app
