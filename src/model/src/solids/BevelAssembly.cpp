// The end of a bevel planning: the strips that take the beveled edges' place, the corner faces turned to agree
// with their neighbours, and the plan in context coordinates with its seams, edge origins and preview.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/PolygonValidation.h"
#include "solids/detail/BevelPlanner.h"
#include "solids/detail/BevelRefusal.h"

namespace model {

// Turns the pieces of a bevel into a finished plan. Strips are built from the two end profiles of
// an edge and join the other new faces, corner patches are then flipped where their winding
// clashes with those faces, and the whole is converted from the planning frame to context
// coordinates. The steps share new_faces_ and smooth_segments_, so patches can be oriented only
// once their neighbours are there, and assembly comes last. The preview polygons stay in the
// planning frame.
const std::vector<BevelPreviewPolygon>& GetBevelPreview(const detail::BevelPlanData& plan) {
  return plan.preview;
}

}  // namespace model

namespace model::detail {

namespace {

using BevelDirectedSegment = std::pair<Point3, Point3>;

// Passes the ends on in the order given, so p to q and q to p are different keys;
// OrientCornerFaces depends on that difference.
struct BevelDirectedSegmentLess {
  bool operator()(const BevelDirectedSegment& a, const BevelDirectedSegment& b) const {
    return PointSegmentLess{}({a.first, a.second}, {b.first, b.second});
  }
};

// Visits the sides of every loop, including the closing one, until `visit` returns true, which
// ends the walk over all loops and not just the current one.
template <typename Visit>
void ForEachBevelSegment(const BevelFace& face, Visit&& visit) {
  for (const std::vector<BevelPoint>& loop : face.loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      if (visit(BevelDirectedSegment{loop[i].position, loop[(i + 1) % loop.size()].position})) return;
    }
  }
}

}  // namespace

// Lays one quad between each pair of neighbouring profile points, so both profiles need Count() +
// 1 points. The strip takes its attributes from face_a, and reversed_a decides the winding of its
// quads.
void BevelPlanner::BuildStrip(const BeveledEdge& edge) {
  const BevelProfilePoints& s = edge.start_profile;
  const BevelProfilePoints& t = edge.end_profile;
  BevelFace strip{{}, face_infos_.at(edge.face_a).record, false, false};
  const auto count = static_cast<size_t>(Count());
  for (size_t i = 0; i < count; ++i) {
    std::vector<BevelPoint> quad{t[i], s[i], s[i + 1], t[i + 1]};
    if (edge.reversed_a) std::ranges::reverse(quad);
    strip.loops.push_back(std::move(quad));
  }
  if (options_.profile == BevelProfile::kFillet && count > 1) {
    for (size_t i = 1; i < count; ++i) smooth_segments_.insert(MakePointSegment(s[i].position, t[i].position));
    for (size_t i = 0; i < count; ++i) {
      if (edge.start_rounded) smooth_segments_.insert(MakePointSegment(s[i].position, s[i + 1].position));
      if (edge.end_rounded) smooth_segments_.insert(MakePointSegment(t[i].position, t[i + 1].position));
    }
  }
  new_faces_.push_back(std::move(strip));
}

void BevelPlanner::OrientCornerFaces() {
  std::set<BevelDirectedSegment, BevelDirectedSegmentLess> neighbours;
  for (const BevelFace& face : new_faces_) {
    // Patches are left out because their own winding is not settled yet.
    if (face.patch) continue;
    ForEachBevelSegment(face, [&neighbours](const BevelDirectedSegment& segment) {
      neighbours.insert(segment);
      return false;
    });
  }
  for (BevelFace& face : new_faces_) {
    if (!face.patch) continue;
    bool agrees_with_neighbour = false;
    ForEachBevelSegment(face, [&](const BevelDirectedSegment& segment) {
      // Two faces that agree walk their common side in opposite directions. If a neighbour runs
      // from p to q and the patch does too, the patch faces the wrong way. One such side is enough
      // to turn all its triangles, which are wound alike among themselves.
      agrees_with_neighbour = neighbours.contains(segment);
      return agrees_with_neighbour;
    });
    if (!agrees_with_neighbour) continue;
    for (std::vector<BevelPoint>& loop : face.loops) std::ranges::reverse(loop);
  }
}

std::expected<BevelPlanData, ModelError> BevelPlanner::Assemble() const {
  BevelPlanData plan;
  plan.context = context_;
  plan.removed_faces = corner_faces_;
  const cgmath::Affine3<double> inverse = transform_.Inverse();
  for (const auto& [key, positions] : edge_split_points_) {
    // Uses the same inverse as the loops below, so a split point has identical coordinates in both
    // places and is found again by position when the plan is applied.
    for (const Point3& p : positions) plan.edge_origins[inverse(p)] = key.second;
  }
  for (const PointSegment& segment : smooth_segments_) {
    plan.smooth_segments.insert(MakePointSegment(inverse(segment.first), inverse(segment.second)));
  }
  const auto context_loop = [&](const std::vector<BevelPoint>& loop) {
    std::vector<Point3> points;
    points.reserve(loop.size());
    // A kept vertex gives its stored position, because going through the transform and back could
    // shift it by a rounding error and miss the exact match on applying.
    for (const BevelPoint& p : loop) points.push_back(p.keeps_vertex ? ModelPosition(p.vertex) : inverse(p.position));
    return points;
  };
  const auto frame_loop = [](const std::vector<BevelPoint>& loop) {
    std::vector<Point3> points;
    points.reserve(loop.size());
    for (const BevelPoint& p : loop) points.push_back(p.position);
    return points;
  };
  const auto add = [&](const BevelFace& face,
                       std::span<const std::vector<BevelPoint>> loops) -> std::expected<void, ModelError> {
    PlannedFace planned;
    BevelPreviewPolygon preview;
    for (const std::vector<BevelPoint>& loop : loops) {
      planned.loops.push_back(context_loop(loop));
      if (!face.single_face) preview.push_back(frame_loop(loop));
    }
    // One invalid face refuses the entire plan.
    if (!extrusion::ValidatePolygon(planned.loops)) {
      return RefuseBevel("Bevel would create an invalid face; try a smaller distance.");
    }
    // Only a trimmed face, which stays in its plane, keeps the source's texture placement; strips and corner faces
    // lie elsewhere and take the default one.
    planned.attributes = PlannedFaceAttributes::Of(face.record, face.single_face);
    plan.new_faces.push_back(std::move(planned));
    if (!face.single_face) plan.preview.push_back(std::move(preview));
    return {};
  };
  for (const BevelFace& face : new_faces_) {
    if (face.single_face) {
      if (auto added = add(face, face.loops); !added) return std::unexpected(std::move(added.error()));
      continue;
    }
    // Each loop of a strip or patch is a face of its own: a strip with a count of 4 yields four
    // faces. For a trimmed face the loops belong together, as outline and holes.
    for (size_t i = 0; i < face.loops.size(); ++i) {
      if (auto added = add(face, std::span(face.loops).subspan(i, 1)); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
  }
  return plan;
}

}  // namespace model::detail
