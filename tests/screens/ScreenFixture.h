// The main scene as the game boots it (a game manager and its UI over the level scene) on a data folder
// of its own, with the clock at a fixed morning and the helpers the screen tests drive it with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ads/OXAdvertisementManager.h"
#include "core/GameManager.h"
#include "engine/scene/World.h"
#include "screens/UI.h"

struct ScreenFixture : ::testing::Test {
    /// `tag` names the data folder (one a process, under the system's temporary folder).
    explicit ScreenFixture(const std::string& tag);

    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    GameManager* gm = nullptr;
    /// How the advertisement stand-in answers videos; unset keeps its default.
    std::optional<OXAdvertisementManager::Mode> adMode;

    void SetUp() override;
    void TearDown() override;
    /// The analytics, attribution and social services the scene reports to (none by default).
    virtual void InstallServices();
    /// A fresh start of the game on the same data folder (a restart).
    void Boot();

    void Frames(int n);
    void Seconds(double s);
    UI& Ui() { return *gm->ui.Get(); }
    /// The screen called `name` while it is up (not being removed), else null.
    template <class T>
    T* Screen(const char* name) {
        engine::Object* o = Ui().FindScreen(name);
        return o && !o->IsDestroyed() ? o->GetComponent<T>() : nullptr;
    }
    static bool Shown(const engine::Ref<engine::Object>& o);
    /// Clicks a shown button (fails the test when it is hidden).
    static void Click(const engine::Ref<engine::Object>& o);
    /// A key down for one frame and up for one.
    void Press(int32_t key);
    /// A finger down for two frames on the middle of `r`, then up for `framesAfter` frames.
    void Tap(const engine::RectF& r, int framesAfter = 2);
    /// The same on the middle of a control as the pointer sees it.
    void Tap(const engine::Ref<engine::Object>& control, int framesAfter = 2);
};
