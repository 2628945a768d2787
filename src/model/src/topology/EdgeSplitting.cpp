// The second step of a face split: existing edges are split at their parameters, their curves keep complete edge
// lists, and the segment is laid as a chain of pieces that reuses any existing edge joining two of its points.
#include "topology/detail/EdgeSplitting.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
// File-local helpers, named apart from those of the other files compiled in one batch.
namespace edge_splitting {

struct FoundVertex {
  EntityId id;
  bool created;
};

// The first listed vertex within kPlanarTolerance of the point, or a new vertex there, listed for later look-ups.
FoundVertex FindOrMakeVertex(FaceSplitContext& split, const Point3& point) {
  for (const EntityId vertex : split.vertices) {
    if (cgmath::LengthSquared(StoredPosition(split.state, vertex) - point) <= kPlanarTolerance * kPlanarTolerance) {
      return {vertex, false};
    }
  }
  const EntityId vertex = split.writer.Create(EntityType::kVertex, VertexRecord{point});
  split.writer.AddToContext(split.context, vertex);
  split.vertices.push_back(vertex);
  return {vertex, true};
}

EntityId MakeEdge(FaceSplitContext& split, EdgeRecord record) {
  const EntityId edge = split.writer.Create(EntityType::kEdge, std::move(record));
  split.writer.AddToContext(split.context, edge);
  return edge;
}

// Puts the pieces in the place of the split edge in its curve's list; returns the curve when it is an arc.
std::optional<EntityId> ReplaceInCurve(FaceSplitContext& split, EntityId curve, EntityId edge,
                                       const std::vector<EntityId>& pieces) {
  EntityRecord& record = split.writer.Edit(curve);
  const bool arc = record.type == EntityType::kArcCurve;
  std::vector<EntityId>& edges =
      arc ? record.payload.Get<ArcCurveRecord>().edges : record.payload.Get<CurveRecord>().edges;
  if (const auto at = std::ranges::find(edges, edge); at != edges.end()) {
    edges.insert(edges.erase(at), pieces.begin(), pieces.end());
  }
  return arc ? std::optional(curve) : std::nullopt;
}

// The arc's geometry no longer describes its edges: a plain curve with a new id takes them over.
void DemoteArc(FaceSplitContext& split, EntityId arc) {
  std::vector<EntityId> edges = split.writer.Read(arc).payload.Get<ArcCurveRecord>().edges;
  const EntityId curve = split.writer.Create(EntityType::kCurve, CurveRecord{edges});
  split.writer.SetMember(split.context, ListNumber::kCurves, curve, true);
  for (const EntityId edge : edges) split.writer.Edit(edge).payload.Get<EdgeRecord>().curve = curve;
  split.writer.Delete(arc);
}

void SplitArrangedEdges(FaceSplitContext& split) {
  std::vector<EntityId> arcs;
  for (ArrangedEdge& arranged : split.arranged_edges) {
    std::ranges::sort(arranged.params);
    std::vector<EntityId>& pieces = split.replacements[arranged.edge];
    if (arranged.params.size() == 2) {
      pieces = {arranged.edge};
      continue;
    }
    std::vector<EntityId> joints;
    for (const double p : arranged.params) {
      const EntityId vertex =
          FindOrMakeVertex(split, arranged.start_point + (arranged.end_point - arranged.start_point) * p).id;
      if (joints.empty() || joints.back() != vertex) joints.push_back(vertex);
    }
    // Split points that all resolve to the edge's own ends leave it whole; pieces are never of zero length.
    if (joints.size() < 2 || joints == std::vector<EntityId>{arranged.record.start, arranged.record.end}) {
      pieces = {arranged.edge};
      continue;
    }
    split.crossing_vertices.insert(split.crossing_vertices.end(), joints.begin() + 1, joints.end() - 1);
    for (size_t i = 0; i + 1 < joints.size(); ++i) {
      EdgeRecord piece = arranged.record;
      piece.start = joints[i];
      piece.end = joints[i + 1];
      pieces.push_back(MakeEdge(split, std::move(piece)));
    }
    split.writer.Delete(arranged.edge);
    if (const OptionalId curve = arranged.record.curve) {
      if (const auto arc = ReplaceInCurve(split, *curve, arranged.edge, pieces)) {
        if (std::ranges::find(arcs, *arc) == arcs.end()) arcs.push_back(*arc);
      }
    }
  }
  for (const EntityId arc : arcs) DemoteArc(split, arc);
}

void LaySegmentPieces(FaceSplitContext& split) {
  std::vector<double>& params = split.segment_params;
  bool previous_new = false;
  bool laid_any = false;
  for (size_t j = 0; j + 1 < params.size(); ++j) {
    const Point3 a = split.start + (split.end - split.start) * params[j];
    const Point3 b = split.start + (split.end - split.start) * params[j + 1];
    const FoundVertex va = FindOrMakeVertex(split, a);
    const FoundVertex vb = FindOrMakeVertex(split, b);
    if (va.id == vb.id) continue;  // never an edge of zero length

    std::optional<EntityId> reused;
    if (!va.created && !vb.created) {
      const std::span<const EntityId> joining = split.state.EdgesBetween(split.context, va.id, vb.id);
      if (!joining.empty()) reused = joining.front();
    }
    const bool piece_new = !reused.has_value();
    if (laid_any && (piece_new || previous_new)) split.crossing_vertices.push_back(va.id);
    if (!laid_any) split.first_piece_new = piece_new;
    split.last_piece_new = piece_new;

    if (reused) {
      split.segment_edges.push_back(*reused);
      if (split.face_fill.fill_reused_edges) split.fill_edges.insert(*reused);
    } else {
      EdgeRecord piece;
      piece.start = va.id;
      piece.end = vb.id;
      piece.attributes.Set(&EdgeAttributes::material, split.material);
      piece.soft = split.soft;
      piece.smooth = split.smooth;
      piece.hidden = split.hidden;
      piece.attributes.Set(&EdgeAttributes::layer, split.layer);
      const EntityId edge = MakeEdge(split, std::move(piece));
      split.segment_edges.push_back(edge);
      split.fill_edges.insert(edge);
    }
    previous_new = piece_new;
    laid_any = true;
  }
}

}  // namespace edge_splitting

void SplitEdgesAndLaySegment(FaceSplitContext& split) {
  using namespace edge_splitting;
  std::ranges::sort(split.segment_params);
  SplitArrangedEdges(split);
  LaySegmentPieces(split);
}

}  // namespace model::detail
