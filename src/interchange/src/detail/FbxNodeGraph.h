// An FBX file's node graph, screened before the importer reads it: the importer builds a node for every path from
// the root to a model through the file's connections, so models connected to more than one parent make a few
// kilobytes grow without bound, and a loop never ends.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace interchange::detail {

// Why the models of an FBX file, text or binary, are refused: models connected to one another in a loop, nested more
// than model::kMaxComponentNesting levels below the root, or placed more than model::kMaxPlacedCopies times from it
// (each model counted once per path that reaches it), in the words of the glTF screen's bounds. None when the graph
// is sound or when the file's structure cannot be read (the importer then says what is wrong with it).
std::optional<std::string> ScreenFbxNodeGraph(std::span<const uint8_t> file);

}  // namespace interchange::detail
