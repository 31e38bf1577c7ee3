// A rewarded bonus level whose pieces are all missing: the level restarts once, then plays on with
// an empty road, one log line per missing piece, and nothing crashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

namespace fs = std::filesystem;

TEST(MissingBonus, ARewardedLevelWithoutItsPiecesRestartsOnceAndGoesOn) {
    const fs::path dir = fs::temp_directory_path() / ("rs-bonus-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The whole asset tree is copied so that Reward can be deleted without touching the real
    // files.
    fs::copy(ROADSCOOP_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
    fs::remove_all(dir / "assets" / "Reward");
    engine::Resources::ClearCache();
    engine::Resources::SetRoot((dir / "assets").string());
    // Saved data goes to a fresh folder, so progress left by other runs cannot influence the
    // level.
    engine::SetDataDirOverride((dir / "data").string());
    RemoteConfig::GetInstance().Clear();
    Services::Install(nullptr, nullptr, nullptr);
    std::vector<std::string> lines;
    auto previous = engine::SetLogSink([&](engine::LogLevel, const std::string& m) { lines.push_back(m); });
    {
        // The inner block ends the world while the log sink, the resource root and the folders it
        // may use are still in place.
        engine::World world;
        OXAdvertisementManager::Instance().SetWorld(&world);
        RegisterGameScenes(world);
        BuildMainScene(world);
        // Two frames let the scene come up, after which the manager instance has to exist.
        for (int i = 0; i < 2; ++i) world.Frame(1.f / 60.f);
        GameManager* gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
        // Drops the messages from booting, so the count below covers the rewarded level alone.
        lines.clear();
        gm->StartRewardedLevel();
        for (int i = 0; i < 2; ++i) world.Frame(1.f / 60.f);
        ASSERT_TRUE(gm->currentLevel.Get());
        EXPECT_EQ(gm->currentLevel->type, Level::Type::Bonus);
        EXPECT_TRUE(gm->currentLevel->trnBalls[0]->Children().empty());
        int missing = 0;
        for (const auto& l : lines) missing += l.find("'Reward/") != std::string::npos;
        EXPECT_EQ(missing, 2);  // the first build and its one restart
        // The static pointer would otherwise outlast the world of this test and be seen by the
        // next one.
        GameManager::Instance = nullptr;
    }
    engine::SetLogSink(previous);
    engine::Resources::SetRoot(ROADSCOOP_ASSETS_DIR);
    engine::Resources::ClearCache();
    // These singletons live as long as the process, so what this test installed or pointed at its
    // own world is undone by hand.
    Services::Clear();
    OXAdvertisementManager::Instance().Reset();
    fs::remove_all(dir);
}
