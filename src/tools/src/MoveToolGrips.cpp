// The move tool's rotate grips: the midpoints of the edges of the box face of a group or component under the
// pointer. A press on one hands the gesture to the embedded rotate tool as a drag rotation about the face's normal.
#include <cmath>
#include <limits>
#include <memory>

#include "detail/DrawingSupport.h"
#include "detail/TransformSupport.h"
#include "tools/MoveTool.h"
#include "tools/Selection.h"
#include "viewport/PickHelper.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Offers rotation from within the move tool. UpdateGrips finds the container under the pointer or
// the single selected one, casts the pick ray against its box, and places four grips on the face
// the ray enters. DrawGrips shows them, and PressGrip hands the hot one to rotate_. Face finding
// runs in the container's own axes, where the box is axis-aligned; grips and axis are stored in
// world coordinates.
constexpr float kGripPickAperture = 6;
constexpr double kGripReach = 9;
constexpr drawing::OverlayColor kRotateGripColor{0.9f, 0.1f, 0.1f, 1.0f};
constexpr int32_t kScreenLines = drawing::kPathSegments;

double& At(Point& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
double At(const Point& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
double At(const Vector& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

double ScreenDistance(cgmath::Point2<float> a, cgmath::Point2<float> b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

void MoveTool::UpdateGrips(ToolContext& context, cgmath::Point2<float> position) {
  // Cleared first, so each early return below leaves no grips to draw or press.
  grips_.reset();
  if (!preview_.IsCurrent(context)) {
    Reset(context.view);
    return;
  }
  if (state_ != State::kReferencePoint || copy_mode_ || !context.document) return;
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  const std::unique_ptr<viewport::PickHelper> picker = view.CreatePickHelper(path);
  const auto picked = picker->Pick(position, kGripPickAperture);
  if (!picked) return;
  const std::optional<model::InstancePath> hit = *picked > 0 ? picker->ResultPathAt(0) : std::nullopt;
  const size_t depth = path.GetSteps().size();
  const std::vector<model::DrawingElement>& selected = context.document->selection.GetElements();
  std::optional<model::DrawingElement> subject;
  // One selected element is the subject wherever the pointer is. With nothing selected, it is the
  // container directly below the active context on the hit path; several selected elements give
  // none.
  if (selected.size() == 1) {
    subject = selected.front();
  } else if (selected.empty() && hit && hit->GetSteps().size() > depth) {
    subject = hit->GetSteps()[depth];
  }
  if (!subject || (subject->GetType() != model::EntityType::kGroup &&
                   subject->GetType() != model::EntityType::kComponentInstance)) {
    return;
  }
  const auto inner = path.Append(*subject);
  if (!inner || !view.IsPathVisible(*inner)) return;
  const cgmath::Affine3<double> placement = inner->GetTransformation();
  const cgmath::Affine3<double> inverse = placement.Inverse();
  const auto box = view.ActiveContextBounds(*inner, inverse);
  const auto ray = view.PickRay(position);
  if (!box || !ray) return;
  // The direction is transformed but not normalised, so a given t means the same point on the ray
  // in local and in world space.
  const Point o = inverse.TransformPoint(ray->origin);
  const Vector v = inverse.TransformVector(ray->direction);

  double best = std::numeric_limits<double>::infinity();
  int face_axis = -1;
  bool face_max = false;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces would lead to a division by almost zero.
    if (std::abs(At(v, axis)) < 1e-9) continue;
    for (const bool maximum : {false, true}) {
      // Keeps only faces the ray enters: the maximum side needs a negative direction, the minimum
      // side a positive one. For a box from 0 to 2 in x, an origin at 5 and direction -1, the
      // maximum side is tested and t = (2 - 5) / -1 = 3.
      if (maximum ? At(v, axis) >= 0 : At(v, axis) <= 0) continue;
      const double side = maximum ? At(box->max, axis) : At(box->min, axis);
      const double t = (side - At(o, axis)) / At(v, axis);
      if (t < 0 || t >= best) continue;
      Point q = o + t * v;
      for (int other = 0; other < 3; ++other) {
        // Pulls the point back onto the face, so a ray passing just outside the box still counts
        // when the pulled point projects within kGripReach of the pointer.
        At(q, other) = other == axis ? side : std::clamp(At(q, other), At(box->min, other), At(box->max, other));
      }
      const auto pixel = view.ProjectPoint(placement.TransformPoint(q));
      if (!pixel || ScreenDistance(*pixel, position) > kGripReach) continue;
      best = t;
      face_axis = axis;
      face_max = maximum;
    }
  }
  if (face_axis < 0) return;
  // Another object under the pointer suppresses the grips, even when the subject is selected.
  if (hit) {
    if (hit->GetSteps().size() <= depth || !(hit->GetSteps()[depth] == *subject)) return;
  } else if (*picked > 0) {
    // Something was picked without a path, so only depth can decide: if it lies nearer along the
    // line of sight than the face, it hides the grips.
    const camera::Camera& camera = view.GetCamera();
    const Vector sight = cgmath::Normalized(camera.Target() - camera.Eye());
    const double face_depth = cgmath::Dot(placement.TransformPoint(o + best * v) - camera.Eye(), sight);
    if (picker->HitDistanceAt(0).value_or(0) < face_depth - 1e-9) return;
  }

  Point centre = box->min + 0.5 * (box->max - box->min);
  At(centre, face_axis) = face_max ? At(box->max, face_axis) : At(box->min, face_axis);
  Vector normal{};
  (face_axis == 0 ? normal.x : face_axis == 1 ? normal.y : normal.z) = face_max ? 1 : -1;
  RotateGrips grips{*subject, placement.TransformPoint(centre), {}, {}, -1};
  // The normal needs its own conversion, since scaling or shear in the placement can tilt it.
  // Without a usable result there is no axis to turn about, hence no grips.
  const std::optional<Vector> axis = detail::WorldNormal(placement, normal);
  if (!axis) return;
  grips.axis = *axis;
  double nearest = kGripReach;
  for (int j = 0; j < 4; ++j) {
    Point grip = centre;
    // Each pair of grips sits at the two ends of one of the other axes. On a z face (2), j = 0 and
    // 1 give (0 + 2 + 1) % 3 = 0, which is x, and j = 2 and 3 give 1, which is y.
    const int across = (j / 2 + face_axis + 1) % 3;
    At(grip, across) = j % 2 == 0 ? At(box->min, across) : At(box->max, across);
    grips.grips[j] = placement.TransformPoint(grip);
    const auto pixel = view.ProjectPoint(grips.grips[j]);
    // Only a grip strictly nearer than the best so far becomes hot, so on a tie the earlier one
    // stays.
    if (pixel && ScreenDistance(*pixel, position) < nearest) {
      nearest = ScreenDistance(*pixel, position);
      grips.hot = j;
    }
  }
  if (grips.hot >= 0) view.SetTooltip("Drag to rotate");
  grips_ = std::move(grips);
}

void MoveTool::DrawGrips(viewport::ToolView& view) const {
  if (!grips_) return;
  view.SetOverlayColor(kRotateGripColor);
  view.SetOverlayLineStyle(0);
  view.SetOverlayLineWidth(2);
  for (int j = 0; j < 4; ++j) {
    const auto pixel = view.ProjectPoint(grips_->grips[j]);
    // A grip that cannot be projected is left out without affecting the other ones.
    if (!pixel) continue;
    const float h = j == grips_->hot ? 7.0f : 5.0f;
    const std::array<cgmath::Point2<float>, 4> cross{
        {{pixel->x - h, pixel->y}, {pixel->x + h, pixel->y}, {pixel->x, pixel->y - h}, {pixel->x, pixel->y + h}}};
    view.DrawOverlayScreenPrimitives(kScreenLines, cross);
  }
}

// Needs grips_ to be set with a hot index of 0 or more, which OnLeftButtonDown checks before
// calling.
ToolResult MoveTool::PressGrip(ToolContext& context, cgmath::Point2<float> position) {
  // Copied because Reset empties grips_, while the centre, axis and hot grip are still needed
  // afterwards.
  const RotateGrips grips = *grips_;
  const model::DrawingElement target(grips.target.GetState(), grips.target.GetId(), grips.target.GetType());
  if (auto selected = context.document->selection.SelectOnly(target); !selected) {
    return std::unexpected(ToolErrorFromModelError(selected.error()));
  }
  // The move gesture is cleared before the rotation begins, so that no move state is left behind
  // once rotate_ takes over the input.
  Reset(context.view);
  auto began = rotate_.BeginGripDrag(context, grips.centre, grips.axis, grips.grips[grips.hot], position);
  if (!began) return std::unexpected(began.error());
  return ToolEffect(*began);
}

}  // namespace tools
