// Erasing edges and healing the faces around them: coplanar faces the erased edges separated become one face, a
// face whose boundary is left open disappears.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/LoopEdges.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/PlanarPolygon.h"
#include "model/IdHash.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// Erases `edges` (and every edge of a curve any of them belongs to, with the curve) from `context` in one writer
// scope, removes the faces that used them, and builds one face over each area that the remaining coplanar edges
// still enclose and exactly one removed face covered; it takes the attributes of the largest face it replaces and
// the plugin data of all of them. Returns the end vertices of the erased edges, ascending, which are not deleted.
// Expects the model locked for the operation `token` and every id a live edge of the context (repeats allowed). An
// empty list changes and notes nothing. Fails when two affected coplanar faces overlap, leaving the model as it was.
[[nodiscard]] std::expected<std::vector<EntityId>, ModelError> HealFacesAfterEdgeErasure(
    ModelState& state, uint64_t context, uint64_t token, std::span<const EntityId> edges);

// A face as it was before the heal changed anything.
struct FaceSnapshot {
  EntityId face;
  std::vector<LoopEdges> loops;  // the outer loop first
  FaceAttributes attributes;
  // Present when the outer loop spans a plane that holds every point of it.
  std::optional<Plane> plane;
  // The outer loop's area less the holes', in the plane; 0 without a plane.
  double net_area = 0.0;
  bool touches_erased_edge = false;
  bool hidden = false;
};

// The working state of one heal; its writer rolls everything back unless the heal finishes.
class FaceHealContext {
 public:
  // Opens the writer, gathers the erased edges and curves and snapshots the live faces of the context that
  // use one of them.
  FaceHealContext(ModelState& state, uint64_t context, uint64_t token, std::span<const EntityId> edges);

  // Plane by plane, replaces the affected faces by one face per region of the remaining coplanar edges that one of
  // them covered. Writes only through the working state's writer.
  [[nodiscard]] std::expected<void, ModelError> MergeFacesAcrossErasedEdges();

  // Deletes the affected faces the merge left, the erased curves and edges, notes the change and finishes the
  // writer; returns the erased edges' end vertices, ascending.
  std::vector<EntityId> Finish();

 private:
  FaceSnapshot TakeSnapshot(EntityId face, const FaceRecord& record) const;
  // The snapshots of faces that touch an erased edge and have a plane, grouped by the first listed plane that
  // coincides with theirs.
  std::vector<std::pair<Plane, std::vector<const FaceSnapshot*>>> GroupByPlane() const;
  // The plane's live, not erased edges connected through vertices to the boundaries of the group's faces.
  std::vector<EntityId> ConnectedCoplanarEdges(const Plane& plane, std::span<const FaceSnapshot* const> group) const;
  [[nodiscard]] std::expected<void, ModelError> MergeGroup(const Plane& plane,
                                                           std::span<const FaceSnapshot* const> group);

  ModelState& state_;
  uint64_t context_;
  uint64_t token_;
  MutationWriter writer_;
  std::unordered_set<EntityId> erased_edges_;
  std::unordered_set<EntityId> erased_curves_;
  std::vector<FaceSnapshot> snapshots_;  // ascending face ids, each touching an erased edge
  std::unordered_set<EntityId> merged_away_;
};

}  // namespace model::detail
