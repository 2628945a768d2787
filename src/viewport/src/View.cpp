// The view's state: size, screen helpers, display flags, the inference lock, plugin frame data and the frame
// snapshot.
#include "viewport/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "detail/Inference.h"
#include "detail/InferenceState.h"
#include "detail/InputPointData.h"
#include "detail/QueryScene.h"
#include "viewport/InputPoint.h"

namespace viewport {

namespace {

constexpr float kMinimumPixelScale = 0.01f;
// A perspective segment is cut where it comes this close to the eye plane.
constexpr double kSegmentNearDepth = 1e-6;
// Keeps PixelsToModelLength above zero, so a caller can use the result as a tolerance or a
// divisor.
constexpr double kMinimumModelLength = 1e-6;

cgmath::Size<int32_t> NonNegative(cgmath::Size<int32_t> size) {
  return {std::max(size.width, 0), std::max(size.height, 0)};
}

}  // namespace

ToolView::ToolView() : inference_(std::make_unique<detail::InferenceState>()) {}
ToolView::~ToolView() = default;
// Moving takes inference_ away from the source, and the lock methods dereference it without a
// test. A moved-from view may therefore only be destroyed or assigned to.
ToolView::ToolView(ToolView&&) noexcept = default;
ToolView& ToolView::operator=(ToolView&&) noexcept = default;

void ToolView::SetViewportSize(cgmath::Size<int32_t> size, cgmath::Size<int32_t> framebuffer_size, float pixel_scale) {
  size_ = NonNegative(size);
  framebuffer_size_ = NonNegative(framebuffer_size);
  pixel_scale_ = std::max(pixel_scale, kMinimumPixelScale);
}

std::optional<cgmath::Point2<float>> ToolView::ProjectPoint(const cgmath::Point3<double>& point) const {
  const auto projection = MakeProjection();
  if (!projection) return std::nullopt;
  const ProjectedPoint projected = projection->Project(point);
  if (!projected.valid) return std::nullopt;
  return projected.screen;
}

ProjectedPoint ToolView::ProjectWithDepth(const cgmath::Point3<double>& point) const {
  const auto projection = MakeProjection();
  return projection ? projection->Project(point) : ProjectedPoint{};
}

std::expected<cgmath::Ray<double>, ViewportError> ToolView::PickRay(cgmath::Point2<float> pixel) const {
  const auto projection = MakeProjection();
  if (!projection) return std::unexpected(projection.error());
  return projection->RayThroughPixel(pixel);
}

std::optional<std::pair<cgmath::Point2<float>, cgmath::Point2<float>>> ToolView::ProjectSegment(
    const cgmath::Point3<double>& start, const cgmath::Point3<double>& end) const {
  cgmath::Point3<double> a = start;
  cgmath::Point3<double> b = end;
  // Only a perspective projection breaks down at the eye plane, so the ends are left uncut for
  // other cameras.
  if (camera_.IsPerspective()) {
    const cgmath::Vector3<double> f = camera_.Target() - camera_.Eye();
    const cgmath::Vector3<double> dir = f / cgmath::Length(f);
    const double g0 = cgmath::Dot(dir, start - camera_.Eye());
    const double g1 = cgmath::Dot(dir, end - camera_.Eye());
    // Past this test at least one end lies in front, so at most one end is cut, and g0 and g1
    // differ whenever a division below is reached.
    if (g0 < kSegmentNearDepth && g1 < kSegmentNearDepth) return std::nullopt;
    if (g0 < kSegmentNearDepth) {
      // Depth changes linearly along the segment. With g0 = -1 and g1 = 3 the fraction is about 1
      // / 4, so the start moves a quarter of the way to the end and lands at the near depth.
      a = start + (kSegmentNearDepth - g0) / (g1 - g0) * (end - start);
    } else if (g1 < kSegmentNearDepth) {
      b = end + (kSegmentNearDepth - g1) / (g0 - g1) * (start - end);
    }
  }
  const auto screen_a = ProjectPoint(a);
  const auto screen_b = ProjectPoint(b);
  if (!screen_a || !screen_b) return std::nullopt;
  return std::pair{*screen_a, *screen_b};
}

double ToolView::PixelsToModelLength(const cgmath::Point3<double>& point, double pixels) const {
  const cgmath::Vector3<double> f = camera_.Target() - camera_.Eye();
  // In perspective the scale depends on the depth of the point; otherwise the distance from eye to
  // target stands in for it and the point has no influence.
  const double g =
      camera_.IsPerspective() ? std::abs(cgmath::Dot(f / cgmath::Length(f), point - camera_.Eye())) : cgmath::Length(f);
  const double height = size_.height < 2 ? 1.0 : static_cast<double>(size_.height);
  // Dividing by 360 halves the angle and turns degrees into radians, so 2 g tan(...) is the model
  // height the view spans at that depth. With a field of view of 90, g = 10, a height of 1000 and
  // 5 pixels, the length is 0.1.
  const double length = 2 * g * std::tan(camera_.FieldOfView() * std::numbers::pi / 360.0) * pixels / height;
  // NaN (an eye on its target) also falls back to the minimum.
  return length > kMinimumModelLength ? length : kMinimumModelLength;
}

// Setting a flag to the value it already has keeps the lock, the overlay and the tooltip; only a
// real change clears them.
void ToolView::SetResettingFlag(bool& flag, bool value) {
  if (flag == value) return;
  flag = value;
  ResetInferenceLock();
  ResetOverlay();
  tooltip_.clear();
}

// Replaces the whole state, acquiredDirection included, whereas SetInferenceLock touches only the
// lock's own fields.
void ToolView::ResetInferenceLock() {
  *inference_ = detail::InferenceState{};
}

void ToolView::SetInferenceLock(int32_t kind) {
  // A perpendicular lock needs a direction, which a bare kind does not carry, so the request
  // becomes no lock. SetLockFromInputPoint sets that kind itself, together with its direction.
  inference_->lockKind = kind == detail::kLockPerpendicular ? detail::kLockNone : kind;
  inference_->lockPoint.reset();
  inference_->lockNormal.reset();
  inference_->lockDirection.reset();
}

void ToolView::SetLockFromInputPoint(const InputPoint& point) {
  // Clearing first means that a point with nothing to lock to leaves the view unlocked rather than
  // holding the former lock.
  SetInferenceLock(detail::kLockNone);
  // Axes and perpendicular lines win over faces whatever their order.
  for (const detail::Inference& inference : point.Inferences()) {
    const InferenceType kind = inference.Kind();
    if (kind == InferenceType::OnRedAxis || kind == InferenceType::OnGreenAxis || kind == InferenceType::OnBlueAxis) {
      // The offset relies on the red, green and blue inference types having consecutive values in
      // that order, and on the lock kinds following the same order from kLockRedAxis. OnBlueAxis
      // gives 2.
      const int32_t axis = static_cast<int32_t>(kind) - static_cast<int32_t>(InferenceType::OnRedAxis);
      inference_->lockKind = detail::kLockRedAxis + axis;
      inference_->lockPoint = inference.PayloadAs<detail::InferredLine>().origin;
      return;
    }
    if (kind == InferenceType::PerpendicularToEdge) {
      const auto& line = inference.PayloadAs<detail::InferredLine>();
      inference_->lockKind = detail::kLockPerpendicular;
      inference_->lockPoint = line.origin;
      inference_->lockDirection = line.direction;
      return;
    }
  }
  for (const detail::Inference& inference : point.Inferences()) {
    if (inference.Kind() != InferenceType::OnFace) continue;
    inference_->lockKind = detail::kLockFace;
    // A face lock is a plane: it passes through the input point's own position and takes only the
    // normal from the face.
    inference_->lockPoint = point.Position();
    inference_->lockNormal = inference.PayloadAs<detail::InferredFace>().normal;
    return;
  }
}

bool ToolView::IsInferenceLocked() const {
  return inference_->lockKind != detail::kLockNone;
}

int32_t ToolView::GetInferenceLock() const {
  return inference_->lockKind;
}

void ToolView::SetPluginPickableItems(std::vector<viewport::PluginPickableItem> items) {
  // The items are replaced before the selection is pruned, so selected ids that are missing from
  // the new list are dropped and the others keep their order.
  plugin_items_ = std::move(items);
  if (plugin_selection_.empty()) return;
  std::unordered_set<std::string> ids;
  for (const auto& item : plugin_items_) ids.insert(item.id);
  std::erase_if(plugin_selection_, [&ids](const std::string& id) { return !ids.contains(id); });
}

// Ids are checked against the items held at this moment, so the items have to be set before a
// selection that refers to them.
void ToolView::SetPluginSelection(std::vector<std::string> ids) {
  std::erase_if(ids, [this](const std::string& id) {
    return std::ranges::none_of(plugin_items_, [&id](const auto& item) { return item.id == id; });
  });
  plugin_selection_ = std::move(ids);
}

void ToolView::FillFrameSnapshot(drawing::FrameSnapshot& snapshot) const {
  snapshot.camera = camera_;
  snapshot.size = size_;
  snapshot.framebuffer_size = framebuffer_size_;
  snapshot.pixel_scale = pixel_scale_;
  snapshot.overlay = overlay_.GetCommands();
  // Serial and revision are both 0 while the view has no query scene.
  snapshot.model_serial = queries_ ? queries_->serial : 0;
  snapshot.model_revision = queries_ ? queries_->revision : 0;
  snapshot.hidden_geometry = hidden_geometry_;
  snapshot.hidden_objects = hidden_objects_;
  snapshot.axes = axes_;
  snapshot.face_style = face_style_;
  snapshot.section_cuts = section_cuts_;
  snapshot.section_fill = section_fill_;
  // The steps are appended below, so a snapshot that is filled again must first lose its former
  // ones.
  snapshot.active_path_steps.clear();
  if (active_path_) {
    for (const model::DrawingElement& step : active_path_->GetSteps()) {
      snapshot.active_path_steps.push_back(step.GetId());
    }
  }
}

uint64_t ToolView::QueriesRevision() const {
  return queries_ ? queries_->revision : 0;
}

void ToolView::InstallQueries(std::unique_ptr<detail::QueryScene> queries) {
  queries_ = std::move(queries);
  // The direction acquired under the former scene is forgotten, but the lock itself survives a
  // change of scene; DropQueries resets both.
  inference_->acquiredDirection.reset();
}

void ToolView::DropQueries() {
  queries_.reset();
  ResetInferenceLock();
  tooltip_.clear();
}

}  // namespace viewport
