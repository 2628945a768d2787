// Reading a finished query scene: resolving global item numbers to hit records, and turning camera-facing
// occurrences toward the camera.
#include "detail/QueryScene.h"

#include <algorithm>

#include "foundation/camera/FaceCameraTransform.h"

namespace viewport::detail {
namespace {

// The position of the last occurrence whose first number (of the kind `first_of` reads) is at most `global`:
// occurrences without items of that kind share their first number with the next one, which owns it.
template <typename FirstOf>
size_t OwningOccurrence(const std::vector<ItemNumbers>& numbers, uint64_t global, const FirstOf& first_of) {
  // The list must be non-empty and ascending, and its first entry must not exceed `global`, or the
  // subtraction leaves the valid range. With first numbers 0, 5, 5, 8 and `global` 5, upper_bound
  // stops at position 3 and the result is 2; occurrence 1 has no items and is passed over.
  const auto after = std::ranges::upper_bound(numbers, global, std::less<>{}, first_of);
  return static_cast<size_t>(after - numbers.begin()) - 1;
}

// Falls back to the bare occurrence path when the leaf cannot be attached, so a hit record still
// tells where it lies.
model::InstancePath PathWithLeaf(const model::InstancePath& path, const model::DrawingElement& leaf) {
  auto attached = path.AttachLeaf(leaf);
  return attached ? std::move(*attached) : path;
}

bool StepsEqual(std::span<const model::DrawingElement> a, std::span<const model::DrawingElement> b) {
  return std::ranges::equal(a, b, [](const model::Entity& x, const model::Entity& y) { return x == y; });
}

}  // namespace

// Gives the default transform instead of a camera turn when the active path runs through the
// facing occurrence. With depth 2, active steps A, B, C and a path A, B, D share their first two
// steps, so nothing turns; active steps A alone are too short, so the turn applies.
cgmath::Affine3<double> FacingTurn(const FacingFrame& facing, const model::InstancePath& path,
                                   std::span<const model::DrawingElement> active_steps, const camera::Camera& camera) {
  const auto steps = path.GetSteps();
  // The size tests must come first, because taking `first(depth)` of a shorter span is undefined.
  if (active_steps.size() >= facing.depth && steps.size() >= facing.depth &&
      StepsEqual(active_steps.first(facing.depth), steps.first(facing.depth))) {
    return {};
  }
  return camera::FaceCameraTransform(facing.pivot, camera);
}

EdgeHitRecord QueryScene::ResolveEdge(uint64_t global_edge) const {
  const size_t position = OwningOccurrence(item_numbers, global_edge, &ItemNumbers::first_edge);
  const QueryOccurrence& occurrence = occurrences[position];
  const QueryGeometry& geometry = *occurrence.geometry;
  // An occurrence's items are numbered without gaps, erased ones included, so the offset indexes
  // the list directly: first number 12 and global 15 give edges[3].
  const EdgeItem& item = geometry.edges[global_edge - item_numbers[position].first_edge];
  const model::Edge edge = EdgeOf(geometry, item);
  return {edge,
          StartVertexOf(geometry, item),
          EndVertexOf(geometry, item),
          PathWithLeaf(occurrence.path, edge),
          occurrence.transform,
          occurrence.transform.TransformPoint(item.start_point),
          occurrence.transform.TransformPoint(item.end_point),
          section_cuts_shown ? occurrence.clip_planes : std::vector<ClipPlane>{}};
}

FaceHitRecord QueryScene::ResolveFace(uint64_t global_face) const {
  const size_t position = OwningOccurrence(item_numbers, global_face, &ItemNumbers::first_face);
  const QueryOccurrence& occurrence = occurrences[position];
  const FaceItem& item = occurrence.geometry->faces[global_face - item_numbers[position].first_face];
  const model::Face face = FaceOf(*occurrence.geometry, item);
  std::vector<std::vector<cgmath::Point3<double>>> world_loops;
  world_loops.reserve(item.loops.size());
  for (const auto& loop : item.loops) {
    auto& mapped = world_loops.emplace_back();
    mapped.reserve(loop.size());
    for (const cgmath::Point3<double>& point : loop) mapped.push_back(occurrence.transform.TransformPoint(point));
  }
  return {face, PathWithLeaf(occurrence.path, face), occurrence.transform, std::move(world_loops),
          section_cuts_shown ? occurrence.clip_planes : std::vector<ClipPlane>{}};
}

void QueryScene::UpdateFacing(const camera::Camera& camera, const model::InstancePath& active_path) {
  if (!any_facing) return;
  const auto active_steps = active_path.GetSteps();
  // Both the camera and the active steps decide the turns, so a change in either one must get past
  // this test.
  if (facing_camera && *facing_camera == camera && StepsEqual(active_steps, facing_steps)) return;
  facing_camera = camera;
  facing_steps.assign(active_steps.begin(), active_steps.end());

  for (size_t i = 0; i < occurrences.size(); ++i) {
    if (!occurrences[i].facing) continue;
    QueryOccurrence& occurrence = occurrences.Mutable(i);
    // Starting from the base transform each time keeps the turns of successive camera moves from
    // piling up.
    occurrence.transform =
        FacingTurn(*occurrence.facing, occurrence.path, facing_steps, camera).Compose(occurrence.base_transform);
  }
  for (GuideRecord& guide : guides) {
    if (!guide.facing) continue;
    guide.transform = FacingTurn(*guide.facing, guide.path, facing_steps, camera).Compose(guide.base_transform);
    // The world point and direction are derived from the transform and must be renewed together
    // with it, since picking reads them directly.
    guide.world_point = guide.transform.TransformPoint(guide.element.GetPosition());
    guide.world_direction = guide.transform.TransformVector(guide.element.GetDirection());
  }
  for (AnnotationRecord& annotation : annotations) {
    if (!annotation.facing) continue;
    annotation.transform =
        FacingTurn(*annotation.facing, annotation.path, facing_steps, camera).Compose(annotation.base_transform);
  }
}

}  // namespace viewport::detail
