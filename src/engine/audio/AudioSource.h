#pragma once
// A sound attached to a scene object: a clip with a volume, played once or looping.
#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public ComponentOf<AudioSource> {
  public:
    AudioClipPtr clip;
    float volume = 1;  // 0..1, times the master volume
    bool loop = false;
    bool playOnAwake = false;

    const char* TypeName() const override { return "AudioSource"; }
    const FieldList* Fields() const override;
    void Awake() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

    // Sets the clip to one of the game's sounds by name.
    void SetClip(const std::string& name) { clip = Audio::Clip(name); }
    // Starts the clip from its beginning (a playing one restarts).
    void Play();
    void Stop();
    // Playing since Play, until the clip's length has passed (looping: until Stop), on real time.
    bool IsPlaying() const;
    // Plays a clip once over whatever this source plays; it does not change IsPlaying.
    void PlayOneShot(const AudioClipPtr& shot, float volumeScale = 1);

    AudioSource() = default;
    AudioSource(const AudioSource& o)
        : ComponentOf<AudioSource>(o),
          clip(o.clip),
          volume(o.volume),
          loop(o.loop),
          playOnAwake(o.playOnAwake) {}

  private:
    uint64_t voice_ = 0;
    bool playing_ = false;
    double startedAt_ = 0;
    float length_ = 0;
    bool looping_ = false;
};

}  // namespace engine
