// The flip tool: offering the selection's mid-planes and a face's plane, and mirroring the selection or a copy.
#include "tools/FlipTool.h"

#include <cmath>
#include <limits>
#include <vector>

#include "detail/CommittedSelection.h"
#include "detail/DrawingSupport.h"
#include "detail/TransformSupport.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Model.h"
#include "tools/LockKeys.h"
#include "tools/Selection.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// PlaneQuad and Draw number the planes the same way: entries 0 to 2 tint the planes square to the
// box's x, y and z, and entry 3 the plane taken from a face. Draw replaces the alpha for the
// chosen fill and for the outlines.
constexpr std::array<drawing::OverlayColor, 4> kPlaneColors{{
    {1.0f, 0.15f, 0.15f, 0.25f},
    {0.15f, 0.85f, 0.2f, 0.25f},
    {0.2f, 0.4f, 1.0f, 0.25f},
    {0.9f, 0.15f, 0.85f, 0.3f},
}};
constexpr drawing::OverlayColor kMirrorPreviewColor{1.0f, 0.65f, 0.0f, 1.0f};
constexpr int32_t kTriangles = drawing::kPathTriangles;
constexpr std::array<KeyHint, 4> kFlipHints{
    {{{"CTRL"}, "Toggle copy"}, {{"ALT"}, "Toggle axes"}, {{"ARROWS"}, "Lock axis"}, {{"ESC"}, "Cancel"}}};

// Needs the corners in order around the quad, as PlaneQuad returns them, so that corners 1 and 3
// are both neighbours of corner 0.
Vector QuadNormal(const std::array<Point, 4>& quad) {
  return cgmath::Normalized(cgmath::Cross(quad[1] - quad[0], quad[3] - quad[0]));
}

// Where the ray meets the quad, when it does in front of the ray's origin and nearer than `nearest`.
std::optional<double> HitQuad(const cgmath::Ray<double>& ray, const std::array<Point, 4>& quad, double nearest) {
  const Vector m = QuadNormal(quad);
  const double e = cgmath::Dot(ray.direction, m);
  // A ray running along the plane has no single crossing, and the division below would blow up.
  if (std::abs(e) < 1e-8) return std::nullopt;
  const double t = cgmath::Dot(quad[0] - ray.origin, m) / e;
  // An equal distance is refused too, so when two planes are hit at the same point TrackPointer
  // keeps the one it tested first.
  if (t < 0 || t >= nearest) return std::nullopt;
  const Vector w = (ray.origin + t * ray.direction) - quad[0];
  const Vector u = quad[1] - quad[0];
  const Vector v = quad[3] - quad[0];
  // Solves w = a*u + b*v by dot products, which also holds when the frame has skewed the sides.
  // With u = (2,0,0), v = (0,4,0) and w = (1,1,0), the determinant is 64, a is 2*16/64 = 0.5 and b
  // is 4*4/64 = 0.25, so the ray hits the quad.
  const double uu = cgmath::Dot(u, u), uv = cgmath::Dot(u, v), vv = cgmath::Dot(v, v);
  const double wu = cgmath::Dot(w, u), wv = cgmath::Dot(w, v);
  const double determinant = uu * vv - uv * uv;
  // Zero when a side has no length or the two sides are parallel.
  if (determinant == 0) return std::nullopt;
  const double a = (wu * vv - wv * uv) / determinant;
  const double b = (wv * uu - wu * uv) / determinant;
  if (a < 0 || a > 1 || b < 0 || b > 1) return std::nullopt;
  return t;
}

}  // namespace

// Drops the capture, the chosen plane and any press, but keeps copy_ and model_axes_, so these
// modes outlast a finished flip. Only Deactivate turns them off.
void FlipTool::Reset(viewport::ToolView& view) {
  preview_.Clear();
  captured_ = false;
  chosen_plane_ = kNoPlane;
  clicks_.Reset();
  input_.Clear();
  view.ResetInferenceLock();
  view.SetTooltip({});
}

void FlipTool::Deactivate(ToolContext& context) {
  Reset(context.view);
  copy_ = false;
  model_axes_ = false;
}

// Gate for every handler that reads the target box or frame. A stale preview resets the tool,
// press included, and fails this call; a new capture has to wait for the next one.
bool FlipTool::EnsureTargets(ToolContext& context) {
  if (!preview_.IsCurrent(context)) {
    Reset(context.view);
    return false;
  }
  if (captured_) return true;
  if (!context.document || context.document->selection.GetElements().empty()) return false;
  preview_.Capture(context);
  if (preview_.ComputeTargetBox(context.view, !model_axes_)) {
    // Set only once the box is known, so captured_ also vouches for the box and frame that
    // PlaneQuad reads.
    captured_ = true;
    return true;
  }
  Reset(context.view);
  return false;
}

// Box planes are laid out in the box's own coordinates and then carried through the target frame,
// while the face plane is built directly around plane_point_.
std::array<Point, 4> FlipTool::PlaneQuad(int32_t plane) const {
  const cgmath::BBox3<double>& box = preview_.TargetBox();
  const cgmath::Affine3<double>& frame = preview_.TargetFrame();
  const Vector extent = box.max - box.min;
  if (plane == kFacePlane) {
    // Sized by the whole selection's diagonal, since the face itself may be tiny: a diagonal of 10
    // gives a half side of 5.5.
    const double half = 0.55 * cgmath::Length(frame.TransformVector(extent));
    const auto [b1, b2] = detail::PlaneBasis(plane_normal_);
    const Point& p = plane_point_;
    return {p - half * b1 - half * b2, p + half * b1 - half * b2, p + half * b1 + half * b2, p - half * b1 + half * b2};
  }
  const Point centre = box.min + 0.5 * extent;
  // Keeps the quad of a flat selection from shrinking to a line. For extents (4, 3, 0) the
  // diagonal is 5 and the minimum 0.75, so plane 0 reaches 1.65 along y and 0.75 along z.
  const double least = 0.15 * cgmath::Length(extent);
  const double extents[] = {extent.x, extent.y, extent.z};
  const Vector units[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The cyclic order makes unit h cross unit k point along the plane's own axis: plane 1 takes z
  // and x, whose cross product is y.
  const int32_t h = (plane + 1) % 3;
  const int32_t k = (plane + 2) % 3;
  const Vector wh = std::max(least, 0.55 * extents[h]) * units[h];
  const Vector wk = std::max(least, 0.55 * extents[k]) * units[k];
  std::array<Point, 4> quad{centre - wh - wk, centre + wh - wk, centre + wh + wk, centre - wh + wk};
  const bool dragging = clicks_.IsPressed() && plane == chosen_plane_;
  for (Point& corner : quad) {
    corner = frame.TransformPoint(corner);
    // The drag offset is added after the frame is applied because both points already lie in
    // transformed space. The face plane needs no offset, as its quad is centred on the moving
    // plane_point_.
    if (dragging) corner = corner + (plane_point_ - drag_start_);
  }
  return quad;
}

void FlipTool::SelectAxisPlane(int32_t plane) {
  chosen_plane_ = plane;
  const cgmath::BBox3<double>& box = preview_.TargetBox();
  plane_point_ = preview_.TargetFrame().TransformPoint(box.min + 0.5 * (box.max - box.min));
  // Taken from the transformed quad instead of transforming the axis, so it stays square to the
  // plane when the frame scales unevenly or skews.
  plane_normal_ = QuadNormal(PlaneQuad(plane));
}

// Finds how far along the line its closest point to the pointer's ray lies. The formula relies on
// both directions having unit length. For a line along z through the origin and a ray from (5,0,3)
// towards -x, g is 0 and the result is 3.
std::optional<double> FlipTool::LineParameterAtPointer(const viewport::ToolView& view, const Point& point,
                                                       const Vector& direction, cgmath::Point2<float> position) const {
  const auto ray = view.PickRay(position);
  if (!ray) return std::nullopt;
  const double g = cgmath::Dot(direction, ray->direction);
  // Looking almost straight down the line leaves no usable closest point; during a drag the plane
  // then keeps its place unless a snap moves it.
  if (1 - g * g < 1e-8) return std::nullopt;
  const Vector w = ray->origin - point;
  return (cgmath::Dot(w, direction) - g * cgmath::Dot(w, ray->direction)) / (1 - g * g);
}

// Works in two modes: with the button down it slides the chosen plane along its normal, otherwise
// it chooses a plane afresh.
void FlipTool::TrackPointer(ToolContext& context, cgmath::Point2<float> position) {
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  if (clicks_.IsPressed()) {
    // Until the pointer leaves the slop the plane stays at rest, so a plain click mirrors about
    // its original position.
    if (!clicks_.MovedBeyondSlop(position)) return;
    if (const auto s = LineParameterAtPointer(view, press_hit_, plane_normal_, position)) {
      // Only the travel since the press counts, so the plane doesn't jump at the start: a press at
      // parameter 2 and a pointer now at 5 move it by 3.
      plane_point_ = drag_start_ + (*s - press_parameter_) * plane_normal_;
    }
    if (input_.Pick(view, path, position) && input_.IsValid() && input_.SnapStrength() == 0) {
      // A pick that qualifies overrides the slide, but only its component along the normal is
      // used. With drag_start_ at the origin and a z normal, a pick at (4,7,2) puts the plane at
      // (0,0,2).
      plane_point_ = drag_start_ + cgmath::Dot(input_.Position() - drag_start_, plane_normal_) * plane_normal_;
    }
    return;
  }
  chosen_plane_ = kNoPlane;
  const auto ray = view.PickRay(position);
  if (!ray) return;
  double nearest = std::numeric_limits<double>::infinity();
  for (int32_t plane = 0; plane < 3; ++plane) {
    if (const auto t = HitQuad(*ray, PlaneQuad(plane), nearest)) {
      SelectAxisPlane(plane);
      nearest = *t;
    }
  }
  // Box planes win over faces, even over a face that lies in front of them.
  if (chosen_plane_ != kNoPlane) return;
  if (!input_.Pick(view, path, position) || !input_.IsValid()) return;
  const std::optional<model::Face> face = input_.Face();
  const std::optional<Vector> normal = face ? face->GetNormal() : std::nullopt;
  if (!normal) return;
  const cgmath::Affine3<double> placement = input_.FaceTransform().value_or(cgmath::Affine3<double>{});
  const auto [b1, b2] = detail::PlaneBasis(*normal);
  // Crossing two transformed in-plane vectors keeps the normal right under uneven scale. Doubling
  // x turns a normal along (1,1,0) into one along (1,2,0), whereas transforming the normal itself
  // would give (2,1,0).
  plane_normal_ = cgmath::Normalized(cgmath::Cross(placement.TransformVector(b1), placement.TransformVector(b2)));
  plane_point_ = input_.Position();
  chosen_plane_ = kFacePlane;
}

ToolResult FlipTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (EnsureTargets(context)) TrackPointer(context, position);
  return Consumed();
}

ToolResult FlipTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!EnsureTargets(context)) {
    if (!context.document) return Unconsumed();
    // With no targets the click goes to selecting what is under the pointer. It only brings up the
    // planes; mirroring takes another click.
    if (auto selected = detail::SelectUnderPointer(context, position); !selected) {
      return std::unexpected(selected.error());
    }
    EnsureTargets(context);
    return Consumed();
  }
  // Must come before Press, because TrackPointer doesn't choose a plane while the button is down.
  TrackPointer(context, position);
  if (chosen_plane_ == kNoPlane) return Consumed();
  clicks_.Press(position, MonotonicNanoseconds());
  drag_start_ = plane_point_;
  press_hit_ = plane_point_;
  if (const auto ray = context.view.PickRay(position)) {
    const double e = cgmath::Dot(ray->direction, plane_normal_);
    if (std::abs(e) > 1e-8) {
      // The slide is measured along the line through the point grabbed on the plane, not through
      // the plane's centre, so the plane follows the pointer from where it was taken.
      press_hit_ = ray->origin + (cgmath::Dot(plane_point_ - ray->origin, plane_normal_) / e) * ray->direction;
    }
  }
  press_parameter_ = LineParameterAtPointer(context.view, press_hit_, plane_normal_, position).value_or(0);
  return Consumed();
}

ToolResult FlipTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!clicks_.IsPressed() || !EnsureTargets(context)) return Unconsumed();
  // Must come before Release, which would end the drag mode and make this call choose a plane
  // instead of placing the dragged one.
  TrackPointer(context, position);
  clicks_.Release(position, MonotonicNanoseconds());
  return Apply(context);
}

ToolResult FlipTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (repeat) return Unconsumed();
  if (key == Key::kAlt) {
    // The capture has to go first, since EnsureTargets returns early on a captured box and would
    // keep the old axes.
    Reset(context.view);
    model_axes_ = !model_axes_;
    EnsureTargets(context);
    return Consumed();
  }
  if (key == Key::kCtrl) {
    copy_ = !copy_;
    return Consumed();
  }
  const int32_t axis = AxisIndexForArrowKey(key);
  // An arrow key mirrors at once about the plane through the box centre, and is refused during a
  // drag, whose plane it would replace.
  if (axis < 0 || clicks_.IsPressed() || !EnsureTargets(context)) return Unconsumed();
  SelectAxisPlane(axis);
  return Apply(context);
}

// Reflection about the plane through plane_point_; needs a unit normal, whose sign doesn't matter.
// For n = (1,0,0) and a point at x = 3, the x column is (-1,0,0) and the translation (6,0,0), so
// (1,2,0) maps to (5,2,0).
cgmath::Affine3<double> FlipTool::Mirror() const {
  const Vector& n = plane_normal_;
  const Vector x = Vector{1, 0, 0} - 2 * n.x * n;
  const Vector y = Vector{0, 1, 0} - 2 * n.y * n;
  const Vector z = Vector{0, 0, 1} - 2 * n.z * n;
  return {x, y, z, 2 * cgmath::Dot(n, cgmath::AsVector(plane_point_)) * n};
}

ToolResult FlipTool::Apply(ToolContext& context) {
  if (!EnsureTargets(context) || chosen_plane_ == kNoPlane) return Unconsumed();
  const std::string name = copy_ ? "Mirror Copy" : "Flip";
  auto operation = detail::ModelOf(context).BeginOperation(name);
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const cgmath::Affine3<double> local = preview_.ToContext(Mirror());
  const model::Entities entities = detail::ActivePath(context).GetEntities();
  std::vector<model::DrawingElement> copies;
  if (copy_) {
    auto copied = entities.CopyEntities(*operation, preview_.Targets(), local);
    if (!copied) return std::unexpected(ToolErrorFromModelError(copied.error()));
    copies = std::move(*copied);
  } else if (auto mirrored = entities.TransformEntities(*operation, preview_.Targets(), local); !mirrored) {
    return std::unexpected(ToolErrorFromModelError(mirrored.error()));
  }
  auto committed = operation->Commit();
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  if (copy_) detail::SelectCommitted(context.document->selection, copies, name);
  // Runs only after a successful commit, so a failed one leaves the targets and plane in place. It
  // also has to follow the last use of the preview's targets.
  Reset(context.view);
  return ToolEffect(true, std::move(*committed));
}

void FlipTool::Draw(ToolContext& context) {
  if (!EnsureTargets(context)) return;
  viewport::ToolView& view = context.view;
  for (int32_t plane = 0; plane < 4; ++plane) {
    // plane_point_ and plane_normal_ describe a face only while the face plane is chosen; at other
    // times they may hold a box plane's values.
    if (plane == kFacePlane && chosen_plane_ != kFacePlane) continue;
    const bool chosen = plane == chosen_plane_;
    const std::array<Point, 4> quad = PlaneQuad(plane);
    drawing::OverlayColor color = kPlaneColors[plane];
    if (chosen) color[3] = 0.5f;
    view.SetOverlayColor(color);
    view.DrawOverlayPrimitives(kTriangles, std::array{quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
    color[3] = 1;
    view.SetOverlayColor(color);
    view.SetOverlayLineWidth(chosen ? 3.0f : 1.5f);
    view.SetOverlayLineStyle(0);
    view.DrawOverlayLines(std::array{quad[0], quad[1], quad[1], quad[2], quad[2], quad[3], quad[3], quad[0]});
  }
  if (chosen_plane_ == kNoPlane) return;
  view.SetOverlayColor(kMirrorPreviewColor);
  view.SetOverlayLineStyle(1);
  // Uses the same matrix as Apply, so the preview shows where the result will land.
  preview_.Draw(view, Mirror(), copy_);
}

ToolStatus FlipTool::Status() const {
  ToolStatus status;
  status.message =
      copy_ ? "Click or drag a plane to mirror a copy." : "Click or drag a plane; hover a face for a custom plane.";
  status.key_hints = kFlipHints;
  status.toggles[0] = {"Copy", copy_};
  status.toggles[1] = {"Model axes", model_axes_};
  return status;
}

}  // namespace tools
