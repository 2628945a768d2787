// The planner's edge and face queries in one drawing context, and the collection of faces joined by edges.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "model/IdHash.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

class ContextTopology {
 public:
  ContextTopology(ModelState& state, uint64_t context) : state_(&state), context_(context) {}

  // The face of every use of the edge in the context, one entry per use, ascending.
  [[nodiscard]] std::vector<EntityId> EdgeFaces(EntityId edge) const;
  // The edge of every use of every loop of the face, outer loop first, in loop order.
  [[nodiscard]] std::vector<EntityId> FaceEdges(EntityId face) const;

 private:
  ModelState* state_;
  uint64_t context_;
};

// The faces reached from the seeds across edges, seeds first (ascending), then in order of discovery; excluded
// faces are never entered. With `require_closed`, every edge of a collected face must carry exactly two uses by
// faces that are not excluded, else "extrusion requires a closed shell".
[[nodiscard]] std::expected<std::vector<EntityId>, ModelError> CollectShell(const ContextTopology& topology,
                                                                            const std::set<EntityId>& seeds,
                                                                            const std::set<EntityId>& excluded,
                                                                            bool require_closed);

// A breadth-first walk over the faces joined by edges, advanced only as far as a question needs: whether a face
// lies on the surface reached from the seeds, and in which order the walk met it. One walk serves every plan of a
// preparation, so a plan pays for the faces it asks about, not for the whole surface.
class ShellWalk {
 public:
  explicit ShellWalk(ContextTopology topology) : topology_(topology) {}

  // Starts a further walk from `seed` unless an earlier one reached it.
  void AddSeed(EntityId seed);
  // The order in which the walk meets `face`, walking on until it does; nothing when no walk reaches it.
  [[nodiscard]] std::optional<uint64_t> OrderOf(EntityId face);

 private:
  void Enter(EntityId face);

  ContextTopology topology_;
  std::unordered_map<EntityId, uint64_t> order_;
  std::vector<EntityId> queue_;
  size_t next_ = 0;
};

}  // namespace model::detail
