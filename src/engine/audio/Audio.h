#pragma once
// Sound: clips, the output device and the master volume. Clips are registered by name by the program
// (the game synthesises its sounds with Synth.h, so no sound files ship). Without an opened device (headless
// runs, CI) every call still works and nothing is heard: sources keep their timed playing state, so game
// logic reads the same.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    float Length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class Audio {
  public:
    // Opens the output device through SDL_mixer; false (logged) leaves the silent device in place.
    // Never called in headless runs: no SDL audio is touched there.
    static bool OpenDevice();
    static void CloseDevice();
    static bool DeviceOpen();
    // Set for a run that never opens the device (headless): a clip maker may then leave its clip
    // silent, of the same length, since nothing is heard.
    static void SetUnheard(bool unheard);
    static bool Unheard();

    // 0..1, multiplies every source (the sound setting switches it between 0 and 1).
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    // Makes a clip at the given sample rate (the output's).
    using ClipMaker = std::function<AudioClipPtr(int sampleRate)>;
    // Registers a sound under `name`, made on its first use; registering a name again replaces it.
    static void AddClip(const std::string& name, ClipMaker make);
    // A clip by name: made once and kept. Null (logged once) for a name nothing registered.
    static AudioClipPtr Clip(const std::string& name);
    // The registered names, sorted.
    static std::vector<std::string> ClipNames();

    // Low level, used by AudioSource: a voice id (0 when nothing could be played), stop, volume.
    static uint64_t StartVoice(const AudioClipPtr& clip, float volume, bool loop);
    static void StopVoice(uint64_t voice);
    static void SetVoiceVolume(uint64_t voice, float volume);
};

}  // namespace engine
