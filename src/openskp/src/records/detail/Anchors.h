// Anchor points of annotations: a literal point, or a vertex seen through a path of component instances.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/Placements.h"

namespace openskp {

// The id keys of an instance path: segments of one length byte (1 to 255) and that many id bytes; a zero length or a
// segment past the end stops it.
std::vector<std::string> instance_path_keys(ByteSpan path);

// The point of an anchor property list; a referenced vertex is moved by the transform of the last instance of its
// path that has one (the transforms are already composed along the instances that place them).
std::optional<Vec3> resolve_anchor_point(const std::optional<std::vector<uint8_t>>& anchor,
                                         const VertexPositions& vertices, const InstanceTransforms& transforms);

}  // namespace openskp
