// A run of segments laid one after another with the faces they touch captured first, and the rebuilds that split
// and patch those faces once every segment is in.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/BoxTree.h"
#include "model/ModelError.h"
#include "topology/detail/FaceFillPolicy.h"
#include "topology/detail/FaceSplitContext.h"

namespace model::detail {

// Lives while the run's segments are laid by LaySegmentNotingPlanes or LaySegmentForRun; building it opens the
// run's edit scope, and destroying it unfinished takes back what the run did after.
class LaidRun {
 public:
  // Captures every face whose box meets one of `boxes`, which hold every segment of the run between them; a stop
  // ends the capture early, so the caller checks for one before it lays a segment. Only a policy without
  // `accept_loop` is followed.
  LaidRun(ModelState& state, uint64_t context, std::span<const BBox3> boxes, const FaceFillPolicy& face_fill);
  LaidRun(const LaidRun&) = delete;
  LaidRun& operator=(const LaidRun&) = delete;

  // The existing edges a laid segment split, each with its pieces from its start to its end.
  void NoteSplits(std::span<const std::pair<EntityId, std::vector<EntityId>>> split_edges);

  // Rebuilds the captured faces of `plane` whose boxes meet that of `segment_edges` (the edges along the run's
  // segments in it, `fill_edges` among them those whose neighbouring regions may be filled), as splitting the
  // faces of one plane after every segment is in does. False, with the scope left unfinished, when a region beside
  // a fill edge lies in no face, or when a rebuild of another plane already replaced one of those faces (a plane
  // named twice): the run only knows such a face as it was captured.
  [[nodiscard]] std::expected<bool, ModelError> RebuildPlaneNear(const Plane& plane,
                                                                 std::span<const EntityId> segment_edges,
                                                                 std::span<const EntityId> fill_edges);

  // Rebuilds the captured faces of `plane`, when there is one, from the regions of their edges and of
  // `segment_edges` (the edges along the run's segments in it, `fill_edges` among them those whose neighbouring
  // regions may be filled), and gives every other captured face whose edges were split the pieces. False, with the
  // scope left unfinished, when a region beside a fill edge lies in no face: drawing the segments one by one would
  // have filled it facing the way of whichever segment closed it first, which this pass cannot tell.
  [[nodiscard]] std::expected<bool, ModelError> Finish(const std::optional<Plane>& plane,
                                                       std::span<const EntityId> segment_edges,
                                                       std::span<const EntityId> fill_edges);

 private:
  bool refused_ = false;
  FaceFillPolicy refusing_;
  FaceSplitContext split_;
  // The captured edge each piece of a split edge stands in for.
  std::unordered_map<EntityId, EntityId> root_of_piece_;
  // The boxes of the captured faces as captured, in their order, built at the first RebuildPlaneNear.
  geometry::BoxTree captured_boxes_;
};

}  // namespace model::detail
