#pragma once
// The `roadscoop save` tools: inspect, check and hand-write save files through their JSON form
// (see engine/serial/nrbf/Json.h). Each returns the exit code; failures print one line on stderr.
#include <string>

namespace app {

// Prints the save as JSON on stdout.
int SaveDump(const std::string& file);
// Writes a save from a JSON file, atomically; on any failure the save file is left as it was.
int SaveWrite(const std::string& jsonFile, const std::string& saveFile);
// 0 for a readable save, 1 with the reason otherwise.
int SaveCheck(const std::string& file);

}  // namespace app
