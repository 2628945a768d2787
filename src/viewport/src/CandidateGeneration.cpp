// Candidates near the pointer: the snap points of the visible edges and guide lines within 8 pixels.
#include "detail/CandidateGeneration.h"

#include <array>
#include <cmath>

#include "detail/CandidateGenerationEdges.h"
#include "detail/CandidateLine.h"
#include "detail/ScreenGeometry.h"
#include "detail/ScreenSquare.h"
#include "viewport/View.h"

namespace viewport::detail {
namespace {

// Collects candidates around the pointer and hands them to OfferCandidate with the snap radius and
// the caller's filter. GenerateCandidates offers the context origin, then runs a generator that
// walks edges, edge crossings, guides and guide crossings. The order matters: the edge walk fills
// visible_edges_ and the guide walk fills guide_lines_, and the crossing steps read those lists. A
// generator is built for one run and keeps references to most of its inputs, so they must stay
// alive until Run returns.
class PointerCandidateGenerator {
 public:
  static constexpr float kSnapPixels = 8.0f;
  // Slightly wider than the snap tolerance, so that the box filter never loses an edge at exactly 8 pixels.
  static constexpr float kEdgeSquareHalfSize = 8.01f;

  PointerCandidateGenerator(const ToolView& view, const QueryScene& scene, const Projection& projection,
                            cgmath::Point2<float> pointer, const cgmath::Affine3<double>& context_transform,
                            const std::optional<cgmath::Point3<double>>& reference, const CandidateFilter& filter,
                            CandidateList& list)
      : view_(view),
        scene_(scene),
        projection_(projection),
        pointer_(pointer),
        axes_{context_transform.XAxis(), context_transform.YAxis(), context_transform.ZAxis()},
        reference_(reference),
        filter_(filter),
        list_(list) {}

  void Run() {
    OfferEdges();
    OfferEdgeIntersections();
    // With guides switched off, their crossings with edges are left out too, not just the guides
    // themselves.
    if (!view_.ShowsGuides()) return;
    OfferGuides();
    OfferGuideIntersections();
  }

 private:
  static bool ShareAnEnd(const EdgeHitRecord& a, const EdgeHitRecord& b) {
    // The comparison is exact, so ends that differ by a rounding error do not count as shared and
    // their crossing is still offered.
    return a.world_start == b.world_start || a.world_start == b.world_end || a.world_end == b.world_start ||
           a.world_end == b.world_end;
  }

  void Offer(Candidate candidate) {
    OfferCandidate(view_, pointer_, std::move(candidate), list_, kSnapPixels, true, filter_);
  }

  void OfferEdges() {
    const ScreenSquare square{&projection_, pointer_, kEdgeSquareHalfSize};
    for (const uint64_t number : scene_.edge_index.QueryScreenSquare(square)) {
      EdgeHitRecord edge = scene_.ResolveEdge(number);
      // A hidden edge is skipped before it reaches visible_edges_, so it takes no part in edge or
      // guide crossings either.
      if (!view_.IsPathVisible(edge.path)) continue;
      // Endpoints need the parent path to attach their vertex to; an edge without one still offers
      // its other points.
      if (const std::optional<model::InstancePath> parent = edge.path.GetParent()) {
        Offer(MakeEndpointCandidate(edge, *parent, false));
        Offer(MakeEndpointCandidate(edge, *parent, true));
      }
      Offer(MakeMidpointCandidate(edge));
      if (const std::optional<cgmath::Point3<double>> on_edge = PointUnderPointer(edge)) {
        Offer(MakeOnEdgeCandidate(edge, *on_edge));
      }
      if (const auto foot = PerpendicularFoot(reference_, axes_, EdgeLine(edge))) {
        Offer(Candidate(*foot, InferenceType::Perpendicular, 1, 0, 0, std::nullopt, edge.element, std::nullopt,
                        edge.path, edge.transform, std::nullopt, {}, {}));
      }
      visible_edges_.numbers.push_back(number);
      // The record is moved away here, so this has to stay the last use of edge in the loop. Edges
      // are kept even if none of their own points was accepted, because a crossing may still be.
      visible_edges_.records.push_back(std::move(edge));
    }
  }

  // The point of the edge whose projection is nearest the pointer, when that is within the snap tolerance.
  std::optional<cgmath::Point3<double>> PointUnderPointer(const EdgeHitRecord& edge) const {
    const ProjectedPoint start = projection_.Project(edge.world_start);
    const ProjectedPoint end = projection_.Project(edge.world_end);
    // With one end not projectable there is no screen segment to measure, so the edge gives no
    // on-edge point; its endpoints and midpoint are offered regardless.
    if (!start.valid || !end.valid) return std::nullopt;
    float t = 0;
    const float distance = ScreenDistanceToSegment(pointer_, start.screen, end.screen, &t);
    // The negated comparison also rejects a NaN distance.
    if (!(distance <= kSnapPixels)) return std::nullopt;
    // t is a fraction of the screen segment, and perspective makes that differ from the fraction
    // along the edge: with ends at depths 1 and 3, the screen midpoint lies a quarter of the way
    // along. Interpolating the world ends by t directly would therefore miss the pointer.
    return projection_.PointAtScreenFraction(edge.world_start, edge.world_end, t);
  }

  void OfferEdgeIntersections() {
    ForEachOverlappingEdgePair(scene_, visible_edges_, [&](const EdgeHitRecord& a, const EdgeHitRecord& b) {
      // Edges that share an end meet there, and the endpoint already stands for that point.
      if (ShareAnEnd(a, b)) return;
      const CandidateLine line = EdgeLine(a);
      if (const auto point = IntersectLines(line, EdgeLine(b))) Offer(MakeIntersectionCandidate(*point, line, &b));
    });
  }

  void OfferGuides() {
    // The ray is needed only for the on-line points; without one, guide points, perpendicular feet
    // and guide crossings are still offered.
    const auto ray = view_.PickRay(pointer_);
    for (const GuideRecord& guide : scene_.guides) {
      if (!view_.IsPathVisible(guide.path)) continue;
      if (guide.element.IsPoint()) {
        Offer(Candidate(guide.world_point, InferenceType::GuidePoint, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt,
                        guide.path, {}, std::nullopt, {}, {}));
        // A guide point has no direction, so it must not go on to the line steps below.
        continue;
      }
      if (!GuideLineNearPointer(guide)) continue;
      // The line holds a pointer to the guide inside scene_.guides, which stays valid as long as
      // that container is not changed during the run.
      const CandidateLine line{nullptr, &guide, guide.world_point, guide.world_direction};
      // Stored before the ray check, so that the guide takes part in crossings even when no pick
      // ray exists.
      guide_lines_.push_back(line);
      if (const auto foot = PerpendicularFoot(reference_, axes_, line)) {
        Offer(Candidate(*foot, InferenceType::Perpendicular, 1, 0, 0, std::nullopt, std::nullopt, std::nullopt,
                        guide.path, guide.transform, std::nullopt, guide.world_point, guide.world_direction));
      }
      if (!ray) continue;
      if (const auto on_line =
              ClosestPointToLine(guide.world_point, guide.world_direction, ray->origin, ray->direction)) {
        // The position is the point of the guide line closest to the pick ray, since in space the
        // two seldom meet exactly.
        Offer(Candidate(*on_line, InferenceType::OnLine, 2, 0, 0, std::nullopt, std::nullopt, std::nullopt, guide.path,
                        {}, std::nullopt, guide.world_point, guide.world_direction));
      }
    }
  }

  // The infinite screen line of the guide passes within the snap tolerance of the pointer; a guide seen end-on
  // has no screen line.
  bool GuideLineNearPointer(const GuideRecord& guide) const {
    const std::optional<cgmath::Point2<float>> nearest =
        PointerOnScreenLine(view_, pointer_, guide.world_point, guide.world_direction);
    return nearest && std::hypot(pointer_.x - nearest->x, pointer_.y - nearest->y) <= kSnapPixels;
  }

  void OfferGuideIntersections() {
    for (size_t i = 0; i < guide_lines_.size(); ++i) {
      const CandidateLine& guide = guide_lines_[i];
      for (const EdgeHitRecord& edge : visible_edges_.records) {
        if (const auto point = IntersectLines(guide, EdgeLine(edge))) {
          Offer(MakeIntersectionCandidate(*point, guide, &edge));
        }
      }
      // Starting at i + 1 pairs each two guides once and never a guide with itself: three guides
      // give 0-1, 0-2 and 1-2.
      for (size_t j = i + 1; j < guide_lines_.size(); ++j) {
        if (const auto point = IntersectLines(guide, guide_lines_[j])) {
          // The null second edge marks a crossing of two guides; the guide-edge case above passes
          // the edge instead.
          Offer(MakeIntersectionCandidate(*point, guide, nullptr));
        }
      }
    }
  }

  const ToolView& view_;
  const QueryScene& scene_;
  const Projection& projection_;
  cgmath::Point2<float> pointer_;
  std::array<cgmath::Vector3<double>, 3> axes_;
  const std::optional<cgmath::Point3<double>>& reference_;
  const CandidateFilter& filter_;
  CandidateList& list_;
  ResolvedEdges visible_edges_;
  std::vector<CandidateLine> guide_lines_;
};

}  // namespace

void GenerateCandidates(const ToolView& view, const QueryScene& scene, const model::InstancePath& active_path,
                        cgmath::Point2<float> pointer, const cgmath::Affine3<double>& context_transform,
                        const std::optional<cgmath::Point3<double>>& reference, const CandidateFilter& filter,
                        CandidateList& list) {
  // Offered before the projection is created, so the origin still gets its chance when that fails
  // and the edge and guide steps are skipped.
  OfferCandidate(view, pointer, MakeOriginCandidate(active_path, context_transform), list,
                 PointerCandidateGenerator::kSnapPixels, true, filter);
  const auto projection = Projection::Create(view.GetCamera(), view.GetSize());
  if (!projection) return;
  PointerCandidateGenerator(view, scene, *projection, pointer, context_transform, reference, filter, list).Run();
}

}  // namespace viewport::detail
