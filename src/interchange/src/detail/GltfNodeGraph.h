// A glTF file's node graph, screened before the importer reads it: the importer builds a node for every path from
// the scene to a node, so nodes listed as children of more than one node make a few kilobytes grow without bound, and
// a loop never ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace interchange::detail {

// The deepest nesting of a glTF's JSON the screen reads; real files nest a few levels.
inline constexpr int kMaxGltfJsonDepth = 512;

// Why the graph of a glTF's JSON (GltfJsonForScan) is refused, in the form of version 2 (nodes by index) or of
// version 1 (nodes by id): a node listed as a child more than once, a node of a scene that is a child too, nodes that
// list one another in a loop, more nodes or child entries than an import holds, JSON nested past
// kMaxGltfJsonDepth, nodes nested more than model::kMaxComponentNesting levels, or more placed copies from the scene
// the importer reads than model::kMaxPlacedCopies (each node counted once per path that reaches it). None when the
// graph is sound, or when the JSON cannot be read (the importer then says what is wrong with it). Indices the file does
// not hold are left to the importer to refuse.
std::optional<std::string> ScreenGltfNodeGraph(std::string_view json);

}  // namespace interchange::detail
