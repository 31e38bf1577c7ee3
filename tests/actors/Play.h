/*
 * A fixture that owns the world and steps it by hand at a sixtieth of a second a frame. Start must
 * run first in a test, as it builds the world and sets gm, which the other helpers rely on. Input
 * goes through held and finger: a test changes them, then runs frames for the game to see it.
 */
#pragma once
// The headless game in its main scene, driven by a scripted finger, for the actors' scenarios.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "ads/OXAdvertisementManager.h"
#include "boot/Scenes.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/UI.h"
#include "services/RemoteConfig.h"
#include "services/Services.h"

struct Play : ::testing::Test {
    // The process id keeps tests run in parallel processes out of each other's saves.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rs-play-" + std::to_string(::getpid()));
    std::unique_ptr<engine::World> world;
    GameManager* gm = nullptr;
    // The finger: held and where, read once a frame.
    bool held = false;
    engine::Vec2 finger{300, 800};

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::SetDataDirOverride(dir.string());
        RemoteConfig::GetInstance().Clear();
        Services::Install(nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        world.reset();
        GameManager::Instance = nullptr;
        Services::Clear();
        OXAdvertisementManager::Instance().Reset();
        GameClock::UseSystem();
        std::filesystem::remove_all(dir);
    }
    // Starts the main scene; `remote` are KEY=VALUE remote values.
    void Start(const std::vector<std::string>& remote = {}) {
        // Set before the scene is built, so its set-up already sees them; an entry that
        // SplitOverride rejects is skipped.
        for (const std::string& kv : remote) {
            std::string k, v;
            if (RemoteConfig::SplitOverride(kv, &k, &v)) RemoteConfig::GetInstance().SetText(k, v);
        }
        GameClock::StartAt(*GameClock::ParseLocal("2026-02-03T09:00"));
        world = std::make_unique<engine::World>();
        world->GetRandom().Seed(1);
        OXAdvertisementManager::Instance().SetWorld(world.get());
        world->GetInput().SetScript([this](uint64_t, engine::Input::PointerSample& s) {
            s.held = held;
            s.pos = finger;
            return true;
        });
        RegisterGameScenes(*world);
        BuildMainScene(*world);
        Frames(2);
        gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(1.f / 60.f);
    }
    // The half rounds to the nearest frame: 2.5 seconds run 150.
    void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
    // Runs frames until `done` holds or `limit` seconds have passed; true when it held.
    bool Until(const std::function<bool()>& done, double limit) {
        // The condition is tested before each frame and once after the last, so one that already
        // holds costs no frame; a limit of 10 allows 600.
        for (int i = 0, n = int(limit * 60); i < n; ++i) {
            if (done()) return true;
            world->Frame(1.f / 60.f);
        }
        return done();
    }
    // Presses, moves `dx` pixels a frame for `frames` frames and keeps holding.
    void Drag(float dx, int frames) {
        // The press gets a frame of its own before the finger moves, so Drag(12, 3) takes 4 frames
        // and covers 36 pixels. The finger stays there for the next call.
        held = true;
        Frames(1);
        for (int i = 0; i < frames; ++i) {
            finger.x += dx;
            Frames(1);
        }
    }
    void Release() {
        held = false;
        Frames(1);
    }
    Sweeper* S() const { return gm->sweeper.Get(); }
    std::string Up() const {
        std::string s;
        for (engine::Object* c : gm->ui->GetObject().Children())
            if (!c->IsDestroyed()) s += (s.empty() ? "" : " ") + c->name;
        return s;
    }
};
