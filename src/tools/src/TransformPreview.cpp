// Capturing the move, rotate, scale and flip tools' targets and drawing their outline under a candidate transform.
#include "tools/TransformPreview.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "detail/ElementHandles.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "tools/Selection.h"

namespace tools {

// Takes a snapshot of the selection, its outline and its context at the start of a gesture, then
// measures, groups and draws it under candidate world transforms. Capture has to come first, since
// the other methods read its snapshot, and IsCurrent tells whether the document and selection
// still match it. ComputeTargetBox also replaces the stored camera, which Draw and
// GroupCopyTransforms then use for camera-facing content. GroupCopyTransforms returns transforms
// in the context's own coordinates, whereas Draw works directly in world space.
void TransformPreview::Capture(ToolContext& context, const std::optional<model::Entity>& grabbed) {
  Clear();
  if (!context.document) return;
  const ToolDocument& document = *context.document;
  targets_ = document.selection.GetElements();
  seen_selection_ = targets_;
  stamp_.Capture(document);
  path_ = document.path;
  context_transform_ = document.path.GetTransformation();
  outline_ = CollectElementOutline(targets_, document.path, context.view, grabbed);
  // Camera-facing content keeps the facing it had when the gesture started.
  if (!outline_.facing_runs.empty()) camera_ = context.view.GetCamera();
}

void TransformPreview::Refresh(ToolContext& context) {
  if (!context.document) return;
  stamp_.Refresh(*context.document);
  // Only the copy used for comparison moves on. The targets and outline stay as captured, so
  // IsCurrent accepts the new selection while the preview keeps its old content.
  seen_selection_ = context.document->selection.GetElements();
}

void TransformPreview::Clear() {
  stamp_.Clear();
  path_.reset();
  context_transform_ = {};
  targets_.clear();
  seen_selection_.clear();
  outline_ = {};
  camera_.reset();
  target_frame_ = {};
  target_box_ = {};
}

bool TransformPreview::IsCurrent(const ToolContext& context) const {
  if (!stamp_.Matches(context)) return false;
  if (!path_) return true;
  const std::vector<model::DrawingElement>& live = context.document->selection.GetElements();
  // The order counts too, so the same elements listed differently make the preview stale.
  return std::ranges::equal(live, seen_selection_);
}

cgmath::Affine3<double> TransformPreview::ToContext(const cgmath::Affine3<double>& world) const {
  // Reads right to left: into world space, through the transform, and back. With a context shifted
  // by 10 along x and a quarter turn about the world z axis, the context origin goes to (10, 0,
  // 0), then (0, 10, 0), and ends at (-10, 10, 0).
  return context_transform_.Inverse().Compose(world).Compose(context_transform_);
}

bool TransformPreview::ComputeTargetBox(viewport::ToolView& view, bool oriented) {
  camera_ = view.GetCamera();
  target_frame_ = context_transform_;
  // Only a single valid container lends its own axes to the box. Several targets, or one plain
  // element, are measured along the context's axes.
  if (oriented && targets_.size() == 1 && detail::IsContainer(targets_.front()) && targets_.front().IsValid()) {
    const model::DrawingElement& container = targets_.front();
    target_frame_ = context_transform_.Compose(detail::ContainerTransformation(container));
    if (detail::FacesCamera(container) && path_ && !path_->GetFacingCameraPrefix()) {
      target_frame_ = camera::FaceCameraTransform(target_frame_, *camera_).Compose(target_frame_);
    }
  }
  const cgmath::Affine3<double> inverse = target_frame_.Inverse();
  target_box_ = {};
  for (size_t i = 0; i < outline_.attached_points.size(); ++i) {
    // Points that stay put are left out, since they would stretch the box beyond what is being
    // transformed.
    if (outline_.attached_moving[i]) target_box_.Grow(inverse.TransformPoint(outline_.attached_points[i]));
  }
  if (path_) {
    for (const model::DrawingElement& target : targets_) {
      if (!detail::IsContainer(target)) continue;
      const auto inner = path_->Append(target);
      if (!inner) continue;
      if (const auto bounds = view.ActiveContextBounds(*inner, inverse)) target_box_.Grow(*bounds);
    }
  }
  // The box counts only if its size is finite and its diagonal reaches 1e-9. A flat one of 2 by 3
  // by 0 passes with a diagonal of about 3.6, so callers must still expect zero extents.
  const cgmath::Vector3<double> extent = target_box_.max - target_box_.min;
  if (!std::isfinite(extent.x)) return false;
  return cgmath::Length(extent) >= 1e-9;
}

bool TransformPreview::CameraChanged(const viewport::ToolView& view) const {
  if (outline_.facing_runs.empty()) return false;
  if (!camera_) return true;
  const camera::Camera& now = view.GetCamera();
  // The comparison is exact, so even a tiny camera movement counts as a change.
  return now.Eye() != camera_->Eye() || now.Target() != camera_->Target() || now.Up() != camera_->Up() ||
         now.IsPerspective() != camera_->IsPerspective() || now.FieldOfView() != camera_->FieldOfView();
}

namespace {

// Equal within 1e-9 of the larger of 1 and the candidate's largest entry.
bool SamePlacement(const cgmath::Affine3<double>& candidate, const cgmath::Affine3<double>& main) {
  const auto a = candidate.ToArray();
  const auto b = main.ToArray();
  double difference = 0;
  double scale = 1;
  for (size_t i = 0; i < a.size(); ++i) {
    difference = std::max(difference, std::abs(a[i] - b[i]));
    scale = std::max(scale, std::abs(a[i]));
  }
  // With a largest entry of 5000, entries may differ by up to 5e-6.
  return difference <= 1e-9 * scale;
}

}  // namespace

std::vector<TransformGroup> TransformPreview::GroupCopyTransforms(
    const viewport::ToolView& view, std::span<const cgmath::Affine3<double>> transforms) const {
  // The first group holds the elements that follow the plain transforms, and it exists from the
  // start because the loop below compares against it.
  std::vector<TransformGroup> groups(1);
  for (const cgmath::Affine3<double>& transform : transforms) groups.front().transforms.push_back(ToContext(transform));
  const camera::Camera& camera = camera_ ? *camera_ : view.GetCamera();
  const bool context_faces = path_ && path_->GetFacingCameraPrefix();
  for (const model::DrawingElement& target : targets_) {
    if (context_faces || !target.IsValid() || !detail::FacesCamera(target)) {
      groups.front().elements.push_back(target);
      continue;
    }
    const cgmath::Affine3<double> placement = detail::ContainerTransformation(target);
    const cgmath::Affine3<double> world = context_transform_.Compose(placement);
    const cgmath::Affine3<double> turn = camera::FaceCameraTransform(world, camera);
    TransformGroup own{{target}, {}};
    bool same = true;
    for (size_t k = 0; k < transforms.size(); ++k) {
      const cgmath::Affine3<double> placed = camera::FaceCameraTransformUnder(transforms[k], turn, world);
      own.transforms.push_back(ToContext(placed));
      // One differing copy is enough to give the target its own group. The transforms are still
      // collected for every copy, so each group has as many as were passed in.
      same = same && SamePlacement(own.transforms.back(), groups.front().transforms[k]);
    }
    if (same) {
      groups.front().elements.push_back(target);
    } else {
      groups.push_back(std::move(own));
    }
  }
  // Removed only after the loop, which reads the first group throughout. Without targets the
  // result is empty.
  if (groups.front().elements.empty()) groups.erase(groups.begin());
  return groups;
}

void TransformPreview::Draw(viewport::ToolView& view, const cgmath::Affine3<double>& transform, bool whole) const {
  const camera::Camera& camera = camera_ ? *camera_ : view.GetCamera();
  const std::vector<cgmath::Point3<double>> content =
      TransformPreviewPoints(outline_.content_segments, outline_.facing_runs, transform, view, camera);
  if (!content.empty()) view.DrawOverlayLines(content);

  std::vector<cgmath::Point3<double>> lines = whole ? outline_.highlight_points : outline_.attached_points;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each flag in attached_moving belongs to the point at the same index. A line with one moving
    // end is therefore drawn stretched, its other end staying where it was.
    if (whole || outline_.attached_moving[i]) lines[i] = transform.TransformPoint(lines[i]);
  }
  if (!lines.empty()) view.DrawOverlayLines(lines);

  std::vector<cgmath::Point3<double>> points = outline_.guide_points;
  for (cgmath::Point3<double>& point : points) point = transform.TransformPoint(point);
  if (!points.empty()) view.DrawOverlayPoints(points, 7);

  if (outline_.guide_lines.empty()) return;
  std::vector<drawing::OverlayLine> guides;
  guides.reserve(outline_.guide_lines.size());
  for (const GuideLine& guide : outline_.guide_lines) {
    // The direction is transformed as a vector, so a translation shifts the guide line without
    // tilting it.
    guides.push_back({transform.TransformPoint(guide.point), transform.TransformVector(guide.direction)});
  }
  view.DrawOverlayInfiniteLines(guides);
}

}  // namespace tools
