// The fields of the audio components, for data files and template copies.
#include "engine/EngineComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"

namespace engine {

const FieldList* AudioSource::Fields() const {
    // Built on the first call and kept for the life of the program, so every source shares one
    // list and the returned pointer stays valid.
    static const auto fields = FieldSet<AudioSource>()
                                   .Custom("clip",
                                           [](AudioSource& a, const nlohmann::json& v, const FieldReader& r) {
                                               // A value that is no string returns here, leaving
                                               // the clip as it was.
                                               if (!v.is_string())
                                                   return r.Bad("clip", "the name of a sound");
                                               // The name must be registered before the data is
                                               // read: an unknown one puts null in the clip and is
                                               // then reported.
                                               a.clip = Audio::Clip(v.get<std::string>());
                                               if (!a.clip) r.Bad("clip", "the name of a registered sound");
                                           })
                                   .Value("volume", &AudioSource::volume)
                                   .Value("loop", &AudioSource::loop)
                                   .Value("playOnAwake", &AudioSource::playOnAwake);
    return &fields;
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
}

}  // namespace engine
