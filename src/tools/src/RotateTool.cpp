// The rotate tool: placing the centre and axis, reading clicked or typed angles, and rotating or copying.
#include "tools/RotateTool.h"

#include <cmath>
#include <numbers>

#include "detail/DrawingSupport.h"
#include "detail/TransformSupport.h"
#include "model/Face.h"
#include "tools/LockKeys.h"
#include "tools/Selection.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// The point where the ray meets the plane through `point` with normal `normal`, in front of the ray's origin.
std::optional<Point> IntersectPlane(const cgmath::Ray<double>& ray, const Point& point, const Vector& normal) {
  const double along = cgmath::Dot(ray.direction, normal);
  // A ray nearly parallel to the plane would divide by almost zero and send the point far away.
  if (std::abs(along) < 1e-9) return std::nullopt;
  const double t = cgmath::Dot(point - ray.origin, normal) / along;
  if (t < 0 || !std::isfinite(t)) return std::nullopt;
  return ray.origin + t * ray.direction;
}

// The context's red, green or blue axis in the world.
Vector ContextAxis(const cgmath::Affine3<double>& context, int32_t index) {
  const Vector axes[] = {context.XAxis(), context.YAxis(), context.ZAxis()};
  return cgmath::Normalized(axes[index]);
}

// Free or on a face: a point that does not pin the angle or the plane.
bool IsLooseSnap(const viewport::InputPoint& point) {
  return !point.IsValid() || point.SnapStrength() >= 2;
}

}  // namespace

// Returns to the first step. With keep_locks the axis and plane locks survive, so OnLeftButtonDown
// can start another rotation under the same constraint after a finished one.
void RotateTool::Reset(viewport::ToolView& view, bool keep_locks) {
  step_ = Step::kCenter;
  input_.Clear();
  preview_.Clear();
  centre_.reset();
  current_.reset();
  committed_centre_.reset();
  if (!keep_locks) {
    locked_axis_.reset();
    plane_point_.reset();
    lock_key_ = Key::kNone;
    plane_lock_ = false;
  }
  copies_.clear();
  typed_.Clear();
  message_.clear();
  clicks_.Reset();
  grip_drag_ = false;
  copy_ = false;
  value_valid_ = true;
  angle_ = 0;
  committed_angle_ = 0;
  pending_array_ = {};
  applied_array_ = {};
  view.ResetInferenceLock();
  view.SetTooltip({});
}

// Run ahead of pointer and key handling: if the document state behind the preview is no longer
// current, the gesture and its locks are dropped.
bool RotateTool::PassesContextCheck(ToolContext& context) {
  if (preview_.IsCurrent(context)) return true;
  Reset(context.view, false);
  return false;
}

void RotateTool::Suspend(ToolContext& context) {
  // A grip drag depends on the held button and cannot resume, so it is abandoned completely.
  if (grip_drag_) {
    Reset(context.view, false);
    return;
  }
  clicks_.Reset();
  // The release that would end centre placement may not arrive after a suspension, so the step
  // advances here and keeps the centre.
  if (centre_ && step_ == Step::kCenter) step_ = Step::kReference;
}

ToolResult RotateTool::ConsumedWithInference() const {
  ToolEffect effect(true);
  if (current_) effect.inference = InferenceReport{input_.InferenceTypes(), *current_};
  return effect;
}

// The normal of the face under the pointer wins. Without one, the result is the context axis
// closest to the line of sight, so the rotation plane faces the viewer as far as possible.
Vector RotateTool::AutoAxis(const ToolContext& context) const {
  if (const std::optional<model::Face> face = input_.Face()) {
    if (const std::optional<Vector> normal = face->GetNormal()) {
      const auto world = detail::WorldNormal(input_.FaceTransform().value_or(cgmath::Affine3<double>{}), *normal);
      if (world) return *world;
    }
  }
  const cgmath::Affine3<double> frame = detail::ActivePath(context).GetTransformation();
  const camera::Camera& camera = context.view.GetCamera();
  const Vector sight = cgmath::Normalized(camera.Eye() - camera.Target());
  const Vector red = ContextAxis(frame, 0);
  const Vector green = ContextAxis(frame, 1);
  const Vector blue = ContextAxis(frame, 2);
  // Strict comparisons settle ties: blue beats red, and green must exceed the winner. Alignments
  // of 0.3 red, 0.5 green and 0.8 blue choose blue.
  Vector axis = std::abs(cgmath::Dot(red, sight)) > std::abs(cgmath::Dot(blue, sight)) ? red : blue;
  if (std::abs(cgmath::Dot(green, sight)) > std::abs(cgmath::Dot(axis, sight))) axis = green;
  return axis;
}

// Updates axis_, current_ or angle_ according to the step. Typed text freezes them all, but the
// position is still stored for a later pick. current_ is cleared first, so a failed pick leaves no
// old point to click on.
ToolVoidResult RotateTool::TrackPointer(ToolContext& context, cgmath::Point2<float> position, Modifiers modifiers) {
  last_pointer_ = position;
  if (!PassesContextCheck(context) || !typed_.IsEmpty() || !context.document) return {};
  message_.clear();
  current_.reset();
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  auto picked = centre_ ? input_.PickFrom(view, path, position, viewport::InputPoint::InputPointAt(*centre_))
                        : input_.Pick(view, path, position);
  if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));
  const auto ray = view.PickRay(position);
  if (!ray) return std::unexpected(ToolErrorFromViewportError(ray.error()));

  if (step_ == Step::kCenter || step_ == Step::kFinished) {
    if (centre_) {
      // The press that placed the centre is still down: dragging from it sets the axis.
      if (clicks_.MovedBeyondSlop(position) && input_.IsValid() && !locked_axis_ && !plane_lock_) {
        const Vector d = input_.Position() - *centre_;
        if (cgmath::Length(d) > 1e-9) axis_ = cgmath::Normalized(d);
        current_ = input_.Position();
      }
    } else {
      if (locked_axis_) {
        axis_ = *locked_axis_;
      } else if (!plane_lock_) {
        axis_ = AutoAxis(context);
      }
      const Point origin = path.GetTransformation().TransformPoint({0, 0, 0});
      // Over empty space the pointer falls back to the plane through the context's origin, so a
      // centre can be placed without geometry.
      current_ = input_.IsValid() ? std::optional(input_.Position()) : IntersectPlane(*ray, origin, axis_);
      // A held plane lock pulls loose points onto the stored plane, while firm snaps keep their
      // own position. Alt suspends this pull.
      if (plane_lock_ && plane_point_ && IsLooseSnap(input_) && !(modifiers & kAlt)) {
        current_ = IntersectPlane(*ray, *plane_point_, axis_);
      }
    }
  } else {
    if (input_.IsValid() && input_.SnapStrength() <= 1) {
      const Point p = input_.Position();
      // Removes the part of the offset along the axis, so points at any height can be used. With
      // the centre at the origin and a blue axis, (3, 4, 7) becomes (3, 4, 0).
      current_ = p - cgmath::Dot(p - *centre_, axis_) * axis_;
    } else {
      current_ = IntersectPlane(*ray, *centre_, axis_);
    }
    if (step_ == Step::kAngle && current_) {
      const Vector v = *current_ - *centre_;
      // On the axis itself there is no direction to measure, so angle_ keeps its last value.
      if (cgmath::Length(v) <= 1e-9) {
        current_.reset();
      } else {
        const Vector& r = reference_direction_;
        // The cross product measured along the axis supplies the sign, giving angles from -180 to
        // 180. From red around blue, green reads 90 and the opposite of green reads -90.
        angle_ = std::atan2(cgmath::Dot(cgmath::Cross(r, v), axis_), cgmath::Dot(r, v)) * 180 / std::numbers::pi;
        // Near the protractor, within about 90 pixels, loose points snap to steps of 15 degrees:
        // 43.2 becomes 45, but 40 stays because it is 5 away. Moving further out gives free
        // angles.
        if (cgmath::Length(v) <= 1.5 * ProtractorRadius(view) && IsLooseSnap(input_)) {
          const double snapped = std::round(angle_ / 15) * 15;
          if (std::abs(angle_ - snapped) < 3) angle_ = snapped;
        }
      }
    }
  }
  view.SetTooltip(std::string(input_.Label()));
  return {};
}

// Converts 60 pixels at the centre to model length, so the size on screen stays the same. Before a
// centre exists it measures at the pointer, or at the camera target as a last resort.
double RotateTool::ProtractorRadius(const viewport::ToolView& view) const {
  const Point base = centre_ ? *centre_ : current_ ? *current_ : view.GetCamera().Target();
  return view.PixelsToModelLength(base, 60);
}

// Copies current_ into centre_, so callers must set current_ first. An empty selection is filled
// from the object under the pointer; if that finds nothing, it returns false with a message and
// places no centre.
std::expected<bool, ToolError> RotateTool::PlaceCenter(ToolContext& context) {
  Selection& selection = context.document->selection;
  if (selection.GetElements().empty()) {
    if (auto selected = detail::SelectUnderPointer(context, last_pointer_); !selected) {
      return std::unexpected(selected.error());
    }
  }
  if (selection.GetElements().empty()) {
    message_ = "Select geometry or click an object to rotate.";
    return false;
  }
  // Captured after the selection is settled, so the preview covers what was just picked.
  preview_.Capture(context);
  centre_ = current_;
  return true;
}

ToolResult RotateTool::OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (step_ == Step::kFinished) Reset(context.view, true);
  if (auto tracked = TrackPointer(context, position, modifiers); !tracked) return std::unexpected(tracked.error());
  if (!context.document) return Unconsumed();
  clicks_.Press(position, MonotonicNanoseconds());
  if (step_ == Step::kCenter && current_) {
    auto placed = PlaceCenter(context);
    if (!placed) return std::unexpected(placed.error());
    // Forgetting the press makes the matching release do nothing when no centre was placed.
    if (!*placed) clicks_.Reset();
  }
  return ConsumedWithInference();
}

ToolResult RotateTool::OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (!clicks_.IsPressed()) return Unconsumed();
  // Tracking comes before Release because the axis drag in TrackPointer still needs the recorded
  // press to tell a drag from a click.
  if (auto tracked = TrackPointer(context, position, modifiers); !tracked) return std::unexpected(tracked.error());
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (!centre_) return Consumed();
  if (step_ == Step::kCenter) {
    step_ = Step::kReference;
    return ConsumedWithInference();
  }
  const bool was_grip_drag = grip_drag_;
  grip_drag_ = false;
  // A drag does not count as a click in the reference and angle steps, except for a grip drag,
  // where letting go is what applies the angle.
  if (!was_grip_drag && release && release->moved_beyond_slop) return Consumed();
  if (step_ == Step::kAngle) return Apply(context);
  if (step_ == Step::kReference && current_) {
    const cgmath::Vector3<double> v = *current_ - *centre_;
    if (cgmath::Length(v) > 1e-9) {
      reference_direction_ = cgmath::Normalized(v);
      step_ = Step::kAngle;
      angle_ = 0;
    } else {
      message_ = "Choose a reference point away from the rotation axis.";
    }
    return ConsumedWithInference();
  }
  return Consumed();
}

ToolResult RotateTool::OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (auto tracked = TrackPointer(context, position, modifiers); !tracked) return std::unexpected(tracked.error());
  return ConsumedWithInference();
}

ToolResult RotateTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) {
  if (!PassesContextCheck(context)) return Unconsumed();
  if (key == Key::kBackspace && !typed_.IsEmpty()) {
    typed_.Backspace();
    ParseTypedValue();
    if (typed_.IsEmpty()) {
      // With the text gone, a finished rotation shows its committed angle again, while an
      // unfinished one goes back to following the pointer.
      if (step_ == Step::kFinished) {
        angle_ = committed_angle_;
      } else if (auto tracked = TrackPointer(context, last_pointer_, modifiers); !tracked) {
        return std::unexpected(tracked.error());
      }
    }
    return Consumed();
  }
  if (key == Key::kEnter && (step_ == Step::kAngle || step_ == Step::kFinished)) {
    return repeat ? Consumed() : Apply(context);
  }
  if (repeat || !typed_.IsEmpty()) return Unconsumed();
  if (key == Key::kCtrl && step_ != Step::kFinished) {
    copy_ = !copy_;
    return Consumed();
  }
  // Locks can change only until the centre is placed, since later steps measure against a fixed
  // axis_.
  const bool may_lock = (step_ == Step::kCenter || step_ == Step::kFinished) && !centre_;
  if (!may_lock) return Unconsumed();
  if (key == Key::kShift) {
    plane_lock_ = true;
    // Remembers the present point; while Shift is held, TrackPointer leaves axis_ alone and
    // intersects the plane through this point.
    plane_point_ = current_;
    return Consumed();
  }
  if (const int32_t index = AxisIndexForArrowKey(key); index >= 0) {
    if (lock_key_ == key) {
      locked_axis_.reset();
      lock_key_ = Key::kNone;
    } else {
      locked_axis_ = ContextAxis(detail::ActivePath(context).GetTransformation(), index);
      lock_key_ = key;
    }
  } else if (key == Key::kDown) {
    if (locked_axis_ && lock_key_ == Key::kDown) {
      locked_axis_.reset();
      lock_key_ = Key::kNone;
    } else {
      // Locks whatever axis is currently inferred, for example a face normal, so it can be carried
      // over to a centre elsewhere.
      locked_axis_ = axis_;
      lock_key_ = Key::kDown;
    }
  } else {
    return Unconsumed();
  }
  if (auto tracked = TrackPointer(context, last_pointer_, modifiers); !tracked) return std::unexpected(tracked.error());
  return Consumed();
}

ToolResult RotateTool::OnKeyUp(ToolContext&, Key key, Modifiers) {
  if (key != Key::kShift) return Unconsumed();
  plane_lock_ = false;
  plane_point_.reset();
  return Consumed();
}

// Enters the angle step directly, with the centre, axis and reference supplied by the caller. It
// returns false for an empty selection, a zero or non-finite axis, or a reference lying on the
// axis. The earlier gesture is gone even then, because Reset runs first.
std::expected<bool, ToolError> RotateTool::BeginGripDrag(ToolContext& context, const cgmath::Point3<double>& centre,
                                                         const cgmath::Vector3<double>& axis,
                                                         const cgmath::Point3<double>& reference,
                                                         cgmath::Point2<float> position) {
  Reset(context.view, false);
  if (!PassesContextCheck(context) || !context.document) return false;
  if (context.document->selection.GetElements().empty()) return false;
  const double length = cgmath::Length(axis);
  if (!std::isfinite(length) || length < 1e-9) return false;
  axis_ = axis / length;
  Vector v = reference - centre;
  // Flattens the reference into the rotation plane. Around blue at the origin, (3, 4, 5) becomes
  // (3, 4, 0) with reach 5, so the direction is (0.6, 0.8, 0).
  v = v - cgmath::Dot(v, axis_) * axis_;
  const double reach = cgmath::Length(v);
  if (!std::isfinite(reach) || reach < 1e-9) return false;
  // Set only so that PlaceCenter takes it as the centre; the reference replaces it afterwards.
  current_ = centre;
  last_pointer_ = position;
  auto placed = PlaceCenter(context);
  if (!placed || !*placed) return placed;
  reference_direction_ = v / reach;
  current_ = reference;
  step_ = Step::kAngle;
  // The press is recorded by hand because OnLeftButtonUp ignores a release without one.
  clicks_.Press(position, MonotonicNanoseconds());
  grip_drag_ = true;
  return true;
}

}  // namespace tools
