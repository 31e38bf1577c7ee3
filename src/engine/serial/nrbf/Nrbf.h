#pragma once
// MS-NRBF (.NET BinaryFormatter) codec for save files: a root System.Collections.Hashtable of the
// value kinds in Value.h. The reader treats its input as untrusted and reports failures as values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/serial/nrbf/Value.h"

namespace nrbf {

// The .NET enum type of the boxed enum keys and values a program's files carry, as the program that owns
// the file names it, and how the JSON form writes its values: "<jsonPrefix><valueNames[v]>", or the
// prefix and the number for a value without a name.
struct EnumKind {
    std::string typeName;  // "Namespace+Enum"
    std::string library;   // "Assembly, Version=..., Culture=..., PublicKeyToken=..."
    std::string jsonPrefix = "Enum.";
    std::vector<std::string> valueNames;
};
// Set by the program at start, before files are written or converted (the writer gives every enum value
// this type; the reader keeps the type each file names).
void SetEnumKind(EnumKind kind);
const EnumKind& GetEnumKind();
// The shared type of the enum values the program creates: the kind's type.
const EnumTypePtr& DefaultEnumType();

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
