// The candidate at a known model point: what geometry it coincides with, within tight model tolerances.
#include "detail/CandidateAtPoint.h"

#include <algorithm>

#include "detail/CandidateGenerationEdges.h"
#include "detail/CandidateLine.h"
#include "detail/FaceRayHit.h"
#include "detail/PointVisibility.h"
#include "detail/ViewFilter.h"
#include "foundation/geometry/PolygonNormal.h"
#include "viewport/View.h"

namespace viewport::detail {
namespace {

// Finds the best visible candidate at one model point by trying the context origin, then nearby
// edges, then crossings of edges through the point, and last the faces. Consider is the gate these
// all pass: it holds the winner in result_ and tests visibility only when a candidate has a better
// rank class than the one held. The edges are resolved once and shared by the edge step and the
// crossing step. CandidateAtPoint builds a fresh finder per call, because Run moves the result
// out.
class PointCandidateFinder {
 public:
  static constexpr double kExactTolerance = 1e-7;
  // Wider than the exact tolerance because it only gathers index entries; the steps that follow
  // measure each one again more tightly.
  static constexpr double kIndexTolerance = 1e-5;

  PointCandidateFinder(const ToolView& view, const QueryScene& scene, const cgmath::Point3<double>& point)
      : view_(view), filter_(view.Filter()), scene_(scene), point_(point), visibility_(filter_, scene) {}

  std::optional<Candidate> Run(const model::InstancePath& active_path,
                               const cgmath::Affine3<double>& context_transform) {
    if (cgmath::Distance(point_, context_transform({0, 0, 0})) <= kExactTolerance) {
      Consider(MakeOriginCandidate(active_path, context_transform));
    }
    const ResolvedEdges edges = VisibleEdgesNear();
    ConsiderEdges(edges);
    ConsiderEdgeIntersections(edges);
    // A held result always has a rank class at least as good as a face's.
    if (!result_ && view_.FacesPickable()) ConsiderFaces();
    return std::move(result_);
  }

 private:
  // Grows with length but never drops below the exact tolerance: an edge 50 long gets 5e-6, one
  // 0.1 long gets 1e-7.
  static double EdgeTolerance(const EdgeHitRecord& edge) {
    return kExactTolerance * std::max(1.0, cgmath::Distance(edge.world_start, edge.world_end));
  }

  // The first visible candidate of the lowest rank class wins; a later one of the same class never replaces it.
  void Consider(Candidate candidate) {
    // Rank is compared first to spare the visibility test. A midpoint (class 1) replaces an
    // on-edge point (class 2), while an endpoint cannot replace the origin, as both are class 0. A
    // hidden candidate is not stored, so it does not block a worse but visible one.
    if (result_ && candidate.rankClass >= result_->rankClass) return;
    if (visibility_.IsVisible(candidate.position, candidate.path)) result_ = std::move(candidate);
  }

  ResolvedEdges VisibleEdgesNear() const {
    ResolvedEdges edges;
    for (const uint64_t number : scene_.edge_index.FindNear({point_, kIndexTolerance})) {
      EdgeHitRecord edge = scene_.ResolveEdge(number);
      if (!view_.IsPathVisible(edge.path)) continue;
      // Numbers and records are filled in step, so that index k means the same edge in both; the
      // pair search relies on this.
      edges.numbers.push_back(number);
      edges.records.push_back(std::move(edge));
    }
    return edges;
  }

  void ConsiderEdges(const ResolvedEdges& edges) {
    for (const EdgeHitRecord& edge : edges.records) {
      const double tolerance = EdgeTolerance(edge);
      // An endpoint's path is built by attaching the vertex to the parent path, so an edge path
      // without a parent yields no endpoints but can still yield a midpoint or an on-edge point.
      if (const std::optional<model::InstancePath> parent = edge.path.GetParent()) {
        if (cgmath::Distance(point_, edge.world_start) <= tolerance)
          Consider(MakeEndpointCandidate(edge, *parent, false));
        if (cgmath::Distance(point_, edge.world_end) <= tolerance) Consider(MakeEndpointCandidate(edge, *parent, true));
      }
      Candidate midpoint = MakeMidpointCandidate(edge);
      if (cgmath::Distance(point_, midpoint.position) <= tolerance) Consider(std::move(midpoint));
      const double t = SegmentParameter(edge);
      // The unclamped parameter limits how far past an end the foot may fall, and the clamped
      // distance then decides whether the point is on the segment.
      if (t >= -1e-7 && t <= 1.0000001 && DistanceToSegment(edge, t) <= tolerance) {
        Consider(MakeOnEdgeCandidate(edge, point_));
      }
    }
  }

  // Of the point's foot on the edge's line, not clamped; 0 for an edge of no length.
  double SegmentParameter(const EdgeHitRecord& edge) const {
    const cgmath::Vector3<double> along = edge.world_end - edge.world_start;
    const double length_squared = cgmath::LengthSquared(along);
    // For an edge from (0,0,0) to (2,0,0) and the point (1,0,0) this is 2 / 4 = 0.5. The zero case
    // avoids dividing by zero, and the distance is then measured from the start.
    return length_squared == 0 ? 0 : cgmath::Dot(point_ - edge.world_start, along) / length_squared;
  }

  // From the point to where the clamped parameter lies on the segment.
  double DistanceToSegment(const EdgeHitRecord& edge, double t) const {
    const double clamped = std::clamp(t, 0.0, 1.0);
    return cgmath::Distance(point_, edge.world_start + clamped * (edge.world_end - edge.world_start));
  }

  void ConsiderEdgeIntersections(const ResolvedEdges& near) {
    ResolvedEdges through;
    for (size_t k = 0; k < near.records.size(); ++k) {
      const EdgeHitRecord& edge = near.records[k];
      // Edges that the index found near but that miss the point are dropped here, so the pair
      // search runs on those passing through it.
      if (DistanceToSegment(edge, SegmentParameter(edge)) > EdgeTolerance(edge)) continue;
      through.numbers.push_back(near.numbers[k]);
      through.records.push_back(edge);
    }
    ForEachOverlappingEdgePair(scene_, through, [&](const EdgeHitRecord& a, const EdgeHitRecord& b) {
      const CandidateLine line = EdgeLine(a);
      const std::optional<cgmath::Point3<double>> crossing = IntersectLines(line, EdgeLine(b));
      // Nearly parallel edges can both pass the point and yet cross some way off, so the crossing
      // itself is measured too, here without scaling by length.
      if (crossing && cgmath::Distance(*crossing, point_) <= kExactTolerance) {
        Consider(MakeIntersectionCandidate(*crossing, line, &b));
      }
    });
  }

  void ConsiderFaces() {
    for (const uint64_t number : scene_.face_index.FindNear({point_, kIndexTolerance})) {
      const FaceHitRecord face = scene_.ResolveFace(number);
      if (face.world_loops.empty() || !view_.IsPathVisible(face.path)) continue;
      const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(face.world_loops.front());
      if (!normal) continue;
      // The ray starts one normal behind the point and runs along the normal, so it passes through
      // the point: for (0,0,5) and normal (0,0,1) it starts at (0,0,4). A hit elsewhere than at
      // the point is rejected on the next line.
      const std::optional<cgmath::Point3<double>> hit = IntersectRayWithFaceHit({point_ - *normal, *normal}, face);
      if (!hit || cgmath::Distance(*hit, point_) > kExactTolerance) continue;
      // The candidate takes the queried point, not the computed hit, so no rounding from the ray
      // test enters the result.
      Consider(Candidate(point_, InferenceType::OnFace, 3, 0, 0, std::nullopt, std::nullopt, face.element, face.path,
                         face.transform, normal, {}, {}));
    }
  }

  const ToolView& view_;
  // Must stay declared before visibility_, which is constructed from it; members are initialised
  // in declaration order.
  const ViewFilter filter_;
  const QueryScene& scene_;
  const cgmath::Point3<double>& point_;
  PointVisibilityTester visibility_;
  std::optional<Candidate> result_;
};

}  // namespace

std::optional<Candidate> CandidateAtPoint(const ToolView& view, const QueryScene& scene,
                                          const model::InstancePath& active_path,
                                          const cgmath::Affine3<double>& context_transform,
                                          const cgmath::Point3<double>& point) {
  return PointCandidateFinder(view, scene, point).Run(active_path, context_transform);
}

}  // namespace viewport::detail
