// The circle and polygon tools: a centre click, a clicked or typed radius and side count, and the committed shape.
#include "tools/RadialDrawingTool.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "detail/DrawingSupport.h"
#include "tools/DrawingPlane.h"
#include "tools/LockKeys.h"
#include "tools/RegularPolygon.h"
#include "tools/ShapeFault.h"
#include "tools/ToolCommit.h"
#include "viewport/InferenceType.h"

namespace tools {
namespace {

// Draws a regular polygon, or a circle made of segments, from a centre and a radius. The first
// click fixes the centre; a second click or Enter commits the shape through CommitShape. The
// radius comes either from the pointer or from typed text, and while there is text the pointer
// stands still and the text decides the preview, the report and the committed shape. A polygon can
// also have its side count typed or stepped. Reset returns to the state before the centre, after a
// commit as well as on its own.
constexpr int32_t kCircleSegments = 24;
constexpr int32_t kDefaultPolygonSides = 6;
constexpr int32_t kFewestSides = 3;
constexpr int32_t kMostSides = 360;
// Compared with squared lengths, so it stands for a distance of 1e-9.
constexpr double kSmallestSquaredReach = 1e-18;

constexpr std::array kCircleIdleHints{KeyHint{{"ARROWS"}, "Lock plane"}};
constexpr std::array kCircleCentreHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kPolygonIdleHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"+"}, "More sides"},
                                       KeyHint{{"-"}, "Fewer sides"}, KeyHint{{"ARROWS"}, "Lock plane"}};
constexpr std::array kPolygonCentreHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"+"}, "More sides"},
                                         KeyHint{{"-"}, "Fewer sides"}, KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kCircleRadiusExamples{InputExample{"2m", "Radius"}};
constexpr std::array kPolygonIdleExamples{InputExample{"5s", "Sides"}};
constexpr std::array kPolygonRadiusExamples{InputExample{"2m", "Radius"}, InputExample{"5s", "Sides"}};
constexpr std::array<std::string_view, 2> kRadialSteps{"Center", "Radius"};

// The radius line's colour follows the axis the pointer snapped to.
std::pair<drawing::OverlayColor, float> RadiusLineStyle(const viewport::InputPoint& pointer) {
  using viewport::InferenceType;
  constexpr std::array<std::pair<InferenceType, drawing::OverlayColor>, 3> kAxisColors{{
      {InferenceType::OnRedAxis, detail::kRedAxisColor},
      {InferenceType::OnGreenAxis, detail::kGreenAxisColor},
      {InferenceType::OnBlueAxis, detail::kBlueAxisColor},
  }};
  // The first match wins, in the order red, green, blue; without one the line is neutral.
  for (const auto& [type, color] : kAxisColors) {
    if (pointer.HasInferenceType(static_cast<int32_t>(type))) return {color, detail::kAxisLineWidth};
  }
  return {detail::kNeutralColor, detail::kNeutralLineWidth};
}

}  // namespace

// segment_count_ is computed from is_polygon_, so is_polygon_ must stay declared before it in the
// class: members are initialised in the order of declaration.
RadialDrawingTool::RadialDrawingTool(Shape shape)
    : is_polygon_(shape == Shape::kPolygon), segment_count_(is_polygon_ ? kDefaultPolygonSides : kCircleSegments) {}

// The side count is deliberately absent here: a polygon tool set to 8 sides draws its next shape
// with 8 too.
void RadialDrawingTool::Reset(ToolContext& context) {
  pending_key_character_ = 0;
  axis_lock_ = 0;
  centre_.reset();
  stamp_.Clear();
  typed_.Clear();
  typed_vertices_.reset();
  error_.clear();
  pointer_.Clear();
  clicks_.Reset();
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
}

bool RadialDrawingTool::IsTyping() const {
  return !typed_.Text().empty();
}

// The suffix has a meaning only for polygons; in the circle tool the same text is judged as a
// radius.
bool RadialDrawingTool::TypesSideCount() const {
  return is_polygon_ && typed_.HasSegmentSuffix();
}

std::expected<void, ToolError> RadialDrawingTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  // Stored before the early return, so a move made while typing is not lost: the repick after the
  // text is gone uses this position.
  last_pointer_position_ = position;
  if (!KeepsContext(context) || !typed_.Text().empty()) return {};
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  auto picked = centre_ ? pointer_.PickFrom(view, path, position, *centre_) : pointer_.Pick(view, path, position);
  if (picked && centre_) {
    // Once there is a centre, the picked point is brought onto the drawing plane through it, so
    // that the distance to the centre is a radius within the plane.
    const cgmath::Vector3<double> normal = ResolveDrawingPlane(*centre_, path, axis_lock_);
    picked = detail::KeepPointerOnPlane(view, path, position, pointer_, centre_->Position(), normal,
                                        [](const viewport::InputPoint&) { return false; });
  }
  if (!picked) {
    view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  view.SetTooltip(std::string(pointer_.Label()));
  return {};
}

// Needs a centre, which it dereferences unchecked. A circle keeps the plane's own axes, while a
// polygon turns so that its first axis runs towards the pointer.
RadialDrawingTool::Axes RadialDrawingTool::ShapeAxes(ToolContext& context) const {
  const model::InstancePath& path = detail::ActivePath(context);
  Axes axes = DrawingPlaneAxes(*centre_, path, axis_lock_);
  const cgmath::Vector3<double> reach = pointer_.Position() - centre_->Position();
  if (is_polygon_ && pointer_.IsValid() && cgmath::LengthSquared(reach) > kSmallestSquaredReach) {
    const cgmath::Vector3<double> normal = ResolveDrawingPlane(*centre_, path, axis_lock_);
    axes.first = cgmath::Normalized(reach);
    // The second axis completes a right-handed pair about the normal: normal (0, 0, 1) and first
    // axis (0, 1, 0) give (-1, 0, 0).
    axes.second = cgmath::Normalized(cgmath::Cross(normal, axes.first));
  }
  return axes;
}

std::optional<std::vector<cgmath::Point3<double>>> RadialDrawingTool::ComputeVertices(ToolContext& context) const {
  // Text that is no valid radius gives no vertices, rather than falling back to the pointer's
  // radius.
  if (!typed_.Text().empty()) return typed_vertices_;
  if (!centre_ || !pointer_.IsValid() || !context.document) return std::nullopt;
  const auto [u, v] = ShapeAxes(context);
  auto vertices = MakeRegularPolygon(centre_->Position(), u, v,
                                     cgmath::Distance(pointer_.Position(), centre_->Position()), segment_count_);
  if (!vertices) return std::nullopt;
  return std::move(*vertices);
}

void RadialDrawingTool::EvaluateTypedRadius() {
  // Old results go first, so text that stops being a radius leaves neither a stale preview nor a
  // stale error.
  typed_vertices_.reset();
  error_.clear();
  if (typed_.Text().empty() || TypesSideCount() || !centre_) return;
  const std::optional<double> radius = typed_.ParsePositiveLength();
  // Unfinished or unreadable text is not reported as an error here; MeasurementState shows its
  // state in the measurement box.
  if (!radius) return;
  auto vertices =
      MakeRegularPolygon(centre_->Position(), typed_axes_.first, typed_axes_.second, *radius, segment_count_);
  if (vertices) {
    typed_vertices_ = std::move(*vertices);
  } else {
    error_ = ShapeFaultMessage(vertices.error());
  }
}

// For typed text the report uses the shape's first vertex, since the pointer does not lie at the
// typed radius.
std::optional<InferenceReport> RadialDrawingTool::CurrentInferenceReport() const {
  if (!typed_.Text().empty()) {
    if (!typed_vertices_) return std::nullopt;
    return detail::TypedReport(typed_vertices_->front());
  }
  return detail::PointReport(pointer_);
}

ToolResult RadialDrawingTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const auto release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  if (release->moved_beyond_slop) return ConsumedWithReport();
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  if (centre_) {
    // With text present the click confirms the typed value, wherever the pointer is.
    if (!typed_.Text().empty() || pointer_.IsValid()) return CommitShape(context);
    return ConsumedWithReport();
  }
  // Typed text keeps the pointer point as it was when typing began, which may
  // never have been solved: only a solved point places the centre.
  if (!pointer_.IsValid()) return ConsumedWithReport();
  centre_ = detail::HeldCopy(pointer_);
  stamp_.Capture(*context.document);
  // Typed lengths are read and shown in the units of the model being drawn in.
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  return ConsumedWithReport();
}

ToolResult RadialDrawingTool::CommitShape(ToolContext& context) {
  if (!KeepsContext(context) || !centre_) return Unconsumed();
  if (!typed_.Text().empty()) EvaluateTypedRadius();
  const std::optional<std::vector<cgmath::Point3<double>>> vertices = ComputeVertices(context);
  if (!vertices || !context.document) return ConsumedWithReport();

  auto operation = detail::ModelOf(context).BeginOperation(is_polygon_ ? "Draw polygon" : "Draw circle");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (auto added = detail::AddWorldEdges(*operation, detail::ActivePath(context), *vertices, true); !added) {
    return std::unexpected(ToolErrorFromModelError(added.error()));
  }
  // Taken before any Reset, which would clear the typed vertices and the pointer it is built from.
  const std::optional<InferenceReport> report = CurrentInferenceReport();
  // When adding the edges changed nothing, the operation is aborted and the tool starts over
  // without an effect to undo.
  if (!operation->HasChanges()) {
    operation->Abort();
    Reset(context);
    return Consumed();
  }
  auto committed = operation->Commit();
  // This and the earlier error returns skip Reset, so the centre and the typed text remain for
  // another try.
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  Reset(context);
  return ToolEffect(true, std::move(*committed), report);
}

ToolResult RadialDrawingTool::OnCharacter(ToolContext& context, uint32_t character) {
  // A plus or minus key arrives twice, as a key and then as a character. OnKeyDown has already
  // stepped the count, so the character is swallowed once here instead of being typed.
  if (pending_key_character_ != 0 && character == pending_key_character_) {
    pending_key_character_ = 0;
    return ConsumedWithReport();
  }
  if (!KeepsContext(context)) return Unconsumed();
  // A polygon takes text before its centre exists, for the side count; a circle has nothing to
  // type until then.
  if ((!is_polygon_ && !centre_) || !typed_.AcceptsCharacter(character)) return Unconsumed();
  // Must run before the append, while the text is still empty. The axes are kept from the first
  // character on, so the shape does not turn as more digits follow.
  if (typed_.Text().empty() && centre_) typed_axes_ = ShapeAxes(context);
  typed_.Append(character);
  context.view.SetTooltip({});
  EvaluateTypedRadius();
  return ConsumedWithReport();
}

// The order of the tests matters: a typed side count claims Enter before the general case would
// commit the shape, and the circle's missing centre is tested only after the arrows, which may
// lock the plane beforehand.
ToolResult RadialDrawingTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context)) return Unconsumed();
  const bool typing = !typed_.Text().empty();
  const auto repick = [&]() -> ToolResult {
    if (auto updated = UpdatePointer(context, last_pointer_position_); !updated) {
      return std::unexpected(updated.error());
    }
    return ConsumedWithReport();
  };
  if (is_polygon_ && (key == Key::kPlus || key == Key::kMinus) && !typing) {
    pending_key_character_ = key == Key::kPlus ? '+' : '-';
    // Repeats are let through, so holding the key keeps stepping. The clamp holds the ends: 360
    // plus one stays 360, and 3 minus one stays 3.
    segment_count_ = std::clamp(segment_count_ + (key == Key::kPlus ? 1 : -1), kFewestSides, kMostSides);
    return detail::ConsumedWith(detail::PointReport(pointer_));
  }
  if (key == Key::kEnter && TypesSideCount()) {
    if (repeat) return Consumed();
    const std::optional<int32_t> count = typed_.ParseSegmentCount(kFewestSides, kMostSides);
    if (!count) return ConsumedWithReport();
    // Entering "8s" sets eight sides and clears the text, which frees the pointer again; the
    // repick then catches up with where it went meanwhile.
    segment_count_ = *count;
    typed_.Clear();
    typed_vertices_.reset();
    return repick();
  }
  if (const int32_t lock = AxisLockForArrowKey(key); lock != 0 && !typing) {
    // A held arrow must not repeat the toggle below, or the lock would flicker on and off.
    if (repeat) return ConsumedWithReport();
    // Pressing the arrow of the current lock releases it; another arrow replaces it.
    axis_lock_ = axis_lock_ == lock ? 0 : lock;
    return repick();
  }
  if (!is_polygon_ && !centre_) return Unconsumed();
  if (key == Key::kBackspace) {
    typed_.Backspace();
    context.view.SetTooltip({});
    EvaluateTypedRadius();
    // Only the removal of the last character hands the radius back to the pointer.
    if (typed_.Text().empty()) return repick();
    return ConsumedWithReport();
  }
  if (key == Key::kEnter) {
    if (repeat) return Consumed();
    return CommitShape(context);
  }
  return Unconsumed();
}

ToolResult RadialDrawingTool::OnKeyUp(ToolContext&, Key key, Modifiers) {
  if (key == Key::kPlus || key == Key::kMinus) {
    // Clears the mark if the key never produced its character, so a later plus or minus is not
    // swallowed by mistake.
    pending_key_character_ = 0;
    return Unconsumed();
  }
  if (key == Key::kBackspace && (is_polygon_ || centre_)) return Consumed();
  return Unconsumed();
}

void RadialDrawingTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  if (const auto vertices = ComputeVertices(context)) {
    const std::optional<drawing::OverlayColor> lock_color = detail::AxisLockColor(axis_lock_);
    view.SetOverlayColor(lock_color.value_or(detail::kNeutralColor));
    view.SetOverlayLineWidth(lock_color ? detail::kAxisLineWidth : detail::kNeutralLineWidth);
    view.SetOverlayLineStyle(0);
    std::vector<cgmath::Point3<double>> outline = *vertices;
    // The vertices do not repeat the first one, so it is added to close the drawn outline.
    outline.push_back(vertices->front());
    view.DrawOverlayLineStrip(outline);

    // Vertices are only produced with a centre in place, so it can be dereferenced here.
    const cgmath::Point3<double> centre = centre_->Position();
    const cgmath::Vector3<double> reach = pointer_.Position() - centre;
    cgmath::Point3<double> radius_end = vertices->front();
    if (pointer_.IsValid() && cgmath::LengthSquared(reach) > kSmallestSquaredReach) {
      // The line points at the pointer but has the shape's radius: with 2 typed and the pointer 5
      // away, it ends 2 from the centre. Without a usable direction it ends at the first vertex.
      radius_end = centre + cgmath::Distance(vertices->front(), centre) * cgmath::Normalized(reach);
    }
    const auto [color, width] = RadiusLineStyle(pointer_);
    view.SetOverlayColor(color);
    view.SetOverlayLineWidth(width);
    const std::array radius{centre, radius_end};
    view.DrawOverlayLineStrip(radius);
  }
  // While typing, the inferred point no longer determines the shape, so its mark is left out.
  if (typed_.Text().empty() && pointer_.IsInferred()) pointer_.Draw(view);
}

ToolStatus RadialDrawingTool::Status() const {
  ToolStatus status;
  status.steps = kRadialSteps;
  status.current_step = centre_ ? 1 : 0;
  if (is_polygon_) {
    status.message = centre_ ? "Click a vertex to set the radius." : "Click the polygon center.";
    status.key_hints = centre_ ? std::span<const KeyHint>(kPolygonCentreHints) : kPolygonIdleHints;
    status.examples = centre_ ? std::span<const InputExample>(kPolygonRadiusExamples) : kPolygonIdleExamples;
  } else {
    status.message = centre_ ? "Click to set the radius." : "Click the circle center.";
    status.key_hints = centre_ ? std::span<const KeyHint>(kCircleCentreHints) : kCircleIdleHints;
    if (centre_) status.examples = kCircleRadiusExamples;
  }
  status.toggles[0] = StatusToggle{InferenceLockLabel(axis_lock_), true};
  // An error replaces only the message; the steps, hints and examples chosen above remain.
  if (!error_.empty()) {
    status.message = error_;
    status.error = true;
  }
  return status;
}

std::string_view RadialDrawingTool::MeasurementLabel() const {
  // The label of a polygon's box returns to "Sides" after the centre as soon as the text carries
  // the suffix.
  if (is_polygon_ && (!centre_ || TypesSideCount())) return "Sides";
  return "Radius";
}

std::string RadialDrawingTool::MeasurementValue() const {
  // The text is shown exactly as typed, without being formatted as a length.
  if (!typed_.Text().empty()) return typed_.Text();
  if (centre_) {
    if (!pointer_.IsValid()) return {};
    return typed_.FormatLength(cgmath::Distance(centre_->Position(), pointer_.Position()));
  }
  return is_polygon_ ? std::to_string(segment_count_) : std::string();
}

MeasurementBox RadialDrawingTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (typed_.Text().empty()) return box;
  if (TypesSideCount()) {
    if (const auto count = typed_.ParseSegmentCount(kFewestSides, kMostSides)) {
      box.state = MeasurementBox::State::kTypedValid;
      box.message = "→ " + std::to_string(*count) + " sides";
    } else {
      box.state = MeasurementBox::State::kTypedInvalid;
      // The limits are written out in this text, so it must change together with kFewestSides and
      // kMostSides.
      box.message = "Sides must be 3 to 360";
    }
  } else if (centre_) {
    typed_.ValidateLength(box, typed_vertices_.has_value(), "Radius out of range");
  } else if (is_polygon_) {
    box.state = MeasurementBox::State::kTypedValid;
    // Before the centre a bare number such as "5" could only be meant as a side count, so the box
    // asks for the suffix. A circle needs no such branch, as OnCharacter refuses its text until
    // there is a centre.
    box.message = "Add s to set sides";
  }
  return box;
}

}  // namespace tools
