// Drawing the edges along which faces cross or overlap into one drawing context.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "model/ContextOccurrence.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model {

// Draws an edge into `target` wherever a face of `faces` crosses or overlaps a face of `others`, each face read in
// the target's coordinates through its occurrence's transform (faces of other contexts are read, never changed).
// Faces of both lists that carry the same nonzero `source_index` are not intersected with each other; when both
// spans are the same, the faces are intersected with each other. Loose coplanar pieces of the target that overlap
// are joined first. The new edges split the target's faces and close loops into faces like drawn edges; returns the
// edges that lie along the intersections and did not lie along an edge before, ascending by id. All or nothing.
[[nodiscard]] std::expected<std::vector<Edge>, ModelError> IntersectFaces(const Entities& target,
                                                                          const ModelOperation& operation,
                                                                          std::span<const FaceOccurrence> faces,
                                                                          std::span<const FaceOccurrence> others);

}  // namespace model
