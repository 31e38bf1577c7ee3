#pragma once
// MS-NRBF (.NET BinaryFormatter) codec for save files: a root System.Collections.Hashtable of the
// value kinds in Value.h. The reader treats its input as untrusted and reports failures as values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/serial/nrbf/Value.h"

namespace nrbf {

// The .NET type the writer gives enum keys and values, and its library: what files of earlier builds carry.
inline constexpr const char* kMissionTypeName = "Global+Mission";
inline constexpr const char* kMissionLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The shared type of the mission-kind enum values the game creates.
const EnumTypePtr& MissionType();

// The largest save file read or written: hundreds of times what the game's progress takes, so a
// bigger file is refused before it is read.
inline constexpr size_t kMaxFileSize = size_t(1) << 20;

// Nesting limit for records and for maps inside maps.
inline constexpr int kMaxDepth = 64;

// `root` is set on success; otherwise `error` holds a one-line reason.
struct ReadResult {
    MapPtr root;
    std::string error;
};

ReadResult Read(const uint8_t* data, size_t size);
inline ReadResult Read(const std::vector<uint8_t>& bytes) {
    return Read(bytes.data(), bytes.size());
}

// Serialises `root` as a BinaryFormatter stream of a Hashtable. Maps and arrays shared by several
// entries are written once and referenced.
std::vector<uint8_t> Write(const Map& root);

// Structural equality: same entries in the same order, nested maps and arrays compared by content,
// enum keys and values by their integer.
bool DeepEqual(const Map& a, const Map& b);
bool DeepEqual(const Value& a, const Value& b);

}  // namespace nrbf
