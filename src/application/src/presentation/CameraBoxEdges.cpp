// Camera-dependent selection boxes: turned camera-facing instances and containers with camera-facing parts.
#include "detail/CameraBoxEdges.h"

#include <optional>

#include "drawing/BoxEdges.h"
#include "foundation/camera/FaceCameraTransform.h"

namespace application::detail {
namespace {

using Transform = cgmath::Affine3<double>;
using Box = cgmath::BBox3<double>;

// The container's box in its own frame: the fixed contents grown by every camera-facing part as it turns toward
// the camera in world space, brought back through the inverse of the container's placement.
Box CameraBoxContainerBounds(const SelectionOverlay::CameraBox& box, const camera::Camera& camera,
                             model::ContentOutlineCache& outlines) {
  // The outline reader expects a live definition; a box kept across a model that went away falls back to its own.
  if (!box.definition->IsValid()) return box.bounds;
  const model::ContentOutline& outline = model::GetContentOutline(*box.definition, outlines);
  if (outline.facing_boxes.empty()) return outline.bounds.value_or(box.bounds);
  // Without fixed contents the empty accumulator takes the first turned corner as its start.
  Box bounds = outline.bounds.value_or(Box::Empty());
  const Transform to_container = box.transform.Inverse();
  for (const model::FacingBox& part : outline.facing_boxes) {
    const Transform part_to_world = box.transform.Compose(part.transform);
    const Transform shown = camera::FaceCameraTransform(part_to_world, camera).Compose(part_to_world);
    for (int corner = 0; corner < 8; ++corner) bounds.Grow(to_container(shown(part.box.Corner(corner))));
  }
  return bounds;
}

}  // namespace

void AppendCameraBoxEdges(const SelectionOverlay::CameraBox& box, const camera::Camera* camera,
                          model::ContentOutlineCache& outlines, std::vector<cgmath::Point3<double>>& segments) {
  if (camera == nullptr) {
    drawing::AppendBoxEdges(box.bounds, box.transform, segments);
  } else if (!box.definition) {
    const Transform shown = camera::FaceCameraTransform(box.transform, *camera).Compose(box.transform);
    drawing::AppendBoxEdges(box.bounds, shown, segments);
  } else {
    drawing::AppendBoxEdges(CameraBoxContainerBounds(box, *camera, outlines), box.transform, segments);
  }
}

}  // namespace application::detail
