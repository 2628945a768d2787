// Publication: planned faces turned into the vertex, edge, face, loop and edge-use records of one drawing context.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/ModelError.h"
#include "topology/detail/PlannedFace.h"

namespace model::detail {

class ModelState;

struct PublishOptions {
  // Every affected edge must end with no use, or two uses running opposite ways.
  bool check_connectivity = false;
  // An edge where one sheet of faces meets a branch (a T-junction) is accepted anywhere.
  bool allow_nonmanifold = false;
  // An edge lying on one of these segments is accepted as a T-junction.
  std::span<const PlannedSegment> allowed_edges;
  // Points within this distance of a vertex reuse it.
  double tolerance = 1e-9;
  std::string nonmanifold_message;
  std::string connectivity_message;
};

// In one edit scope of the active operation (`token`): deletes the `replaced` faces, builds a face for every plan
// and returns their ids in plan order. Planned segments are split at every known point on them (the context's
// surviving vertices within the planned faces' boxes and every planned point); an untouched face whose boundary now
// carries such a point is built again with a vertex there, keeping its attributes. Everything is found through the
// context's face index and lookups, so the cost follows the planned faces' neighbourhood, not the context's size.
// Points reuse vertices within the tolerance, segments the edge between their two vertices, and new edges copy the
// attributes of an old edge they lie on (never its curve). A segment whose ends resolve to one vertex makes no edge.
// Edges and vertices the replaced faces leave unused go. Fails, changing nothing, with a face read's error when a face
// to rebuild cannot be read, or with a geometry error of the options' messages when an affected edge would join faces
// in a way that is neither manifold, nor a crossing of two sheets, nor an allowed T-junction, nor already so before, or
// breaks the required connectivity; a planned loop that collapses below three edges fails with the non-manifold
// message.
[[nodiscard]] std::expected<std::vector<EntityId>, ModelError> PublishTopology(const std::shared_ptr<ModelState>& state,
                                                                               uint64_t token, uint64_t context,
                                                                               std::span<const PlannedFace> plans,
                                                                               const std::set<EntityId>& replaced,
                                                                               const PublishOptions& options);

}  // namespace model::detail
