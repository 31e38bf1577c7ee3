/*
 * Boots the main scene for a test and then moves it on only when asked, in steps of a sixtieth of
 * a second. SetUp empties the data folder and sets the remote configuration, services and clock
 * before Boot builds the world, since the scene starts up over them. TearDown drops the world
 * first and only then the services, clock and folder. GameManager::Instance is the link between
 * scene and test: Boot reads it into gm once two frames have run.
 */
#include "screens/ScreenFixture.h"

#include <unistd.h>

#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "engine/input/Input.h"
#include "engine/platform/Storage.h"
#include "engine/ui/Selectable.h"
#include "screens/ScreenKit.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;

ScreenFixture::ScreenFixture(const std::string& tag)
    : dir(fs::temp_directory_path() / ("rs-" + tag + "-" + std::to_string(::getpid()))) {}

void ScreenFixture::SetUp() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::SetDataDirOverride(dir.string());
    RemoteConfig::GetInstance().Clear();
    InstallServices();
    GameClock::StartAt(*GameClock::ParseLocal("2026-02-03T09:00"));
    Boot();
}

void ScreenFixture::InstallServices() {
    Services::Install(nullptr, nullptr, nullptr);
}

void ScreenFixture::Boot() {
    // The old world goes before the new one is made, and Instance is cleared so that the check at
    // the end passes only for a manager this boot created.
    world.reset();
    GameManager::Instance = nullptr;
    world = std::make_unique<engine::World>();
    OXAdvertisementManager::Instance().SetWorld(world.get());
    if (adMode) OXAdvertisementManager::Instance().SetMode(*adMode);
    RegisterGameScenes(*world);
    BuildMainScene(*world);
    Frames(2);
    gm = GameManager::Instance;
    ASSERT_NE(gm, nullptr);
}

void ScreenFixture::TearDown() {
    world.reset();
    GameManager::Instance = nullptr;
    gm = nullptr;
    Services::Clear();
    OXAdvertisementManager::Instance().Reset();
    GameClock::UseSystem();
    fs::remove_all(dir);
}

void ScreenFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(1.f / 60.f);
}

void ScreenFixture::Seconds(double s) {
    // Rounds to the nearest whole frame: 0.3 s gives 18 frames, and 0.12 s gives 7 (7.2 + 0.5, cut
    // down).
    Frames(int(s * 60 + 0.5));
}

bool ScreenFixture::Shown(const engine::Ref<engine::Object>& o) {
    return screens::IsShown(o);
}

void ScreenFixture::Click(const engine::Ref<engine::Object>& o) {
    ASSERT_TRUE(Shown(o)) << "the button is not shown";
    o.Get()->GetComponent<engine::Button>()->Click();
}

void ScreenFixture::Press(int32_t key) {
    world->GetInput().FeedKey(key, true);
    Frames(1);
    world->GetInput().FeedKey(key, false);
    Frames(1);
}

void ScreenFixture::Tap(const engine::RectF& r, int framesAfter) {
    ASSERT_GT(r.width, 0.f) << "the control is not on screen";
    world->GetInput().FeedPointer(true, r.Center());
    Frames(2);
    world->GetInput().FeedPointer(false, r.Center());
    Frames(framesAfter);
}

void ScreenFixture::Tap(const engine::Ref<engine::Object>& control, int framesAfter) {
    Tap(screens::PointerRect(control), framesAfter);
}
