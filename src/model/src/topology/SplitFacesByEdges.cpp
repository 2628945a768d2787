// The face split: one straight segment put into a drawing context, with the topology around it brought up to
// date in one edit scope.
#include "topology/detail/SplitFacesByEdges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/WorldReach.h"
#include "model/ValueChecks.h"
#include "topology/detail/AffectedFaces.h"
#include "topology/detail/CoplanarRebuild.h"
#include "topology/detail/EdgeSplitting.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/SegmentIntersection.h"
#include "topology/detail/SegmentPlanes.h"

namespace model::detail {

// Puts a segment into a context in stages that share one FaceSplitContext: contacts, cutting and
// laying edges, planes, capture of affected faces, coplanar rebuild, then patching. Later stages
// read what earlier ones left in the context, so their order is fixed. A full split runs them
// through ArrangeCoplanarEdges; laying for a run goes through LayForRun, which leaves out the
// capture and hands back a LaidSegment. Patching remakes a captured face with the pieces of its
// cut edges and leaves a face without cut edges as it is.
void PatchSplitFace(FaceSplitContext& split, const CapturedFace& face) {
  std::vector<LoopEdges> loops;
  bool replaced_any = false;
  for (const LoopEdges& captured : face.loops) {
    LoopEdges& loop = loops.emplace_back();
    for (size_t i = 0; i < captured.edges.size(); ++i) {
      const bool reversed = captured.reversed[i];
      const auto replaced = split.replacements.find(captured.edges[i]);
      // An entry with fewer than two pieces counts as uncut: the loop keeps the captured edge and
      // the face is not remade on its account.
      if (replaced == split.replacements.end() || replaced->second.size() < 2) {
        loop.edges.push_back(captured.edges[i]);
        loop.reversed.push_back(reversed);
        continue;
      }
      replaced_any = true;
      const std::vector<EntityId>& pieces = replaced->second;
      if (reversed) {
        // The pieces are listed along the edge, so a loop that runs against it meets them last to
        // first: an edge cut into a, b, c enters a reversed loop as c, b, a, each flagged
        // reversed.
        loop.edges.insert(loop.edges.end(), pieces.rbegin(), pieces.rend());
      } else {
        loop.edges.insert(loop.edges.end(), pieces.begin(), pieces.end());
      }
      loop.reversed.insert(loop.reversed.end(), pieces.size(), reversed);
    }
  }
  if (!replaced_any) return;
  split.writer.CreateFace(split.context, loops, face.attributes, face.hidden);
  split.writer.DeleteFaceWithLoops(face.face);
}

// File-local helpers, named apart from those of the other files compiled in one batch.
namespace face_split {

// The steps after the segment's edges are laid and its planes found.
std::expected<FaceSplitResult, ModelError> RebuildAndFinish(FaceSplitContext& split) {
  if (!split.lay_only) CaptureAffectedFaces(split);
  if (auto rebuilt = RebuildCoplanarFaces(split); !rebuilt) return std::unexpected(std::move(rebuilt.error()));
  for (const CapturedFace& face : split.captured_faces) {
    // Faces the rebuild has replaced are passed over; patching them too would create a second face
    // from the same captured loops.
    if (!split.replaced_faces.contains(face.face)) PatchSplitFace(split, face);
  }
  split.writer.Finish();
  return FaceSplitResult{.segment_edges = split.segment_edges,
                         .faces_added = split.net_faces > 0,
                         .crossing_vertices = split.crossing_vertices,
                         .first_piece_new = split.first_piece_new,
                         .last_piece_new = split.last_piece_new};
}

// Lays the segment's edges for a LaidRun, which captured the faces first and patches them itself; with
// `note_planes`, notes the planes SplitFacesByEdges would rebuild.
std::expected<LaidSegment, ModelError> LayForRun(FaceSplitContext& split, bool note_planes) {
  // RebuildAndFinish reads this to skip the capture, so it has to be set before that call.
  split.lay_only = true;
  FindSegmentContacts(split);
  SplitEdgesAndLaySegment(split);
  LaidSegment laid;
  if (note_planes) laid.only_grows_chain = split.OnlyGrowsChain();
  if (note_planes && !laid.only_grows_chain) {
    // CollectSegmentPlanes is called without the ordering step because planes[k] and
    // plane_spans[k] are read as pairs below; ordering rewrites the planes alone and would break
    // the pairing.
    CollectSegmentPlanes(split);
    const double length = cgmath::Length(split.end - split.start);
    for (size_t k = 0; k < split.planes.size(); ++k) {
      const Plane& plane = split.planes[k];
      // Three points stand for the plane, spread as wide as the geometry that fixed it. With a
      // segment of length 2 and a span of 3 they are the origin, the point 2 along the x axis and
      // the point 3 along the y axis.
      laid.plane_points.push_back(
          {plane.origin, plane.origin + plane.x_axis * length, plane.origin + plane.y_axis * split.plane_spans[k]});
    }
    // Emptied once noted, so that the rebuild below finds no planes from this search to work on.
    split.planes.clear();
    split.plane_spans.clear();
  }
  laid.fill_edges.assign(split.fill_edges.begin(), split.fill_edges.end());
  for (const auto& [edge, pieces] : split.replacements) {
    if (pieces.size() > 1) laid.split_edges.emplace_back(edge, pieces);
  }
  auto finished = RebuildAndFinish(split);
  if (!finished) return std::unexpected(std::move(finished.error()));
  laid.split = std::move(*finished);
  return laid;
}

}  // namespace face_split

// The contacts supply the parameters at which edges are cut, and the plane search looks up the
// faces of a cut edge through `replacements`, so it has to follow the cutting.
std::expected<FaceSplitResult, ModelError> ArrangeCoplanarEdges(FaceSplitContext& split) {
  FindSegmentContacts(split);
  SplitEdgesAndLaySegment(split);
  // A dangling chain grown beside no face rebuilds nothing in any plane through it, so its planes are not looked
  // for: finding them walks every edge along the line the chain continues.
  if (!split.OnlyGrowsChain() || !CapturesNoFaceInAnyPlane(split)) FindSegmentPlanes(split);
  return face_split::RebuildAndFinish(split);
}

std::optional<ModelError> SegmentEndsError(ModelState& state, uint64_t context, const Point3& start,
                                           const Point3& end) {
  // The square of 1e-9: ends 5e-10 apart give 2.5e-19 and are refused. This keeps the segment's
  // length above zero, which the contact and plane searches divide by.
  constexpr double kSamePointSquared = 1e-18;
  // A NaN fails the comparisons and an infinity exceeds the largest double, so both count as not
  // finite.
  const auto finite = [](const Point3& p) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    return std::abs(p.x) <= kLargest && std::abs(p.y) <= kLargest && std::abs(p.z) <= kLargest;
  };
  // Tested for finite ends alone, so a NaN or infinity gets the geometry error below. Coming
  // first, it also makes two equal points out of range report the range error.
  if (finite(start) && finite(end) && !PointsStayInRange(state, context, std::array{start, end})) {
    return ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("edge endpoints"), {}, {context});
  }
  if (!finite(start) || !finite(end) || cgmath::LengthSquared(end - start) <= kSamePointSquared) {
    return ModelError(ModelError::kGeometry, "edge endpoints must be finite and distinct", {}, {context});
  }
  return std::nullopt;
}

std::expected<LaidSegment, ModelError> LaySegmentNotingPlanes(ModelState& state, uint64_t context, const Point3& start,
                                                              const Point3& end, std::optional<EntityId> material,
                                                              const FaceFillPolicy& face_fill) {
  FaceSplitContext split(state, context, start, end, material, false, false, false, std::nullopt, face_fill);
  return face_split::LayForRun(split, true);
}

std::expected<LaidSegment, ModelError> LaySegmentForRun(ModelState& state, uint64_t context, const Point3& start,
                                                        const Point3& end, const FaceFillPolicy& face_fill) {
  FaceSplitContext split(state, context, start, end, std::nullopt, false, false, false, std::nullopt, face_fill);
  return face_split::LayForRun(split, false);
}

std::expected<FaceSplitResult, ModelError> SplitFacesByEdges(ModelState& state, uint64_t context, const Point3& start,
                                                             const Point3& end, std::optional<EntityId> material,
                                                             bool soft, bool smooth, bool hidden,
                                                             std::optional<EntityId> layer,
                                                             const FaceFillPolicy& face_fill) {
  FaceSplitContext split(state, context, start, end, material, soft, smooth, hidden, layer, face_fill);
  return ArrangeCoplanarEdges(split);
}

}  // namespace model::detail
