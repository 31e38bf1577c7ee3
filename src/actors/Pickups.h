#pragma once
// What the road pickups (pads, keys, fruits) share: telling the sweeper's touch from any other and
// finding their burst and sound.
#include <string>

#include "engine/scene/Contact.h"

namespace engine {
class AudioSource;
class Object;
class ParticleSystem;
}  // namespace engine

namespace pickups {

// The sweeper (its body or any of its parts) entered the trigger.
bool IsSweeper(const engine::Contact& c);
// The object's sound, made with the named clip when the data gives none.
engine::AudioSource* Sound(engine::Object& o, const std::string& clip);
// The burst played on pickup: a child "Blast", else a burst made under the object.
engine::ParticleSystem* Blast(engine::Object& o);

}  // namespace pickups
