/*
 * Checks the sounds the game registers with the engine, then the other content the engine is given
 * at start. Clips are looked up by name through Audio::Clip, and registering again replaces the
 * clips found there, which the test of unheard runs relies on. The unheard setting is shared by
 * the whole process, so that test switches it off and registers once more before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/GameSounds.h"
#include "engine/audio/Audio.h"

using engine::Audio;
using engine::AudioClipPtr;

TEST(GameSounds, EverySoundIsRegisteredAudibleAndDistinct) {
    RegisterGameSounds();
    std::vector<AudioClipPtr> clips;
    for (const auto& name : GameSoundNames()) {
        SCOPED_TRACE(name);
        AudioClipPtr c = Audio::Clip(name);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->name, name);
        EXPECT_GT(c->Length(), 0.03f);
        EXPECT_LT(c->Length(), 2.f);
        float peak = 0;
        double energy = 0;
        for (float v : c->samples) {
            // std::max keeps the old peak when the new value is NaN, so without this a NaN sample
            // would slip past both peak checks.
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
            energy += double(v) * v;
        }
        EXPECT_LE(peak, 1.f);
        EXPECT_GT(peak, 0.5f);
        // This is the mean square, so the limit is an RMS of about 0.03. A clip that is silent but
        // for one short spike could pass the peak check and still fail here.
        EXPECT_GT(energy / double(c->samples.size()), 1e-3);
        EXPECT_LT(std::abs(c->samples.back()), 0.01f);  // ends without a click
        // Comparing with the clips gathered so far covers each pair once.
        for (const auto& other : clips) EXPECT_NE(other->samples, c->samples);
        clips.push_back(c);
    }
    EXPECT_EQ(clips.size(), 8u);
}

// A run that is never heard keeps each sound's length (its sources play on timers) without making it.
TEST(GameSounds, UnheardSoundsKeepTheirLengths) {
    RegisterGameSounds();
    std::vector<float> lengths;
    // The lengths are copied out before the second registration, so they come from the audible
    // clips.
    for (const auto& name : GameSoundNames()) lengths.push_back(Audio::Clip(name)->Length());
    Audio::SetUnheard(true);
    RegisterGameSounds();
    for (size_t i = 0; i < GameSoundNames().size(); ++i) {
        AudioClipPtr c = Audio::Clip(GameSoundNames()[i]);
        EXPECT_EQ(c->Length(), lengths[i]) << c->name;
        // Counting exact zeros against the sample count demands that the whole clip is silent.
        EXPECT_EQ(std::count(c->samples.begin(), c->samples.end(), 0.f), std::ptrdiff_t(c->samples.size()));
    }
    Audio::SetUnheard(false);
    RegisterGameSounds();
    EXPECT_NE(std::count(Audio::Clip("coin")->samples.begin(), Audio::Clip("coin")->samples.end(), 0.f),
              std::ptrdiff_t(Audio::Clip("coin")->samples.size()));
}

#include "core/EngineConfig.h"
#include "engine/platform/Device.h"
#include "engine/scene/Template.h"
#include "engine/serial/nrbf/Nrbf.h"

// What the game hands the engine at start: its sounds, its package and the save's enum type.
TEST(GameSounds, ConfigureEngineGivesTheEngineTheGamesContent) {
    ConfigureEngine();
    EXPECT_TRUE(Audio::Clip("coin"));
    EXPECT_EQ(engine::Device::PackageId(), "com.roadscoop.game");
    // The plus sign is how .NET writes a nested type, here Mission inside Global. NRBF data
    // carries type and library names as text, so these strings are part of the save format.
    EXPECT_EQ(nrbf::GetEnumKind().typeName, "Global+Mission");
    EXPECT_EQ(nrbf::DefaultEnumType()->library,
              "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_TRUE(engine::ComponentRegistry::Find("MeshRenderer"));
}
