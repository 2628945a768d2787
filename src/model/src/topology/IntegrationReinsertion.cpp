// Geometry integration: the nearby faces, taking the input out and putting its edges back, and carrying the old
// edges' plugin data and curves over to what replaced them.
#include <algorithm>
#include <cmath>

#include "core/detail/ModelState.h"
#include "core/detail/PluginDataMerge.h"
#include "derived/detail/SplitSegment.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/SearchBox.h"
#include "model/StopCheck.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/IntegrationContext.h"
#include "topology/detail/SplitFacesByEdges.h"

namespace model::detail {
namespace {

// Removes the copied geometry from the model and lays its edges again one at a time, letting each
// insertion split what it meets. The new edges have no link to the old, so MapReplacementEdges
// finds them by position, and it must run after ReinsertEdges has laid the last edge, since a
// later one can still cut an earlier. RebuildCurves then reads the replacement lists, whose order
// along each old edge it depends on.
constexpr double kReinsertionSearchGrowth = 2e-9;

const Point3& ReinsertedPosition(const MutationWriter& writer, EntityId vertex) {
  return writer.Read(vertex).payload.Get<VertexRecord>().position;
}

cgmath::BBox3<double> GrownSegmentBox(const Point3& a, const Point3& b) {
  return geometry::GrowSearchBox(cgmath::BBox3<double>::FromCorners(a, b), kReinsertionSearchGrowth);
}

bool IsFiniteSegmentEnd(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

// Halfway between the stored ends: x of 2 and 6 gives 2 + 4 * 0.5 = 4.
Point3 EdgeMidpoint(const MutationWriter& writer, EntityId edge) {
  const EdgeRecord& record = writer.Read(edge).payload.Get<EdgeRecord>();
  const Point3& start = ReinsertedPosition(writer, record.start);
  const Point3& end = ReinsertedPosition(writer, record.end);
  return start + (end - start) * 0.5;
}

// Chooses search boxes by mode. A solid result looks only around the holes of its faces, other
// modes around all edges at once.
void IntegrationContext::CollectNearbyFaces() {
  std::vector<cgmath::BBox3<double>> boxes;
  if (mode == IntegrationMode::kSolidResult) {
    for (const InputFaceCopy& copy : face_copies) {
      // Polygon 0 is the outer outline and is skipped, so a face with three polygons gives two
      // boxes.
      for (size_t hole = 1; hole < copy.polygons.size(); ++hole) boxes.push_back(PolygonsBounds({copy.polygons[hole]}));
    }
  } else if (!edge_copies.empty()) {
    cgmath::BBox3<double> around;
    for (const InputEdgeCopy& copy : edge_copies) {
      around.Grow(copy.start_point);
      around.Grow(copy.end_point);
    }
    boxes.push_back(geometry::GrowSearchBox(around, kReinsertionSearchGrowth));
  }
  if (boxes.empty()) return;

  const FaceIndex& index = state->GetFaceIndex(context);
  for (const cgmath::BBox3<double>& box : boxes) {
    for (const EntityId face : index.FindFacesInBox(box, {})) {
      // A face may lie in several boxes but is noted once.
      if (IsInputFace(face) || nearby_faces.contains(face)) continue;
      const PolygonSet& polygons = index.PolygonsOf(face);
      // Faces with invalid polygons are left out of the nearby set.
      if (extrusion::ValidatePolygon(polygons)) nearby_faces.emplace(face, polygons);
    }
  }
}

// All input is deleted before the first insertion, or the new edges would meet their own old
// copies. On a stop or an error it returns with the input deleted and only some edges back;
// nothing is rolled back here.
std::expected<void, ModelError> IntegrationContext::ReinsertEdges() {
  for (const InputFaceCopy& copy : face_copies) writer.DeleteFaceWithLoops(copy.face);
  for (const InputEdgeCopy& copy : edge_copies) writer.Delete(copy.edge);
  for (const auto& [curve, record] : curve_copies) writer.Delete(curve);
  for (const EntityId vertex : input_vertices) writer.Delete(vertex);

  // Taken after the deletions and before the first insertion, so it marks the entity count from
  // which reinsertion starts.
  id_boundary = state->entities.Count();
  const FaceFillPolicy fill{.fill_faces = true, .accept_loop = {}, .fill_reused_edges = false};
  for (const InputEdgeCopy& copy : edge_copies) {
    if (StopRequested()) return std::unexpected(StoppedError());
    // An edge of no length or off the finite space cannot be inserted; it is replaced by nothing.
    if (!IsFiniteSegmentEnd(copy.start_point) || !IsFiniteSegmentEnd(copy.end_point) ||
        SamePoint(copy.start_point, copy.end_point)) {
      continue;
    }
    const EdgeRecord& edge = copy.record;
    const auto inserted =
        SplitFacesByEdges(*state, context, copy.start_point, copy.end_point, edge.attributes->material, edge.soft,
                          edge.smooth, edge.hidden, edge.attributes->layer, fill);
    if (!inserted) return std::unexpected(inserted.error());
  }
  return {};
}

// Lists for each old edge the edges now lying on it, from its start to its end. An edge from 0 to
// 10 cut at 4 has midpoints 2 and 7, whose sort keys are 10 * 2 = 20 and 10 * 7 = 70.
void IntegrationContext::MapReplacementEdges() {
  for (const InputEdgeCopy& copy : edge_copies) {
    const Point3& a = copy.start_point;
    const Point3& b = copy.end_point;
    // The entry is created even if nothing is found, so an edge that was not laid again maps to an
    // empty list rather than to none.
    std::vector<EntityId>& pieces = replacements[copy.edge];
    for (const EntityId edge : state->EdgesInBox(context, GrownSegmentBox(a, b))) {
      const EdgeRecord& record = writer.Read(edge).payload.Get<EdgeRecord>();
      // The box also catches edges that merely cross or touch the segment; having both ends on it
      // rules those out.
      if (PointOnSegment(ReinsertedPosition(writer, record.start), a, b) &&
          PointOnSegment(ReinsertedPosition(writer, record.end), a, b)) {
        pieces.push_back(edge);
      }
    }
    // Pieces of one segment do not overlap, so their places along it differ.
    std::ranges::sort(pieces, {}, [&](EntityId piece) { return cgmath::Dot(b - a, EdgeMidpoint(writer, piece) - a); });
  }

  for (const InputEdgeCopy& copy : edge_copies) {
    const SharedPluginData& old_data = copy.record.attributes->plugin_data;
    if (!old_data || old_data->empty()) continue;
    // A piece shared by overlapping old edges stands in several lists and gathers the data of each
    // in turn.
    for (const EntityId piece : replacements[copy.edge]) {
      const SharedPluginData& current = writer.Read(piece).payload.Get<EdgeRecord>().attributes->plugin_data;
      SharedPluginData merged = MergeSharedPluginData(current, old_data);
      // An edit is made only when the merge changes something.
      if (!(merged == current))
        writer.Edit(piece).payload.Get<EdgeRecord>().attributes.Set(&EdgeAttributes::plugin_data, std::move(merged));
    }
  }
}

// Makes a new curve from the replacements where they still form one chain; otherwise the pieces
// stay without it.
void IntegrationContext::RebuildCurves() {
  for (const auto& [old_curve, record] : curve_copies) {
    std::vector<EntityId> chain;
    bool one_piece_each = true;
    bool every_edge_mapped = true;
    for (const EntityId edge : CurveEdgeList(record)) {
      const auto pieces = replacements.find(edge);
      // An edge without an entry was not part of the input, so the curve cannot be rebuilt whole.
      if (pieces == replacements.end()) {
        every_edge_mapped = false;
        break;
      }
      // An arc of three edges with one cut in two has four pieces and comes back as a plain curve.
      one_piece_each = one_piece_each && pieces->second.size() == 1;
      chain.insert(chain.end(), pieces->second.begin(), pieces->second.end());
    }
    // The pieces must be loose edges that follow each other in the old direction.
    bool is_chain = every_edge_mapped && !chain.empty();
    for (size_t i = 0; is_chain && i < chain.size(); ++i) {
      const EdgeRecord& piece = writer.Read(chain[i]).payload.Get<EdgeRecord>();
      // A piece already taken by a curve, or one running backwards, breaks the chain.
      is_chain = !piece.curve && (i == 0 || piece.start == writer.Read(chain[i - 1]).payload.Get<EdgeRecord>().end);
    }
    if (!is_chain) continue;

    EntityId curve;
    if (record.type == EntityType::kArcCurve && one_piece_each) {
      // Copying the old record keeps the arc's other values; only its edge list changes.
      ArcCurveRecord arc = record.payload.Get<ArcCurveRecord>();
      arc.edges = chain;
      curve = writer.Create(EntityType::kArcCurve, std::move(arc));
    } else {
      curve = writer.Create(EntityType::kCurve, CurveRecord{chain});
    }
    writer.SetMember(context, ListNumber::kCurves, curve, true);
    // The link back to the curve also keeps a later curve in this loop from claiming the same
    // piece.
    for (const EntityId piece : chain) writer.Edit(piece).payload.Get<EdgeRecord>().curve = curve;
  }
}

}  // namespace model::detail
