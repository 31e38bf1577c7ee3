/*
 * Checks the boot scene: how a load fraction is written as text, and how the loading bar climbs
 * frame by frame until the main scene takes over. The second test gives the engine a temporary
 * data directory, steps the world by hand, and clears GameManager::Instance at the end, since that
 * static pointer outlives the world.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "boot/Loader.h"
#include "boot/Scenes.h"
#include "core/GameManager.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"

namespace fs = std::filesystem;

TEST(Loader, ProgressText) {
    EXPECT_EQ(Loader::ProgressText(0), "0%");
    EXPECT_EQ(Loader::ProgressText(0.45f), "45%");
    EXPECT_EQ(Loader::ProgressText(0.9f), "90%");
    // The percentage is not rounded to a whole number, so a third shows its float digits.
    EXPECT_EQ(Loader::ProgressText(1.f / 3.f), "33.333336%");
}

TEST(Loader, TheBarFillsWhileTheMainSceneIsPreparedThenTheMainSceneTakesOver) {
    fs::path dir = fs::temp_directory_path() / ("rs-boot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::SetDataDirOverride(dir.string());
    {
        engine::World world;
        RegisterGameScenes(world);
        BuildBootScene(world);
        // Held as a Ref because the loader is destroyed during the loop below, after which Get()
        // gives null.
        engine::Ref<Loader> loader(world.FindComponent<Loader>());
        ASSERT_NE(loader.Get(), nullptr);
        world.Frame(1.f / 60.f);
        EXPECT_EQ(loader->label->text, "%0");
        float last = 0;
        std::vector<std::string> shown;
        // The frame limit makes a load that never finishes fail the assertion after the loop
        // instead of hanging.
        for (int f = 0; f < 30 && !GameManager::Instance; ++f) {
            world.Frame(1.f / 60.f);
            if (const Loader* l = loader.Get()) {  // gone once the main scene has replaced the boot scene
                float p = l->bar->LocalScale().x;
                EXPECT_GE(p, last);
                EXPECT_LE(p, 0.9f + 1e-6f);
                last = p;
                shown.push_back(l->label->text);
            }
        }
        ASSERT_NE(GameManager::Instance, nullptr) << "the main scene never came";
        EXPECT_GE(shown.size(), 4u);  // one step a frame: templates, atlas, fonts, sounds
        EXPECT_EQ(shown.back(), "90%");
        world.Frame(1.f / 60.f);
        EXPECT_EQ(world.FindComponent<Loader>(), nullptr);  // the boot scene went away
    }
    GameManager::Instance = nullptr;
    fs::remove_all(dir);
}
