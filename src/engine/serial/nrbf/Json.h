#pragma once
// A JSON form of a save's value tree, for inspecting and hand-editing saves. Maps are objects in
// entry order; Int32 values are numbers, Int64 values {"$int64": N}; Boolean[] and Int32[] are arrays of
// booleans and of numbers (an empty Int32[] is {"$int32[]": []}, a plain [] is Boolean[]); enum keys
// are the program's prefix and a value name or number (EnumKind in Nrbf.h: "Kind.Fruit", "Kind.7"), and
// an enum value is {"$enum": "Kind.Fruit"}. A map or array that the tree holds in more than one place is
// written in full at its first place and as {"$ref": "/json/pointer/of/that/place"} at the others.
#include <string>

#include "engine/serial/nrbf/Value.h"

namespace nrbf {

// `root` must be acyclic, as every tree from Read is. Each shared map or array is written once.
std::string ToJson(const Map& root, int indent = 2);

// The inverse of ToJson; nullptr and a one-line reason in `error` for malformed JSON or a value the
// save format cannot hold.
MapPtr FromJson(const std::string& text, std::string* error);

}  // namespace nrbf
