// A look at a mesh file's bytes before Assimp reads them: a text format holding a NUL byte is refused at the first
// one, without reading on, and a COLLADA file whose nodes would expand past the placed-copy limit before Assimp expands
// them (it copies a node's subtree for each placement).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Assimp {
class IOStream;
}

namespace interchange::detail {

// The refusal's reason ("it holds a NUL byte at byte 0, where an OBJ file holds text"), or none. `file` is
// read from its start, in pieces; `format_id` is a row's id ("obj", "dae", ...).
std::optional<std::string> ScreenMeshFile(Assimp::IOStream& file, std::string_view format_id);

// "its nodes place one another in a loop", model::PlacedCopiesMessage(), or none: the nodes a COLLADA document's
// visual scenes reach through nested nodes and node instances, each counted once per path that reaches it (and once
// more as the group it becomes when it places others), against the placed-copy limit (the conversion counts again
// after the read, exactly).
std::optional<std::string> ScreenColladaExpansion(std::string_view xml);

}  // namespace interchange::detail
