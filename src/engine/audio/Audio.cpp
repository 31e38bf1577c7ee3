/*
 * Plays sounds through SDL_mixer and keeps working without an audio device. Clips are made by name
 * on first use, converted once to the mixer's format, and started as voices, whose ids are matched
 * to mixer channels. All of this shares one State. AudioSource sits on top and judges whether it
 * is playing by the clock, so game logic runs the same whether or not anything is heard.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// Clip makers receive this rate and the mixer opens with it; ChunkFor does no resampling.
constexpr int kRate = 44100;
// The most voices heard at once, and also the size of channelVoice, so the mixer must be given the
// same number.
constexpr int kChannels = 32;

struct Chunk {
    std::vector<int16_t> pcm;  // interleaved stereo, the device's format
    Mix_Chunk* chunk = nullptr;
};

struct State {
    bool open = false;
    bool unheard = false;
    float master = 1;
    std::map<std::string, Audio::ClipMaker> makers;
    std::map<std::string, AudioClipPtr> clips;
    // Replaced clips stay alive: a voice may still play them and their chunks are keyed by address.
    std::vector<AudioClipPtr> retired;
    std::set<std::string> unknown;
    std::map<const AudioClip*, Chunk> chunks;
    // The voice last started on each channel, or 0. An id stays after its sound ends, until the
    // channel is reused or the voice is stopped.
    std::vector<uint64_t> channelVoice = std::vector<uint64_t>(kChannels, 0);
    uint64_t nextVoice = 1;
};

State& S() {
    static State s;
    return s;
}

// Converts a clip on its first play and keeps the result until CloseDevice. Each mono sample is
// written twice, for left and right: 0.5 becomes 16384 in both.
Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    State& s = S();
    auto it = s.chunks.find(clip.get());
    if (it != s.chunks.end()) return it->second.chunk;
    Chunk c;
    c.pcm.reserve(clip->samples.size() * 2);
    for (float v : clip->samples) {
        auto q = int16_t(std::lround(Clamp(v, -1.f, 1.f) * 32767.f));
        c.pcm.push_back(q);
        c.pcm.push_back(q);
    }
    c.chunk =
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), Uint32(c.pcm.size() * sizeof(int16_t)));
    // Mix_QuickLoad_RAW does not copy the samples, so the pcm buffer has to live as long as the
    // chunk.
    Mix_Chunk* out = c.chunk;
    s.chunks.emplace(clip.get(), std::move(c));  // the vector's buffer does not move with it
    return out;
}

// MIX_MAX_VOLUME is 128, so 0.5 gives 64; values above 1 do not amplify.
int ToMixVolume(float v) {
    return int(std::lround(Clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

// On failure the state stays closed and a later call tries again. A master volume set before
// opening is applied here.
bool Audio::OpenDevice() {
    State& s = S();
    if (s.open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarn(std::string("audio: no audio device (") + SDL_GetError() + "); playing silently");
        return false;
    }
    // No format changes allowed: SDL converts to the hardware, so the clips stay 16-bit stereo.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        LogWarn(std::string("audio: cannot open the mixer (") + Mix_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    Mix_MasterVolume(ToMixVolume(s.master));
    s.open = true;
    return true;
}

// Channels are halted before their chunks are freed, and the chunks go before the map that owns
// their samples. Voice ids keep counting, so one from before cannot match a voice started after
// reopening.
void Audio::CloseDevice() {
    State& s = S();
    if (!s.open) return;
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : s.chunks) Mix_FreeChunk(c.chunk);
    s.chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::fill(s.channelVoice.begin(), s.channelVoice.end(), 0);
    s.open = false;
}

bool Audio::DeviceOpen() {
    return S().open;
}

void Audio::SetUnheard(bool unheard) {
    S().unheard = unheard;
}

bool Audio::Unheard() {
    return S().unheard;
}

void Audio::SetMasterVolume(float volume) {
    State& s = S();
    s.master = Clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f);
    if (s.open) Mix_MasterVolume(ToMixVolume(s.master));
}

float Audio::MasterVolume() {
    return S().master;
}

// Dropping the cached clip makes the next Clip call use the new maker, and forgetting the name in
// `unknown` lets a failure be warned about again.
void Audio::AddClip(const std::string& name, ClipMaker make) {
    State& s = S();
    s.makers[name] = std::move(make);
    if (auto old = s.clips.find(name); old != s.clips.end()) {
        s.retired.push_back(old->second);
        s.clips.erase(old);
    }
    s.unknown.erase(name);
}

// A maker that returns null is not cached: it is asked again on every call, but the warning
// appears once.
AudioClipPtr Audio::Clip(const std::string& name) {
    State& s = S();
    auto it = s.clips.find(name);
    if (it != s.clips.end()) return it->second;
    auto maker = s.makers.find(name);
    AudioClipPtr clip = maker != s.makers.end() && maker->second ? maker->second(kRate) : nullptr;
    if (!clip) {
        if (s.unknown.insert(name).second) LogWarn("audio: no sound named '" + name + "'");
        return nullptr;
    }
    s.clips[name] = clip;
    return clip;
}

std::vector<std::string> Audio::ClipNames() {
    std::vector<std::string> names;
    for (const auto& [name, make] : S().makers) names.push_back(name);
    return names;
}

// Gives 0 only for a null clip. A voice that cannot be heard still gets an id, which StopVoice and
// SetVoiceVolume then find on no channel.
uint64_t Audio::StartVoice(const AudioClipPtr& clip, float volume, bool loop) {
    State& s = S();
    if (!clip) return 0;
    uint64_t id = s.nextVoice++;
    if (!s.open || clip->samples.empty()) return id;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return id;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return id;  // every channel busy: this one is not heard
    // Channels keep their volume between sounds, so each start has to set it.
    Mix_Volume(channel, ToMixVolume(volume));
    s.channelVoice[size_t(channel)] = id;
    return id;
}

// Matching by id rather than channel means that stopping a finished voice leaves the sound that
// took over its channel alone.
void Audio::StopVoice(uint64_t voice) {
    State& s = S();
    if (!s.open || voice == 0) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (s.channelVoice[size_t(ch)] == voice) {
            if (Mix_Playing(ch)) Mix_HaltChannel(ch);
            s.channelVoice[size_t(ch)] = 0;
        }
}

void Audio::SetVoiceVolume(uint64_t voice, float volume) {
    State& s = S();
    if (!s.open || voice == 0) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (s.channelVoice[size_t(ch)] == voice) Mix_Volume(ch, ToMixVolume(volume));
}

// --- AudioSource ---

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

// Loop and length are copied at the start, so changing them later does not alter what IsPlaying
// reports for this run.
void AudioSource::Play() {
    Stop();
    if (!clip) return;
    voice_ = Audio::StartVoice(clip, volume, loop);
    playing_ = true;
    looping_ = loop;
    length_ = clip->Length();
    startedAt_ = GetTime().unscaledTime;
}

void AudioSource::Stop() {
    if (voice_) Audio::StopVoice(voice_);
    voice_ = 0;
    playing_ = false;
}

// A 2 second clip started at 10 reports true until 12 in unscaled time, device or not; a looping
// one until Stop.
bool AudioSource::IsPlaying() const {
    if (!playing_) return false;
    return looping_ || GetTime().unscaledTime - startedAt_ < double(length_);
}

// The voice id is not kept, so Stop does not end a one-shot and several can overlap.
void AudioSource::PlayOneShot(const AudioClipPtr& shot, float volumeScale) {
    if (shot && IsActiveAndEnabled()) Audio::StartVoice(shot, volume * volumeScale, false);
}

}  // namespace engine
