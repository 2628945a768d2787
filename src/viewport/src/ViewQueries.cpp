// The view-level queries tools and the session call directly: the bounds of the editing context, the nearest
// edge end point, the camera-facing transform and the factory of pick helpers.
#include <algorithm>

#include "detail/PathPrefix.h"
#include "detail/QueryScene.h"
#include "detail/ViewFilter.h"
#include "viewport/PickHelper.h"
#include "viewport/View.h"

namespace viewport {

std::optional<cgmath::BBox3<double>> ToolView::ActiveContextBounds(const model::InstancePath& path,
                                                                   const cgmath::Affine3<double>& transform) {
  const auto scene = Bind(path);
  if (!scene) return std::nullopt;
  const detail::ViewFilter filter = Filter();
  cgmath::BBox3<double> box;
  for (const detail::QueryOccurrence& occurrence : (*scene)->occurrences) {
    // Only occurrences at or below the path count, and one hidden anywhere along its own path
    // contributes nothing.
    if (!detail::PathStartsWith(occurrence.path, path) || !filter.IsPathVisible(occurrence.path)) continue;
    const auto add = [&](const cgmath::Point3<double>& point) {
      // Points go first to world coordinates and then through the caller's transform. Growing the
      // box point by point keeps it tighter than transforming a finished box, which a rotation
      // would enlarge.
      box.Grow(transform.TransformPoint(occurrence.transform.TransformPoint(point)));
    };
    for (const detail::EdgeItem& edge : occurrence.geometry->edges) {
      // Erased entries stay in the list with their flag set, so they are skipped before an element
      // is made from them.
      if (edge.erased) continue;
      const model::Edge element = detail::EdgeOf(*occurrence.geometry, edge);
      if (!filter.IsElementVisible(element) || filter.HidesSoftEdge(element)) continue;
      add(edge.start_point);
      add(edge.end_point);
    }
    for (const detail::FaceItem& face : occurrence.geometry->faces) {
      if (face.erased || !filter.IsElementVisible(detail::FaceOf(*occurrence.geometry, face))) continue;
      for (const auto& loop : face.loops) std::ranges::for_each(loop, add);
    }
  }
  // With nothing visible no point was added, and callers get no box instead of an empty one.
  if (box.IsEmpty()) return std::nullopt;
  return box;
}

std::optional<cgmath::Point3<double>> ToolView::NearestEdgeEndpoint(const cgmath::Point3<double>& point, double radius,
                                                                    const model::InstancePath& path) {
  detail::QueryScene* scene = queries_.get();
  // The revision is compared as an optional, so a path that has none differs from every number and
  // is refused.
  if (scene == nullptr || !path.IsValid() || path.GetModelRevision() != scene->revision) return std::nullopt;
  // This query does not go through Bind, so it brings the camera facing up to date itself before
  // it reads world positions.
  scene->UpdateFacing(camera_, active_path_ ? *active_path_ : scene->root_path);

  std::vector<uint64_t> edges = scene->edge_index.FindNear({point, radius});
  // Sorting fixes the order of examination, so that equal distances give the same winner whatever
  // order the index returns.
  std::ranges::sort(edges);
  const detail::ViewFilter filter = Filter();
  std::optional<cgmath::Point3<double>> nearest;
  // Starting from the radius rejects ends farther away even when their edge was found, while an
  // end exactly at the radius still counts. The result stays empty if no end is that close.
  double best = radius;
  // Not larger than the best so far: ties go to the point examined later.
  const auto consider = [&](const cgmath::Point3<double>& end) {
    const double distance = cgmath::Length(end - point);
    if (distance > best) return;
    best = distance;
    nearest = end;
  };
  for (const uint64_t number : edges) {
    const detail::EdgeHitRecord edge = scene->ResolveEdge(number);
    if (!filter.IsPathVisible(edge.path) || !detail::PathStartsWith(edge.path, path)) continue;
    // Of two ends that are both 2.0 away, the later one considered replaces the earlier, so on an
    // edge with equally distant ends world_end wins.
    consider(edge.world_start);
    consider(edge.world_end);
  }
  return nearest;
}

cgmath::Affine3<double> ToolView::FacingTransform(const model::InstancePath& path,
                                                  const cgmath::Affine3<double>& transform,
                                                  const std::optional<model::FacingCameraPrefix>& frame) const {
  // Without a facing frame there is nothing to turn and the transform comes back unchanged.
  if (!frame) return transform;
  const std::span<const model::DrawingElement> active_steps =
      active_path_ ? active_path_->GetSteps() : std::span<const model::DrawingElement>{};
  return detail::FacingTurn({frame->transform, frame->step_count}, path, active_steps, camera_).Compose(transform);
}

std::unique_ptr<PickHelper> ToolView::CreatePickHelper(const model::InstancePath& path) {
  // The caller owns the helper, which is handed a plain pointer to this view and no share in its
  // lifetime.
  return std::make_unique<PickHelper>(this, path);
}

}  // namespace viewport
