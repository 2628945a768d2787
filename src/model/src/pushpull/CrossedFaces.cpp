// Faces met at a junction that the sweep passes through: the planned faces they cut are split along the cut
// lines, and each such face is split into its parts inside and outside the swept volume.
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "extrusion/detail/PolygonCuts.h"
#include "extrusion/detail/RegionSelection.h"
#include "pushpull/detail/ExtrudePlanner.h"
#include "pushpull/detail/PlannerGeometry.h"

namespace model::detail {
namespace {

// Splits planned polygons and existing faces against each other where the sweep passes through a
// junction face. SplitCrossedFaces intersects a crossed face with the planned polygons, divides
// the polygons by the side of the crossed plane they lie on, then divides the crossed face by the
// swept volume. Both divisions go through SplitBySides, and PiecesFollowCuts then rejects pieces
// bounded by anything but old borders and cuts. The results go into plan_, so the planned polygons
// must already be there when it runs.
ModelError PartialCrossing() {
  return ModelError::Geometry("extrusion would partly cross a face meeting it at a junction");
}

// Turns frame coordinates back into a point on the frame's plane: (2, 3) becomes the origin plus 2
// x axes and 3 y axes.
Point3 Lift(const Plane& frame, cgmath::Point2<double> p) {
  return frame.origin + frame.x_axis * p.x + frame.y_axis * p.y;
}

Point3 Midpoint(const Point3& a, const Point3& b) {
  return a + (b - a) * 0.5;
}

// A cut is passed as a loop of two points, so that cuts and polygon borders are judged by the same
// boundary test.
bool OnSomeCut(std::span<const PlannedSegment> cuts, const Point3& point) {
  return std::ranges::any_of(cuts, [&](const PlannedSegment& cut) {
    const PolygonSet segment{{cut.start, cut.end}};
    return extrusion::PointOnBoundary(segment, point);
  });
}

// Every edge of every piece lies on the polygon's boundary or on a cut.
bool PiecesFollowCuts(const std::vector<PolygonSet>& pieces, const PolygonSet& boundary,
                      std::span<const PlannedSegment> cuts) {
  for (const PolygonSet& piece : pieces) {
    for (const auto& loop : piece) {
      for (size_t i = 0; i < loop.size(); ++i) {
        // The middle is tested because the ends prove too little: the diagonal of a unit square
        // has both ends on the border, but its middle (0.5, 0.5) is not.
        const Point3 mid = Midpoint(loop[i], loop[(i + 1) % loop.size()]);
        if (!extrusion::PointOnBoundary(boundary, mid) && !OnSomeCut(cuts, mid)) return false;
      }
    }
  }
  return true;
}

// Sums triangle fans signed against the frame normal, so loops wound the other way subtract: a 4
// by 4 loop with a 1 by 1 hole wound against it gives 15. Loops of fewer than three points add
// nothing.
double PieceArea(const PolygonSet& piece) {
  const Vector3 normal = MakePolygonFrame(piece).normal;
  double area = 0.0;
  for (const auto& loop : piece) {
    Vector3 sum{};
    for (size_t k = 1; k + 1 < loop.size(); ++k) sum = sum + cgmath::Cross(loop[k] - loop[0], loop[k + 1] - loop[0]);
    area += cgmath::Dot(sum, normal) * 0.5;
  }
  return area;
}

// Adds the cuts as bare lines to the polygon's own outline, then selects the regions inside the
// outline. Pieces where first_side holds come first in the result, followed by the others.
std::expected<std::vector<PolygonSet>, ModelError> SplitBySides(const PolygonSet& loops,
                                                                std::span<const PlannedSegment> cuts,
                                                                const std::function<bool(const Point3&)>& first_side) {
  const Plane frame = MakePolygonFrame(loops);
  extrusion::PolygonSetList input{loops};
  for (const PlannedSegment& cut : cuts) input.push_back({{cut.start, cut.end}});
  std::vector<PolygonSet> pieces;
  const ProjectedFacePolygon in_loops(loops, frame);
  // One pass per side keeps regions that touch along a cut in separate pieces.
  for (const bool wanted : {true, false}) {
    auto regions = extrusion::SelectValidRegions(input, frame, [&](cgmath::Point2<double> p) {
      return in_loops.Holds(p) && first_side(Lift(frame, p)) == wanted;
    });
    if (!regions) return std::unexpected(std::move(regions.error()));
    std::ranges::move(*regions, std::back_inserter(pieces));
  }
  return pieces;
}

}  // namespace

std::expected<void, ModelError> ExtrudePlanner::SplitCrossedFaces() {
  const Vector3 n = face_frame_.normal;
  for (const EntityId crossed : crossed_faces_) {
    const PlannedFace crossed_face = FacePolygons(crossed);
    const Plane crossed_frame = MakePolygonFrame(crossed_face.loops);
    std::vector<PlannedSegment> all_cuts;
    // The count is fixed here, so pieces appended below are not cut again by the same face; the
    // next crossed face does see them.
    const size_t count = plan_.polygons.size();
    for (size_t index = 0; index < count; ++index) {
      // A copy, because the push_back below may move the storage of plan_.polygons while the loops
      // are still in use.
      const PolygonSet loops = plan_.polygons[index].loops;
      std::vector<PlannedSegment> cuts;
      for (const auto& segment : extrusion::PolygonIntersectionSegments(loops, crossed_face.loops)) {
        const Point3 mid = Midpoint(segment[0], segment[1]);
        // A segment on both borders divides neither polygon.
        if (extrusion::PointOnBoundary(loops, mid) && extrusion::PointOnBoundary(crossed_face.loops, mid)) continue;
        cuts.push_back({segment[0], segment[1]});
      }
      // Collected before the check below, since a cut along the planned polygon's border can still
      // run through the inside of the crossed face.
      all_cuts.insert(all_cuts.end(), cuts.begin(), cuts.end());
      // Also true without cuts, so a polygon the face does not meet is left alone here.
      if (std::ranges::all_of(cuts, [&](const PlannedSegment& cut) {
            return extrusion::PointOnBoundary(loops, Midpoint(cut.start, cut.end));
          })) {
        continue;
      }
      for (const PlannedSegment& cut : cuts) {
        for (const Point3& end : {cut.start, cut.end}) {
          if (extrusion::PointOnBoundary(loops, end)) continue;
          // The count includes the cut itself, so a value of 1 means that the cut ends loose
          // inside the polygon and can't separate it.
          const auto meeting = std::ranges::count_if(cuts, [&](const PlannedSegment& other) {
            return SamePoint(other.start, end) || SamePoint(other.end, end);
          });
          if (meeting < 2) return std::unexpected(PartialCrossing());
        }
      }
      auto pieces = SplitBySides(loops, cuts, [&](const Point3& point) {
        return cgmath::Dot(point - crossed_frame.origin, crossed_frame.normal) > 0.0;
      });
      if (!pieces) return std::unexpected(std::move(pieces.error()));
      if (pieces->size() < 2 || !PiecesFollowCuts(*pieces, loops, cuts)) return std::unexpected(PartialCrossing());
      // The largest piece takes over the polygon's place in the list and the others are appended.
      // With areas 1, 5 and 3 the first two pieces swap places; on a tie the earlier one stays.
      size_t best = 0;
      double best_area = PieceArea((*pieces)[0]);
      for (size_t k = 1; k < pieces->size(); ++k) {
        const double area = PieceArea((*pieces)[k]);
        if (area > best_area) {
          best = k;
          best_area = area;
        }
      }
      std::swap((*pieces)[0], (*pieces)[best]);
      // Copied before the loops are replaced, so the appended pieces carry the same attributes.
      PlannedFace original = plan_.polygons[index];
      plan_.polygons[index].loops = std::move((*pieces)[0]);
      for (size_t k = 1; k < pieces->size(); ++k) {
        original.loops = std::move((*pieces)[k]);
        plan_.polygons.push_back(original);
      }
    }
    if (all_cuts.empty()) continue;

    // The open height range of the sweep, without its end planes: a distance of 5 gives just above
    // 0 to just below 5, and -3 gives just above -3 to just below 0.
    const double lo = std::min(distance_, 0.0) + kPlanarTolerance;
    const double hi = std::max(distance_, 0.0) - kPlanarTolerance;
    auto pieces = SplitBySides(crossed_face.loops, all_cuts, [&](const Point3& point) {
      const double h = cgmath::Dot(point - face_frame_.origin, n);
      if (!(lo < h && h < hi)) return false;
      // Slides the point back along the normal into the face's plane, where being inside the sweep
      // means being inside the face.
      return PointInFacePolygon(face_loops_, face_frame_, face_frame_.Project(point - n * h));
    });
    if (!pieces) return std::unexpected(std::move(pieces.error()));
    if (!PiecesFollowCuts(*pieces, crossed_face.loops, all_cuts)) return std::unexpected(PartialCrossing());
    // A single piece means that the cuts did not divide the face, so it is not replaced.
    if (pieces->size() >= 2) {
      plan_.replaced_faces.insert(crossed);
      for (PolygonSet& piece : *pieces) plan_.polygons.push_back({std::move(piece), crossed_face.attributes});
    }
    // The planner works in transformed coordinates, so the cuts are mapped back before they are
    // stored.
    for (const PlannedSegment& cut : all_cuts) {
      plan_.cut_edges.push_back(
          {inverse_transform_.TransformPoint(cut.start), inverse_transform_.TransformPoint(cut.end)});
    }
  }
  return {};
}

}  // namespace model::detail
