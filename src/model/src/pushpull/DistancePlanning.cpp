// Planning one distance: snapping to parallel faces, the collision limits, the faces the sweep passes through, and
// the choice between the ordinary construction and the trim of the face's closed shell.
#include <algorithm>
#include <cmath>

#include "core/detail/ModelState.h"
#include "extrusion/detail/RegionSelection.h"
#include "extrusion/detail/TrimmedShells.h"
#include "model/ValueChecks.h"
#include "pushpull/detail/ExtrudePlanner.h"
#include "pushpull/detail/PlannerGeometry.h"

namespace model::detail {
namespace {

// Turns a requested distance into a finished plan, or an error when something blocks the sweep.
// PlanDistance first snaps to a parallel face within this distance, and CheckCollisionLimits then
// tests the parallel faces and records those landed on. The remaining faces near the sweep are
// sorted into ones to split, ones that call for a trim and ones that refuse the extrusion. These
// findings travel in members such as landing_faces_ and crossed_faces_, which are cleared before
// they are refilled.
constexpr double kSnapDistance = 1e-6;

}  // namespace

std::expected<ExtrudePlanContents, ModelError> ExtrudePlanner::PlanDistance(double requested) {
  if (!std::isfinite(requested)) return std::unexpected(ModelError::Geometry("extrusion distance must be finite"));
  if (!IsInCoordinateRange(requested)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extrusion distance")));
  }
  distance_ = requested;
  face_index_ = &state_->GetFaceIndex(plan_.context_index);
  landing_faces_.clear();
  // A request of 2.0000004 with a parallel face at 2 is planned as exactly 2, so the moved face
  // lies in that face's plane.
  for (const ParallelFace& parallel : parallel_faces_) {
    if (std::abs(requested - parallel.distance) <= kSnapDistance) {
      distance_ = parallel.distance;
      break;
    }
  }
  if (auto limits = CheckCollisionLimits(); !limits) return std::unexpected(std::move(limits.error()));
  // Nothing moves, so the plan gets the face's own outline as its preview and no construction
  // runs.
  if (std::abs(distance_) <= kPlanarTolerance) {
    plan_.preview.polygons.push_back(face_loops_);
    return std::move(plan_);
  }

  crossed_faces_.clear();
  const Vector3 n = face_frame_.normal;
  // The sweep is straight, so a box around its start and end also holds everything between. A face
  // at z = 0 moved by 3 along z gives z from 0 to 3, plus the margin.
  cgmath::BBox3<double> swept = PolygonsBounds(face_loops_);
  const cgmath::BBox3<double> moved = PolygonsBounds(TranslatePolygons(face_loops_, n * distance_));
  swept = Grown(
      {{std::min(swept.min.x, moved.min.x), std::min(swept.min.y, moved.min.y), std::min(swept.min.z, moved.min.z)},
       {std::max(swept.max.x, moved.max.x), std::max(swept.max.y, moved.max.y), std::max(swept.max.z, moved.max.z)}},
      kPlanarTolerance * 2.0);
  bool trim = false;
  for (const EntityId candidate : face_index_->FindFacesInBox(swept, inverse_transform_)) {
    // Landing faces are skipped here, which is why CheckCollisionLimits has to run first.
    if (candidate == face_.GetId() || attached_faces_.contains(candidate) ||
        std::ranges::find(landing_faces_, candidate) != landing_faces_.end()) {
      continue;
    }
    const PolygonSet& loops = FacePolygons(candidate).loops;
    const std::optional<Vector3> normal = OuterNormal(loops);
    // Faces without a normal or parallel to the moved face are not judged here; the limits check
    // works through the parallel ones.
    if (!normal || std::abs(cgmath::Dot(*normal, n)) > kParallelNormalDot) continue;
    if (!BoxesOverlap(PolygonsBounds(loops), swept)) continue;
    auto overlap = extrusion::SweptOverlap(loops, face_loops_, distance_);
    if (!overlap) return std::unexpected(std::move(overlap.error()));
    // A free standing face may pass through others, though a failed overlap test still ends the
    // planning.
    if (!*overlap || free_standing_) continue;
    if (junction_faces_.contains(candidate)) {
      crossed_faces_.push_back(candidate);
    } else if (oblique_faces_.contains(candidate)) {
      trim = true;
    } else {
      return std::unexpected(ModelError::Geometry("extrusion encounters a nonparallel obstruction"));
    }
  }

  // The order matters: the construction comes before the split, which works on the polygons
  // already in the plan, and the preview is prepared from the result.
  if (auto built = trim ? TrimShell() : BuildOrdinaryExtrusion(); !built)
    return std::unexpected(std::move(built.error()));
  if (auto split = SplitCrossedFaces(); !split) return std::unexpected(std::move(split.error()));
  if (auto finished = PreparePreviewAndReplacements(); !finished) return std::unexpected(std::move(finished.error()));
  return std::move(plan_);
}

// Appends to landing_faces_, so the caller empties that list first. Distances are signed along the
// face normal.
std::expected<void, ModelError> ExtrudePlanner::CheckCollisionLimits() {
  const ModelError partial = ModelError::Geometry("extrusion encounters a partially overlapping opposite face");
  const double d = distance_;
  std::vector<const ParallelFace*> partial_at_distance;
  for (const ParallelFace& entry : parallel_faces_) {
    const bool at_distance = std::abs(d - entry.distance) <= kPlanarTolerance;
    if (entry.covers) {
      if (at_distance) landing_faces_.push_back(entry.face);
    } else if (at_distance) {
      // Refuses to pass a face that covers only part of the sweep. With d = 5, one at 3 is
      // refused, while one at -3 lies on the other side and gives a negative product.
      partial_at_distance.push_back(&entry);
    } else if (!free_standing_ && d * entry.distance > 0.0 &&
               std::abs(d) >= std::abs(entry.distance) - kPlanarTolerance) {
      return std::unexpected(partial);
    }
  }
  // Faces that each cover a part may cover the whole together, as two halves do. They are moved
  // back onto the face's plane and compared with it there.
  if (landing_faces_.empty() && !partial_at_distance.empty()) {
    extrusion::PolygonSetList sets{face_loops_};
    for (const ParallelFace* entry : partial_at_distance) {
      sets.push_back(TranslatePolygons(FacePolygons(entry->face).loops, face_frame_.normal * -entry->distance));
    }
    std::vector<ProjectedFacePolygon> projected;
    for (const PolygonSet& set : sets) projected.emplace_back(set, face_frame_);
    // Entry 0 is the face itself and the rest are the moved faces. A region inside the first and
    // outside the others is uncovered, and one such region refuses the landing.
    auto uncovered = extrusion::SelectValidRegions(sets, face_frame_, [&](cgmath::Point2<double> p) {
      if (!projected.front().Holds(p)) return false;
      return std::none_of(projected.begin() + 1, projected.end(),
                          [&](const ProjectedFacePolygon& moved) { return moved.Holds(p); });
    });
    if (!uncovered || !uncovered->empty()) return std::unexpected(partial);
    for (const ParallelFace* entry : partial_at_distance) landing_faces_.push_back(entry->face);
  }
  const auto& preview = plan_.preview;
  // A limit that is not set does not restrict, and the tolerance lets a distance equal to the
  // limit through.
  if ((preview.min_distance && *preview.min_distance - kPlanarTolerance > d) ||
      (preview.max_distance && d > *preview.max_distance + kPlanarTolerance)) {
    return std::unexpected(ModelError::Geometry("extrusion distance exceeds the opposite face"));
  }
  return {};
}

}  // namespace model::detail
