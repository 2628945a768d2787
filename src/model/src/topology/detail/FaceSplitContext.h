// The working state of one face split: the inserted segment, the attributes of its new edges, and what each step
// of the split finds and makes, from the nearby edges to the captured faces.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/LoopEdges.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/PlanarPolygon.h"
#include "model/IdHash.h"
#include "topology/detail/FaceFillPolicy.h"

namespace model::detail {

class ModelState;
struct ContextContents;

// An existing edge near the segment, copied before the split changes it, with the parameters (0 at its start
// vertex, 1 at its end) at which it must be split.
struct ArrangedEdge {
  EntityId edge;
  // The edge as it was: its vertices and every attribute its pieces inherit (the plugin data stays shared).
  EdgeRecord record;
  Point3 start_point;
  Point3 end_point;
  std::vector<double> params{0.0, 1.0};
};

// An affected face, copied before the split changes it.
struct CapturedFace {
  EntityId face;
  // Outer loop first, naming the edges as they were at capture.
  std::vector<LoopEdges> loops;
  FaceAttributes attributes;
  bool hidden = false;
};

// Lives for one call of the face split. Building it opens the split's edit scope; destroying it without finishing
// the writer rolls back every change of the split.
struct FaceSplitContext {
  FaceSplitContext(ModelState& state, uint64_t context, const Point3& start, const Point3& end,
                   std::optional<EntityId> material, bool soft, bool smooth, bool hidden, std::optional<EntityId> layer,
                   const FaceFillPolicy& face_fill);
  FaceSplitContext(const FaceSplitContext&) = delete;
  FaceSplitContext& operator=(const FaceSplitContext&) = delete;

  ModelState& state;
  uint64_t context;
  Point3 start;  // split parameter 0
  Point3 end;    // split parameter 1
  // Attributes of every edge the split creates for the segment.
  std::optional<EntityId> material;
  bool soft;
  bool smooth;
  bool hidden;
  std::optional<EntityId> layer;
  const FaceFillPolicy& face_fill;
  // Only lays the segment's edges and leaves every face as it was, even those of the edges it split: the caller
  // captured every face the segment may touch, and splits and patches them itself once every segment is in.
  bool lay_only = false;
  MutationWriter writer;

  // Faces the rebuild created less those it deleted.
  int32_t net_faces = 0;
  // Vertices near the segment, then every vertex the split creates; looked up in this order.
  std::vector<EntityId> vertices;
  std::vector<ArrangedEdge> arranged_edges;
  // Split parameters along the segment; sorted once the edges are split.
  std::vector<double> segment_params{0.0, 1.0};
  // Per arranged edge, the edges that now stand for it: itself, or its pieces from its start to its end.
  std::map<EntityId, std::vector<EntityId>> replacements;
  // The edges that lie on the segment, from its start to its end.
  std::vector<EntityId> segment_edges;
  // Where the segment met existing geometry: interior vertices of split edges, then the segment's interior split
  // vertices where a new piece begins or ends.
  std::vector<EntityId> crossing_vertices;
  bool first_piece_new = false;
  bool last_piece_new = false;
  // Edges of the segment whose neighbouring regions may be filled or split.
  std::unordered_set<EntityId> fill_edges;
  // The distinct planes through the segment and a neighbouring edge, and per plane the distance from the segment's
  // line of the edge that defined it.
  std::vector<Plane> planes;
  std::vector<double> plane_spans;
  // Copies of the affected faces in ascending id, and those the rebuild replaced or deleted.
  std::vector<CapturedFace> captured_faces;
  std::unordered_set<EntityId> replaced_faces;
  // When set, the only captured faces the rebuild of a plane looks at, as ascending indices into captured_faces.
  std::optional<std::span<const size_t>> candidate_faces;

  const ContextContents& Contents() const;
  // Live in this context and both end points within kPlanarTolerance of the plane.
  [[nodiscard]] bool EdgeLiesInPlane(const Plane& plane, EntityId edge) const;
  // The vertices the insertion created or used: the ends of the segment's edges and of the pieces of split edges,
  // ascending and once each.
  [[nodiscard]] std::vector<EntityId> SeedVertices() const;
  // Once the segment is laid: it became one new edge that split nothing, with an end no other edge reaches. Such
  // an edge only grows a dangling chain: it closes no region and crosses nothing.
  [[nodiscard]] bool OnlyGrowsChain() const;
};

// Adds the start and end vertex of each edge to `vertices`.
void AddEdgeEndpoints(const ModelState& state, std::span<const EntityId> edges, std::set<EntityId>& vertices);

}  // namespace model::detail
