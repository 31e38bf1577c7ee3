/*
 * Checks the sound registry, the playing state of audio sources, the master volume and the haptics
 * record, all without an audio device. A program registers a function that makes a clip; looking
 * the name up runs it once and keeps the result, and a source then times that clip by world
 * frames. The registry, volume, haptics record and package id are static and outlive a test, so
 * tests use names of their own or put values back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/World.h"

using namespace engine;

// Sounds are the program's: registered by name, made once on first use, replaced by a new registration.
TEST(Audio, ClipsAreRegisteredByTheProgramAndMadeOnFirstUse) {
    int made = 0;
    auto tone = [&made](double f) {
        // The maker receives the sample rate only when the clip is first wanted. It counts its
        // runs through a reference to a local, so that first use must come while this test runs.
        return [&made, f](int rate) {
            ++made;
            SynthBuffer b(rate, 0.2);
            b.Bell(0, f, 1, 0.05);
            return b.Finish("tone");
        };
    };
    Audio::AddClip("test-tone", tone(440));
    EXPECT_EQ(made, 0);
    AudioClipPtr first = Audio::Clip("test-tone");
    ASSERT_TRUE(first);
    EXPECT_EQ(Audio::Clip("test-tone"), first);
    EXPECT_EQ(made, 1);
    EXPECT_GT(first->Length(), 0.19f);
    float peak = 0;
    for (float v : first->samples) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.8f, 1e-3f);                     // finished to a fixed peak
    EXPECT_LT(std::abs(first->samples.back()), 0.01f);  // and ends without a click
    auto names = Audio::ClipNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "test-tone"), names.end());

    // Registering again drops the clip made before, but nothing is made until the next look-up.
    // The old clip stays readable through first, which the comparison needs.
    Audio::AddClip("test-tone", tone(880));
    AudioClipPtr second = Audio::Clip("test-tone");
    ASSERT_TRUE(second);
    EXPECT_NE(second->samples, first->samples);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(Audio::Clip("no such sound"), nullptr);
}

TEST(Audio, SourcesKeepATimedPlayingStateWithoutADevice) {
    // With a device open, this would not show that world time alone ends a sound.
    ASSERT_FALSE(Audio::DeviceOpen());
    World w;
    Object* o = w.CreateObject("Sweeper");
    Audio::AddClip("test-chime", [](int rate) {
        SynthBuffer b(rate, 0.5);
        b.Bell(0, 660, 1, 0.1);
        return b.Finish("test-chime");
    });
    auto* src = o->AddComponent<AudioSource>();
    src->SetClip("test-chime");
    float length = src->clip->Length();
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    // For a length of 0.5 s this is 31 frames. After 29 of them 0.483 s have passed and the sound
    // still plays; two more make 0.517 s, past its end.
    int frames = int(std::ceil(length * 60)) + 1;
    for (int i = 0; i < frames - 2; ++i) w.Frame(1 / 60.f);
    EXPECT_TRUE(src->IsPlaying());
    w.Frame(1 / 60.f);
    w.Frame(1 / 60.f);
    EXPECT_FALSE(src->IsPlaying());

    src->loop = true;
    src->Play();
    // More than two full lengths, so a source that ignored loop would have stopped.
    for (int i = 0; i < frames * 2; ++i) w.Frame(1 / 60.f);
    EXPECT_TRUE(src->IsPlaying());
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    o->SetActive(false);  // a disabled source stops
    EXPECT_FALSE(src->IsPlaying());

    // Without a clip, Play has no effect, even with loop still set.
    src->clip = nullptr;
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
}

TEST(Audio, MasterVolumeIsClamped) {
    Audio::SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0.25f);
    Audio::SetMasterVolume(3);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1);
    Audio::SetMasterVolume(-1);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0);
    // NaN compares false with both limits, so a plain clamp could let it through; it must end as
    // silence.
    Audio::SetMasterVolume(NAN);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0);
    // Back to full for the tests that follow, as the volume is shared.
    Audio::SetMasterVolume(1);
}

TEST(Haptics, PlaysAreRecordedInOrder) {
    // The record is static, so plays left by other code would spoil the exact comparison below.
    Haptics::ClearRecord();
    Haptics::Play(Haptics::Kind::Selection);
    Haptics::Play(Haptics::Kind::HeavyImpact);
    Haptics::Play(Haptics::Kind::Success);
    EXPECT_EQ(Haptics::Record(),
              (std::vector<Haptics::Kind>{Haptics::Kind::Selection, Haptics::Kind::HeavyImpact,
                                          Haptics::Kind::Success}));
    EXPECT_FALSE(Haptics::LastRumbled());  // no controller subsystem headless
    EXPECT_STREQ(Haptics::Name(Haptics::Kind::MediumImpact), "medium");
    for (int i = 0; i < 1500; ++i) Haptics::Play(Haptics::Kind::LightImpact);
    EXPECT_EQ(Haptics::Record().size(), 1000u);  // bounded
    Haptics::ClearRecord();
    EXPECT_TRUE(Haptics::Record().empty());
}

#include "engine/platform/Device.h"

// The engine holds no game content: the program names its sounds and its package.
TEST(Audio, TheEngineListsNoSoundsOrPackageOfItsOwn) {
    // The tests above register only names starting with "test-", so these look-ups find nothing in
    // whatever order the tests run.
    for (const char* game : {"contact", "pop", "success", "coin", "key", "click", "chest"})
        EXPECT_EQ(Audio::Clip(game), nullptr) << game;
    EXPECT_EQ(Device::PackageId(), "");
    Device::SetPackageId("org.example.test");
    EXPECT_EQ(Device::PackageId(), "org.example.test");
    Device::SetPackageId("");
}
