// The face split: one straight segment put into a drawing context, with the topology around it brought up to
// date in one edit scope.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "model/ModelError.h"
#include "topology/detail/FaceFillPolicy.h"

namespace model::detail {

class ModelState;
struct FaceSplitContext;
struct CapturedFace;

struct FaceSplitResult {
  // The edges that lie on the segment, new and reused, from its start to its end.
  std::vector<EntityId> segment_edges;
  // The split created more faces than it deleted.
  bool faces_added = false;
  // Where the segment met existing geometry: interior vertices of split edges, then the segment's interior
  // vertices where a new piece begins or ends.
  std::vector<EntityId> crossing_vertices;
  // Whether the first and the last piece of the segment is a new edge rather than an existing one.
  bool first_piece_new = false;
  bool last_piece_new = false;
};

// Why drawing the segment from `start` to `end` into `context` is refused, or none: its ends must lie in the
// coordinate range, be finite and lie apart.
[[nodiscard]] std::optional<ModelError> SegmentEndsError(ModelState& state, uint64_t context, const Point3& start,
                                                         const Point3& end);

// Puts the segment from `start` to `end` into `context`: existing edges it crosses, touches or overlaps are split
// there (their curves keep whole edge lists; an arc whose edge is split becomes a plain curve), the segment becomes
// a chain of edges between consecutive split points that reuses any existing edge joining two of them, the faces
// of every plane through the segment are rebuilt, and faces whose edges were split get the pieces in their loops.
// New edges take the given material, flags and layer. Everything is written in one writer scope nested in the
// active operation: the call lands whole or, on error, leaves the model exactly as it was. Expects the caller to
// hold the active operation, a live context and finite end points more than kPlanarTolerance apart.
[[nodiscard]] std::expected<FaceSplitResult, ModelError> SplitFacesByEdges(
    ModelState& state, uint64_t context, const Point3& start, const Point3& end, std::optional<EntityId> material,
    bool soft, bool smooth, bool hidden, std::optional<EntityId> layer, const FaceFillPolicy& face_fill);

// A segment laid for a LaidRun: its edges, with what rebuilding the faces of its planes later needs.
struct LaidSegment {
  FaceSplitResult split;
  // The segment's edges whose neighbouring regions may be filled or split.
  std::vector<EntityId> fill_edges;
  // The existing edges the segment split, each with its pieces from its start to its end.
  std::vector<std::pair<EntityId, std::vector<EntityId>>> split_edges;
  // Per plane that drawing the segment alone would rebuild, three points spanning it as far as its edges reach;
  // none for a segment that only grows a dangling chain, which rebuilds no face.
  std::vector<std::array<Point3, 3>> plane_points;
  // Noted with the planes: the segment became one new edge that split nothing, with an end no other edge reaches.
  bool only_grows_chain = false;
};

// SplitFacesByEdges with new edges of the given material that leaves every face as it was, even those of the edges
// it split, for a LaidRun that captured them first to patch; notes the planes SplitFacesByEdges would rebuild.
[[nodiscard]] std::expected<LaidSegment, ModelError> LaySegmentNotingPlanes(ModelState& state, uint64_t context,
                                                                            const Point3& start, const Point3& end,
                                                                            std::optional<EntityId> material,
                                                                            const FaceFillPolicy& face_fill);

// LaySegmentNotingPlanes with new edges of no material that notes no planes: the caller knows the planes to rebuild.
[[nodiscard]] std::expected<LaidSegment, ModelError> LaySegmentForRun(ModelState& state, uint64_t context,
                                                                      const Point3& start, const Point3& end,
                                                                      const FaceFillPolicy& face_fill);

// A captured face the rebuild left alone whose edges were split (`split.replacements`): the same face, with the
// pieces in its loops, under a new id.
void PatchSplitFace(FaceSplitContext& split, const CapturedFace& face);

// The steps of the split on a context built for it; finishes its writer on success.
[[nodiscard]] std::expected<FaceSplitResult, ModelError> ArrangeCoplanarEdges(FaceSplitContext& split);

}  // namespace model::detail
