// What `roadscoop screens` reports about the texts of each picture: labels whose text spills out of
// their box, and characters no installed font draws.
#pragma once

#include <string>

#include "engine/scene/Object.h"

namespace app {

// Prints one line to stderr for each shown label under `root` whose text overflows its rect, and for
// each character met since the last call that no font draws, naming the picture; returns how many.
int ReportTextFaults(const engine::Object& root, const std::string& picture);

}  // namespace app
