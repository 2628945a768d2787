// The rectangle tool: corners or centre clicked, sizes typed, squares snapped, and the four edges committed.
#include "tools/RectangleTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "detail/DrawingSupport.h"
#include "model/ValueChecks.h"
#include "tools/DrawingPlane.h"
#include "tools/LockKeys.h"
#include "tools/ShapeFault.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

// Turns clicks, pointer moves and typed sizes into the four edges of a rectangle. The first
// accepted release stores first_corner_; from then on UpdatePointer holds the pointer to a plane
// through that point and ComputeRectangle derives the corners from two plane axes. Typing freezes
// the pointer and lets EvaluateTypedSize fill typed_rectangle_ instead. CommitRectangle writes the
// result to the model and keeps it in last_rectangle_, whose presence puts the tool in its
// adjusting state: a typed size then replaces the last edit, while a new press starts over.
constexpr double kRectangleTolerance = 1e-9;
constexpr std::string_view kQuadrantMessage =
    "Move the pointer to indicate a rectangle quadrant before typing width, "
    "depth.";

constexpr std::array kRectangleIdleHints{KeyHint{{"CTRL"}, "Toggle center"}, KeyHint{{"ARROWS"}, "Lock plane"}};
constexpr std::array kRectangleCornerHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"CTRL"}, "Toggle center"},
                                           KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kRectangleAdjustHints{KeyHint{{"ENTER"}, "Apply value"}};
constexpr std::array<std::string_view, 3> kCornerSteps{"First corner", "Opposite corner", "Adjust"};
constexpr std::array<std::string_view, 3> kCentreSteps{"Center", "Corner", "Adjust"};
constexpr std::array kRectangleExamples{InputExample{"4m, 3m", "Width, depth"}};

// The axis colour of a plane whose normal lies along a context axis, else the
// neutral colour.
std::pair<drawing::OverlayColor, bool> RectanglePlaneColor(const viewport::InputPoint& point,
                                                           const model::InstancePath& path,
                                                           const cgmath::Vector3<double>& normal) {
  for (int32_t lock = 1; lock <= 3; ++lock) {
    // The absolute value accepts a normal pointing either way along the axis, since the winding of
    // the corners depends on the drag direction. The threshold allows a tilt of about 0.26
    // degrees.
    if (std::abs(cgmath::Dot(ResolveDrawingPlane(point, path, lock), normal)) > 0.99999) {
      return {*detail::AxisLockColor(lock), true};
    }
  }
  return {detail::kNeutralColor, false};
}

// A plane through the first corner that holds a context axis and the offset
// `d`, tried blue, red, green.
std::optional<std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>>> StandingPlaneAxes(
    const cgmath::Vector3<double>& d, const cgmath::Affine3<double>& transform) {
  const auto perpendicular = [&](const cgmath::Vector3<double>& axis) -> std::optional<cgmath::Vector3<double>> {
    const double along = cgmath::Dot(d, axis);
    const cgmath::Vector3<double> rest = d - along * axis;
    // Both parts must be nonzero, or the rectangle spanned by these axes would have no width or no
    // depth. With world axes, d = (3, 0, 2) gives 2 along blue and a rest of (3, 0, 0), so the
    // result is {(1, 0, 0), (0, 0, 1)}. For d = (3, 4, 0) blue is rejected and red yields {(1, 0,
    // 0), (0, 1, 0)}.
    if (std::abs(along) <= kRectangleTolerance || cgmath::Length(rest) <= kRectangleTolerance) return std::nullopt;
    return cgmath::Normalized(rest);
  };
  const cgmath::Vector3<double> blue = cgmath::Normalized(transform.ZAxis());
  if (const auto rest = perpendicular(blue)) return std::pair{*rest, blue};
  for (const cgmath::Vector3<double>& axis : {transform.XAxis(), transform.YAxis()}) {
    const cgmath::Vector3<double> unit = cgmath::Normalized(axis);
    if (const auto rest = perpendicular(unit)) return std::pair{unit, *rest};
  }
  // Reached when the offset is zero or runs along a single context axis, as no one plane is then
  // implied.
  return std::nullopt;
}

}  // namespace

RectangleTool::RectangleTool() = default;

bool RectangleTool::IsSquare(const Corners& corners) {
  const double width = cgmath::Distance(corners[1], corners[0]);
  const double depth = cgmath::Distance(corners[3], corners[0]);
  return std::abs(width - depth) <= 1e-6 * std::max(width, depth);
}

// Drops the whole gesture, including the axis lock and centre mode, so callers that change either
// one must do so after this call.
void RectangleTool::Reset(ToolContext& context) {
  axis_lock_ = 0;
  centre_mode_ = false;
  first_corner_.reset();
  stamp_.Clear();
  typed_.Clear();
  typed_rectangle_.reset();
  error_.clear();
  last_rectangle_.reset();
  standing_axes_.reset();
  measured_axes_.reset();
  pointer_.Clear();
  clicks_.Reset();
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
}

bool RectangleTool::IsTyping() const {
  return !typed_.Text().empty() && first_corner_.has_value();
}

// Refreshes the pick, the inferred plane and the tooltip. The position is stored before the early
// return because OnKeyDown repeats the pick from it once typing ends. While text is present the
// pick stays frozen, so moving the mouse cannot disturb a typed size.
std::expected<void, ToolError> RectangleTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  last_pointer_position_ = position;
  if (!KeepsContext(context) || !typed_.Text().empty()) return {};
  error_.clear();
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  const auto fail = [&](const viewport::ViewportError& error) {
    view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(error));
  };
  auto picked =
      first_corner_ ? pointer_.PickFrom(view, path, position, *first_corner_) : pointer_.Pick(view, path, position);
  if (!picked) return fail(picked.error());
  // The plane is inferred only between the first corner and the commit. Standing axes from the
  // previous move are dropped first, so a plane chosen for an old pointer position cannot persist.
  if (first_corner_ && !last_rectangle_) {
    standing_axes_.reset();
    const cgmath::Point3<double> origin = first_corner_->Position();
    const cgmath::Vector3<double> normal = ResolveDrawingPlane(*first_corner_, path, axis_lock_);
    const auto stands = [&](const viewport::InputPoint& point) {
      // An arrow key lock takes precedence over a standing plane, and weak snaps do not count: the
      // pointer must be held by a snap of strength 1 or lower before it may lift the rectangle off
      // the drawing plane.
      if (axis_lock_ == 0 && point.IsValid() && point.SnapStrength() <= 1) {
        standing_axes_ = StandingPlaneAxes(point.Position() - origin, path.GetTransformation());
      }
      return standing_axes_.has_value();
    };
    if (auto kept = detail::KeepPointerOnPlane(view, path, position, pointer_, origin, normal, stands); !kept) {
      return fail(kept.error());
    }
    // Has to follow the plane check, since PlaneAxes prefers the standing axes just decided.
    // MeasurementValue has no context to work them out from and reads this stored copy.
    measured_axes_ = PlaneAxes(context);
  }
  const std::optional<Corners> current = last_rectangle_ ? last_rectangle_ : ComputeRectangle(context);
  view.SetTooltip(current && IsSquare(*current) ? std::string("Square") : std::string(pointer_.Label()));
  return {};
}

// Needs first_corner_ to be set whenever there are no standing axes, because it is dereferenced
// unchecked.
std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> RectangleTool::PlaneAxes(ToolContext& context) const {
  if (standing_axes_) return *standing_axes_;
  return DrawingPlaneAxes(*first_corner_, detail::ActivePath(context), axis_lock_);
}

// Splits the pointer offset into signed lengths along the plane axes. From (0, 0, 0) to (3, -2, 0)
// on red and green, a = 3 and b = -2, giving corners (0, 0), (3, 0), (3, -2), (0, -2). The result
// is empty when either length is practically zero.
std::optional<RectangleTool::Corners> RectangleTool::ComputeRectangle(ToolContext& context) const {
  if (!first_corner_ || !pointer_.IsValid() || !context.document) return std::nullopt;
  const auto [u, v] = PlaneAxes(context);
  const cgmath::Point3<double> first = first_corner_->Position();
  const cgmath::Vector3<double> offset = pointer_.Position() - first;
  const double a = cgmath::Dot(u, offset);
  const double b = cgmath::Dot(v, offset);
  if (std::abs(a) <= kRectangleTolerance || std::abs(b) <= kRectangleTolerance) return std::nullopt;
  cgmath::Vector3<double> width = a * u;
  cgmath::Vector3<double> depth = b * v;
  cgmath::Point3<double> origin = first;
  // The first click is the centre here, so the origin moves back by one offset and both sides
  // double. The same pointer gives corners (-3, 2), (3, 2), (3, -2), (-3, -2), which keeps corner
  // 2 under the pointer.
  if (centre_mode_) {
    origin = first - width - depth;
    width = 2.0 * width;
    depth = 2.0 * depth;
  }
  return Corners{origin, origin + width, origin + width + depth, origin + depth};
}

// Rebuilds typed_rectangle_ from the text and the two directions fixed by OnCharacter. The old
// result and error are cleared first, so incomplete text such as a lone width leaves no rectangle
// to commit and no error.
void RectangleTool::EvaluateTypedSize() {
  typed_rectangle_.reset();
  error_.clear();
  if (typed_.Text().empty() || !first_corner_) return;
  const auto size = typed_.ParseLengthPair();
  if (!size) return;
  const auto [w, d] = *size;
  const cgmath::Vector3<double>& u = typed_width_direction_;
  const cgmath::Vector3<double>& v = typed_depth_direction_;
  const cgmath::Point3<double> first = first_corner_->Position();
  // In centre mode a typed 4 by 3 around (0, 0) starts half a size back, at 2 and 1.5 against the
  // two directions. Otherwise the clicked corner is used exactly as it is, so the rectangle still
  // meets the point that was snapped to.
  const cgmath::Point3<double> origin = centre_mode_ ? SnapToNanometre(first - u * (w / 2) - v * (d / 2)) : first;
  const cgmath::Point3<double> p1 = SnapToNanometre(origin + w * u);
  const Corners corners{origin, p1, SnapToNanometre(p1 + d * v), SnapToNanometre(origin + d * v)};
  // Every corner is tested, as a valid start and a valid size can still add up to a point beyond
  // the coordinate range.
  if (!std::ranges::all_of(corners, [](const auto& corner) { return model::IsInCoordinateRange(corner); })) {
    error_ = ShapeFaultMessage(ShapeFault::kOutsideRange);
    return;
  }
  if (cgmath::Distance(corners[1], origin) <= kRectangleTolerance ||
      cgmath::Distance(corners[3], origin) <= kRectangleTolerance) {
    return;
  }
  typed_rectangle_ = corners;
}

// While typing, the report points at the corner diagonally across from corner 0; otherwise it
// describes the live pointer.
std::optional<InferenceReport> RectangleTool::CurrentInferenceReport() const {
  if (!typed_.Text().empty()) {
    if (!typed_rectangle_) return std::nullopt;
    return detail::TypedReport((*typed_rectangle_)[2]);
  }
  return detail::PointReport(pointer_);
}

ToolResult RectangleTool::OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  // Must run before the base class handles the press, because Reset also clears clicks_ and would
  // discard a press recorded earlier.
  if (last_rectangle_) Reset(context);
  return PointingGestureTool::OnLeftButtonDown(context, modifiers, position);
}

ToolResult RectangleTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const auto release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  // A drag places no corner; the rectangle is made with two separate clicks.
  if (release->moved_beyond_slop) return ConsumedWithReport();
  // Picks again at the release position so that the corner is taken where the button came up. With
  // text present this changes nothing, and the click commits the typed size.
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  if (!pointer_.IsValid()) return ConsumedWithReport();
  if (first_corner_) return CommitRectangle(context);
  // The first corner keeps its own copy, as pointer_ is picked anew on later moves. The stamp is
  // captured at the same moment to tie the gesture to this state of the document.
  first_corner_ = detail::HeldCopy(pointer_);
  stamp_.Capture(*context.document);
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  return ConsumedWithReport();
}

// Shared by the second click and Enter. Text takes priority over the pointer, and text that gives
// no rectangle commits nothing and leaves the gesture open for correction.
ToolResult RectangleTool::CommitRectangle(ToolContext& context) {
  if (!KeepsContext(context) || !first_corner_) return Unconsumed();
  std::optional<Corners> corners;
  if (!typed_.Text().empty()) {
    EvaluateTypedSize();
    corners = typed_rectangle_;
  } else {
    corners = last_rectangle_ ? last_rectangle_ : ComputeRectangle(context);
  }
  if (!corners) return ConsumedWithReport();

  // Read before last_rectangle_ is overwritten below, since it decides both the restore and the
  // way the operation is committed.
  const bool adjusting = last_rectangle_.has_value();
  auto operation = detail::ModelOf(context).BeginOperation("Draw rectangle");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  // Resizing takes back the previous edit inside the same operation, so the new edges replace the
  // old rectangle and are not added beside it.
  if (adjusting) {
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  if (auto added = detail::AddWorldEdges(*operation, detail::ActivePath(context), *corners, true); !added) {
    return std::unexpected(ToolErrorFromModelError(added.error()));
  }
  // Taken before the typed text and pointer it depends on are cleared.
  const std::optional<InferenceReport> report = CurrentInferenceReport();
  if (!operation->HasChanges()) {
    operation->Abort();
    Reset(context);
    return Consumed();
  }
  auto committed = CommitToolOperation(*operation, adjusting, stamp_.Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));

  // A later typed size grows from this point. In centre mode it is the midpoint of a diagonal:
  // corners (-3, 2) and (3, -2) average to (0, 0).
  const cgmath::Point3<double> anchor =
      centre_mode_ ? cgmath::AsPoint(0.5 * (cgmath::AsVector((*corners)[0]) + cgmath::AsVector((*corners)[2])))
                   : (*corners)[0];
  first_corner_ = viewport::InputPoint::InputPointAt(anchor);
  last_rectangle_ = corners;
  // The commit changed the document, so the stamp is renewed; the next resize passes its revision
  // to RestoreLastEdit.
  stamp_.Refresh(*context.document);
  axis_lock_ = 0;
  standing_axes_.reset();
  typed_.Clear();
  typed_rectangle_.reset();
  error_.clear();
  pointer_.Clear();
  clicks_.Reset();
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
  return ToolEffect(true, std::move(*committed), report);
}

ToolResult RectangleTool::OnCharacter(ToolContext& context, uint32_t character) {
  if (!KeepsContext(context)) return Unconsumed();
  if (!first_corner_ || !typed_.AcceptsCharacter(character)) return Unconsumed();
  // The first character fixes the directions in which width and depth will run, taken from the
  // committed rectangle or the one under the pointer. Without either there is no quadrant, so the
  // character is swallowed and a message is shown.
  if (typed_.Text().empty()) {
    const std::optional<Corners> quadrant = last_rectangle_ ? last_rectangle_ : ComputeRectangle(context);
    if (!quadrant) {
      error_ = kQuadrantMessage;
      return Consumed();
    }
    typed_width_direction_ = cgmath::Normalized((*quadrant)[1] - (*quadrant)[0]);
    typed_depth_direction_ = cgmath::Normalized((*quadrant)[3] - (*quadrant)[0]);
    context.view.SetTooltip(!last_rectangle_ && IsSquare(*quadrant) ? "Square" : "");
  }
  typed_.Append(character);
  EvaluateTypedSize();
  return ConsumedWithReport();
}

ToolResult RectangleTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context)) return Unconsumed();
  // Runs the last pick again, so a changed mode or lock shows without waiting for the mouse to
  // move.
  const auto repick = [&]() -> ToolResult {
    if (auto updated = UpdatePointer(context, last_pointer_position_); !updated) {
      return std::unexpected(updated.error());
    }
    return ConsumedWithReport();
  };
  if (key == Key::kCtrl) {
    if (repeat) return ConsumedWithReport();
    if (last_rectangle_) Reset(context);
    centre_mode_ = !centre_mode_;
    // With a typed size the pointer stays frozen, so the same numbers are laid out again around or
    // from the first point.
    if (!typed_.Text().empty()) {
      EvaluateTypedSize();
      return ConsumedWithReport();
    }
    return repick();
  }
  // Arrow keys are ignored during typing, because the typed directions already belong to a chosen
  // plane. Pressing the same arrow twice releases the lock.
  if (const int32_t lock = AxisLockForArrowKey(key); lock != 0 && typed_.Text().empty()) {
    if (repeat) return ConsumedWithReport();
    if (last_rectangle_) Reset(context);
    axis_lock_ = axis_lock_ == lock ? 0 : lock;
    return repick();
  }
  if (first_corner_ && key == Key::kEnter) {
    // With nothing new typed there is nothing to apply to a finished rectangle, so the key is left
    // for others.
    if (last_rectangle_ && typed_.Text().empty()) return Unconsumed();
    if (repeat) return Consumed();
    return CommitRectangle(context);
  }
  if (first_corner_ && key == Key::kBackspace) {
    typed_.Backspace();
    EvaluateTypedSize();
    // Deleting the last character hands control back to the pointer, which may have moved in the
    // meantime.
    if (typed_.Text().empty()) return repick();
    return ConsumedWithReport();
  }
  return Unconsumed();
}

ToolResult RectangleTool::OnKeyUp(ToolContext&, Key key, Modifiers) {
  if (key == Key::kBackspace && first_corner_) return Consumed();
  return Unconsumed();
}

void RectangleTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  const bool typing = !typed_.Text().empty();
  // The preview outline ends with the commit, when the real edges take its place. It repeats
  // corner 0 to close the strip.
  if (!last_rectangle_) {
    if (const std::optional<Corners> corners = ComputeRectangle(context)) {
      const auto& p = *corners;
      const cgmath::Vector3<double> normal = cgmath::Normalized(cgmath::Cross(p[1] - p[0], p[3] - p[0]));
      const auto [color, axis] = RectanglePlaneColor(*first_corner_, detail::ActivePath(context), normal);
      view.SetOverlayColor(color);
      view.SetOverlayLineWidth(axis ? detail::kAxisLineWidth : detail::kNeutralLineWidth);
      view.SetOverlayLineStyle(0);
      const std::array outline{p[0], p[1], p[2], p[3], p[0]};
      view.DrawOverlayLineStrip(outline);
      // A diagonal marks a square, the same condition that produces the tooltip.
      if (IsSquare(p)) {
        view.SetOverlayColor({0, 0, 1, 1});
        view.SetOverlayLineWidth(detail::kNeutralLineWidth);
        view.SetOverlayLineStyle(2);
        const std::array diagonal{p[0], p[2]};
        view.DrawOverlayLineStrip(diagonal);
        view.SetOverlayLineStyle(0);
      }
    }
  }
  // Draws a pointer marker before the first click and after a commit. Since s is 10 pixels in
  // model length and is used in both directions, the marker stays about 20 pixels wide at any
  // zoom.
  if (((!typing && !first_corner_) || last_rectangle_) && pointer_.IsValid() && context.document) {
    const model::InstancePath& path = detail::ActivePath(context);
    const auto [u, v] = DrawingPlaneAxes(pointer_, path, axis_lock_);
    const cgmath::Point3<double> centre = pointer_.Position();
    const double s = view.PixelsToModelLength(centre, 10);
    const auto [color, axis] = RectanglePlaneColor(pointer_, path, cgmath::Normalized(cgmath::Cross(u, v)));
    view.SetOverlayColor(color);
    view.SetOverlayLineWidth(axis ? 2.0f : detail::kNeutralLineWidth);
    view.SetOverlayLineStyle(0);
    const std::array indicator{centre - s * u - s * v, centre + s * u - s * v, centre + s * u + s * v,
                               centre - s * u + s * v, centre - s * u - s * v};
    view.DrawOverlayLineStrip(indicator);
  }
  if (!typing && pointer_.IsInferred()) pointer_.Draw(view);
}

ToolStatus RectangleTool::Status() const {
  ToolStatus status;
  status.steps = centre_mode_ ? kCentreSteps : kCornerSteps;
  if (last_rectangle_) {
    status.message = "Type a size, or click to start another.";
    status.key_hints = kRectangleAdjustHints;
    status.examples = kRectangleExamples;
    status.current_step = 2;
  } else if (first_corner_) {
    status.message = centre_mode_ ? "Click a corner." : "Click the opposite corner.";
    status.key_hints = kRectangleCornerHints;
    status.examples = kRectangleExamples;
    status.current_step = 1;
  } else {
    status.message = centre_mode_ ? "Click the rectangle center." : "Click the first corner.";
    status.key_hints = kRectangleIdleHints;
  }
  status.toggles[0] = StatusToggle{"Center", centre_mode_};
  status.toggles[1] = StatusToggle{InferenceLockLabel(axis_lock_), true};
  // While typing, only the typed size's own refusal is pending: evaluating it clears the others.
  if (!error_.empty()) {
    status.message = error_;
    status.error = true;
  }
  return status;
}

std::string_view RectangleTool::MeasurementLabel() const {
  return "Width, depth";
}

// Typed text is returned untouched so that it reads as entered. Otherwise the sizes come from the
// committed rectangle, or from the pointer offset along measured_axes_.
std::string RectangleTool::MeasurementValue() const {
  if (!first_corner_) return {};
  if (!typed_.Text().empty()) return typed_.Text();
  const auto format = [&](double width, double depth) {
    return typed_.FormatLength(width) + ", " + typed_.FormatLength(depth);
  };
  if (last_rectangle_) {
    const Corners& p = *last_rectangle_;
    return format(cgmath::Distance(p[1], p[0]), cgmath::Distance(p[3], p[0]));
  }
  if (!pointer_.IsValid() || !measured_axes_) return {};
  const cgmath::Vector3<double> offset = pointer_.Position() - first_corner_->Position();
  // The offset spans half of each side in centre mode, so offsets of 3 and -2 read as 6 and 4.
  // Signs are dropped because direction is not part of a size.
  const double factor = centre_mode_ ? 2 : 1;
  return format(factor * std::abs(cgmath::Dot(measured_axes_->first, offset)),
                factor * std::abs(cgmath::Dot(measured_axes_->second, offset)));
}

MeasurementBox RectangleTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (typed_.Text().empty() || !first_corner_) return box;
  if (!typed_.ParseLengthPair()) {
    // A single length is a good start, not a mistake, so it gets a prompt for the depth even
    // though it cannot be committed yet.
    if (typed_.ParsePositiveLength()) {
      box.state = MeasurementBox::State::kTypedValid;
      box.message = "Add a comma, then the depth";
    } else {
      box.state = MeasurementBox::State::kTypedInvalid;
      box.message = "Not a width, depth";
    }
  } else if (typed_rectangle_) {
    const auto [width, depth] = *typed_.ParseLengthPair();
    box.state = MeasurementBox::State::kTypedValid;
    box.message = "→ " + typed_.FormatLength(width) + " × " + typed_.FormatLength(depth);
  } else {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = "Size out of range";
  }
  return box;
}

}  // namespace tools
