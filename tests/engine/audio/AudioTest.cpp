#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/World.h"

using namespace engine;

TEST(Audio, EverySoundIsSynthesisedAudibleAndDistinct) {
    std::vector<AudioClipPtr> clips;
    for (const auto& name : Audio::ClipNames()) {
        SCOPED_TRACE(name);
        AudioClipPtr c = Audio::Clip(name);
        ASSERT_TRUE(c);
        EXPECT_EQ(c, Audio::Clip(name));  // made once
        EXPECT_GT(c->Length(), 0.03f);
        EXPECT_LT(c->Length(), 2.f);
        float peak = 0;
        double energy = 0;
        for (float v : c->samples) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
            energy += double(v) * v;
        }
        EXPECT_LE(peak, 1.f);
        EXPECT_GT(peak, 0.5f);
        EXPECT_GT(energy / double(c->samples.size()), 1e-3);
        EXPECT_LT(std::abs(c->samples.back()), 0.01f);  // ends without a click
        for (const auto& other : clips) EXPECT_NE(other->samples, c->samples);
        clips.push_back(c);
    }
    EXPECT_EQ(clips.size(), 7u);
    EXPECT_EQ(Audio::Clip("no such sound"), nullptr);
    EXPECT_EQ(SynthesizeClip("coin")->samples, SynthesizeClip("coin")->samples);  // deterministic
}

TEST(Audio, SourcesKeepATimedPlayingStateWithoutADevice) {
    ASSERT_FALSE(Audio::DeviceOpen());
    World w;
    Object* o = w.CreateObject("Sweeper");
    auto* src = o->AddComponent<AudioSource>();
    src->SetClip("success");
    float length = src->clip->Length();
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    int frames = int(std::ceil(length * 60)) + 1;
    for (int i = 0; i < frames - 2; ++i) w.Frame(1 / 60.f);
    EXPECT_TRUE(src->IsPlaying());
    w.Frame(1 / 60.f);
    w.Frame(1 / 60.f);
    EXPECT_FALSE(src->IsPlaying());

    src->loop = true;
    src->Play();
    for (int i = 0; i < frames * 2; ++i) w.Frame(1 / 60.f);
    EXPECT_TRUE(src->IsPlaying());
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    o->SetActive(false);  // a disabled source stops
    EXPECT_FALSE(src->IsPlaying());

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
    Audio::SetMasterVolume(NAN);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0);
    Audio::SetMasterVolume(1);
}

TEST(Haptics, PlaysAreRecordedInOrder) {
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
