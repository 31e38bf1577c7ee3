#pragma once
// A look at one piece of content without playing: a stage piece on a level's road, a level template
// with its scenery, or a scenery under the normal level. For designers (`roadscoop preview PATH`).
#include <string>

namespace engine {
class World;
}

class LevelPreview {
  public:
    // Builds the scene for resource `path` ("Stages/12", "Challenges/3", "Levels/Wide", "Themes/4")
    // with a camera and light. False with the reason in `*error` when the path names nothing.
    static bool Build(engine::World& world, const std::string& path, std::string* error);
};
