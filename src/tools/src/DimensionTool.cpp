// The dimension tool's gesture: two points or an edge, the pulled or typed offset, and the committed dimension.
#include "tools/DimensionTool.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "detail/DrawingSupport.h"
#include "drawing/AnnotationShape.h"
#include "foundation/units/LengthFormat.h"
#include "model/Entities.h"
#include "model/LinearDimension.h"
#include "model/Model.h"
#include "model/Vertex.h"
#include "tools/InferenceTests.h"
#include "viewport/ShapeDrawing.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

constexpr drawing::OverlayColor kDimensionColor{0.85f, 0.45f, 0.05f, 1.0f};
// Status selects from these by index, so their order must match the current_step values there.
constexpr std::array<std::string_view, 3> kDimensionSteps{"Start point", "End point", "Offset"};
constexpr std::array<KeyHint, 1> kDimensionStartHints{{{{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 2> kDimensionOffsetHints{{{{"ENTER"}, "Place at typed offset"}, {{"ESC"}, "Cancel"}}};
constexpr std::array<InputExample, 1> kDimensionExamples{{{"50cm", "Offset"}}};

}  // namespace

// Takes and returns world-space values but removes the part along the segment in the context's own
// space, so the result is perpendicular there even if the context is scaled unevenly. With an
// identity context, segment (2, 0, 0) and offset (3, 4, 0), the factor is 6 / 4 = 1.5 and (0, 4,
// 0) remains.
Vector PerpendicularOffset(const cgmath::Affine3<double>& context, const Point& start, const Point& end,
                           const Vector& offset) {
  const cgmath::Affine3<double> inverse = context.Inverse();
  const Vector segment = inverse.TransformPoint(end) - inverse.TransformPoint(start);
  const double squared = cgmath::LengthSquared(segment);
  // A segment without length has no direction to remove, and the division would fail.
  if (squared == 0) return offset;
  const Vector local = inverse.TransformVector(offset);
  return context.TransformVector(local - (cgmath::Dot(local, segment) / squared) * segment);
}

// Also runs after a successful commit, which leaves the tool ready for the next start point.
void DimensionTool::Reset(viewport::ToolView& view) {
  start_.reset();
  end_.reset();
  start_point_.Clear();
  offset_ = {};
  stamp_.Clear();
  current_.Clear();
  typed_.Clear();
  clicks_.Reset();
  view.ResetInferenceLock();
  view.SetTooltip({});
}

ToolResult DimensionTool::ConsumedWithInference() const {
  return detail::ConsumedWith(detail::PointReport(current_));
}

// Handlers store last_pointer_ before calling this, because FollowOffset casts its ray from there.
// When the context is not kept, nothing is picked and the call still succeeds.
ToolVoidResult DimensionTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return {};
  const model::InstancePath& path = detail::ActivePath(context);
  // Only the end point is picked relative to the start point; the start and the offset use a plain
  // pick.
  auto picked = start_ && !end_ ? current_.PickFrom(context.view, path, position, start_point_)
                                : current_.Pick(context.view, path, position);
  if (!picked) {
    context.view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  context.view.SetTooltip(current_.IsValid() ? std::string(current_.Label()) : std::string());
  if (end_) FollowOffset(context.view);
  return {};
}

// Needs both ends set. Each early return below without a usable plane or hit leaves the last
// offset in place.
void DimensionTool::FollowOffset(const viewport::ToolView& view) {
  const Vector e = cgmath::Normalized(*end_ - *start_);
  // A point inference sets the offset directly: the vector from the start to that point, less its
  // part along the segment.
  if (current_.IsValid() && HasPointInference(current_)) {
    const Vector d = current_.Position() - *start_;
    offset_ = d - cgmath::Dot(d, e) * e;
    return;
  }
  // In the plane through the segment that faces the eye as closely as possible.
  const auto ray = view.PickRay(last_pointer_);
  if (!ray) return;
  const camera::Camera& camera = view.GetCamera();
  const Vector sight = camera.Target() - camera.Eye();
  // Taking the part along the segment out of the sight line gives a normal at right angles to the
  // segment, so the plane contains it. Looking straight along the segment leaves almost nothing,
  // and the next test stops.
  const Vector n = sight - cgmath::Dot(sight, e) * e;
  if (cgmath::LengthSquared(n) < 1e-12) return;
  const double along = cgmath::Dot(ray->direction, n);
  if (std::abs(along) < 1e-12) return;
  const double t = cgmath::Dot(*start_ - ray->origin, n) / along;
  // Refuses a hit behind the ray's origin, and written this way it refuses NaN as well.
  if (!(t > 0) || !std::isfinite(t)) return;
  const Vector h = (ray->origin + t * ray->direction) - *start_;
  offset_ = h - cgmath::Dot(h, e) * e;
}

ToolResult DimensionTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  last_pointer_ = position;
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  return ConsumedWithInference();
}

ToolResult DimensionTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  last_pointer_ = position;
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  // The press only starts click tracking; points are placed on release. If the pick above failed,
  // no press is recorded here.
  clicks_.Press(position, MonotonicNanoseconds());
  return ConsumedWithInference();
}

ToolResult DimensionTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  last_pointer_ = position;
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  // Before there is a start point, a release away from its press places nothing. Afterwards any
  // tracked release counts as a click, even at the end of a drag.
  if (start_ || !release->moved_beyond_slop) return Click(context);
  return ConsumedWithInference();
}

// The stages are tested from last to first: with both ends set the click commits, with a start it
// sets the end, otherwise it begins a new dimension.
ToolResult DimensionTool::Click(ToolContext& context) {
  if (!KeepsContext(context) || !context.document) return ConsumedWithInference();
  if (end_) return CreateDimension(context, offset_);
  if (!current_.IsValid()) return ConsumedWithInference();
  if (start_) {
    // Clicking the start point again is ignored, since a segment without length has no direction
    // to offset from.
    if (cgmath::Distance(current_.Position(), *start_) > 1e-9) {
      end_ = current_.Position();
      offset_ = {};
    }
    return ConsumedWithInference();
  }
  // Captured with the first point, so the commit can convert world positions with the
  // transformation the gesture began in.
  stamp_.Capture(*context.document);
  value_units_ = detail::ModelOf(context).GetUnitSettings();
  // The typed offset is read in the same units that the measurements are shown in.
  typed_.units = value_units_;
  const std::optional<model::Edge> edge = current_.SnappedElement();
  // With a point inference on the edge, the click takes that single point as the start instead.
  if (edge && edge->IsValid() && !HasPointInference(current_)) {
    // An edge gives both ends at once.
    const cgmath::Affine3<double> placement = current_.ReferenceTransform();
    start_ = placement.TransformPoint(edge->GetStart().GetPosition());
    end_ = placement.TransformPoint(edge->GetEnd().GetPosition());
    offset_ = {};
  } else {
    start_ = current_.Position();
    // Kept as a copy because current_ changes with the next pick, while the end point still has to
    // be picked relative to the start.
    start_point_.CopyFrom(current_);
  }
  return ConsumedWithInference();
}

// Expects both ends and the offset in world space. Each failure returns before Reset, so the
// points and typed text remain and the user can try again.
ToolResult DimensionTool::CreateDimension(ToolContext& context, const Vector& offset) {
  auto operation = detail::ModelOf(context).BeginOperation("Dimension");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const cgmath::Affine3<double> inverse = stamp_.Transformation().Inverse();
  // The ends are converted as points and the offset as a vector, so the context's translation does
  // not affect the offset.
  auto added = detail::ActivePath(context).GetEntities().AddLinearDimension(
      *operation, inverse.TransformPoint(*start_), inverse.TransformPoint(*end_), inverse.TransformVector(offset), {});
  if (!added) return std::unexpected(ToolErrorFromModelError(added.error()));
  auto committed = operation->Commit();
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  Reset(context.view);
  return ToolEffect(true, std::move(*committed));
}

ToolResult DimensionTool::OnCharacter(ToolContext& context, uint32_t code_point) {
  if (!KeepsContext(context) || !end_ || !typed_.AcceptsCharacter(code_point)) return Unconsumed();
  typed_.Append(code_point);
  return ConsumedWithInference();
}

ToolResult DimensionTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context) || !end_) return Unconsumed();
  if (key == Key::kBackspace) {
    // With nothing typed the key is left unconsumed.
    if (typed_.IsEmpty()) return Unconsumed();
    typed_.Backspace();
    return ConsumedWithInference();
  }
  if (key != Key::kEnter || repeat || typed_.IsEmpty()) return Unconsumed();
  const std::optional<double> typed = typed_.ParseLength();
  // Text that does not parse stays in the box and places nothing, but Enter still counts as
  // consumed.
  if (!typed) return ConsumedWithInference();
  Vector direction = offset_;
  // Without a pulled offset, the direction is at right angles to both the segment and the sight
  // line, so it runs sideways on screen.
  if (cgmath::LengthSquared(direction) <= 1e-18) {
    const camera::Camera& camera = context.view.GetCamera();
    direction = cgmath::Cross(*end_ - *start_, camera.Target() - camera.Eye());
  }
  direction = PerpendicularOffset(stamp_.Transformation(), *start_, *end_, direction);
  // Nothing is left when, for example, the sight line runs along the segment, and then there is no
  // direction to normalize.
  if (cgmath::Length(direction) == 0) return ConsumedWithInference();
  // The pulled offset gives only the direction: pulled to (0, 0, 3) with 0.5 typed, the result is
  // (0, 0, 0.5).
  return CreateDimension(context, *typed * cgmath::Normalized(direction));
}

void DimensionTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  if (start_ && end_) {
    // MeasurementValue uses the same projection, so the drawing and the shown offset agree.
    const Vector shown = PerpendicularOffset(stamp_.Transformation(), *start_, *end_, offset_);
    const drawing::AnnotationShape shape = drawing::BuildDimensionShape(
        *start_, *end_, shown, units::FormatLength(cgmath::Distance(*start_, *end_), value_units_), view);
    viewport::DrawAnnotationShape(view, shape, kDimensionColor);
    return;
  }
  if (start_ && current_.IsValid()) {
    view.SetOverlayColor(kDimensionColor);
    view.SetOverlayLineWidth(1.5f);
    view.SetOverlayLineStyle(1);
    view.DrawOverlayLines(std::array{*start_, current_.Position()});
    start_point_.Draw(view);
  }
  if (current_.IsInferred()) current_.Draw(view);
}

ToolStatus DimensionTool::Status() const {
  ToolStatus status;
  status.steps = kDimensionSteps;
  if (end_) {
    status.message = "Move to offset the dimension, then click, or type an offset.";
    status.current_step = 2;
    status.key_hints = kDimensionOffsetHints;
    status.examples = kDimensionExamples;
  } else if (start_) {
    status.message = "Click the end point.";
    status.current_step = 1;
    status.key_hints = kDimensionStartHints;
  } else {
    status.message = "Click a start point, or an edge to dimension it.";
  }
  return status;
}

// Typed text wins over measured values. Otherwise it is the offset length once both ends are set,
// or the distance to the pointer's point while the end is open.
std::string DimensionTool::MeasurementValue() const {
  if (!typed_.IsEmpty()) return typed_.Text();
  if (end_) {
    return units::FormatLength(cgmath::Length(PerpendicularOffset(stamp_.Transformation(), *start_, *end_, offset_)),
                               value_units_);
  }
  if (start_ && current_.IsValid()) {
    return units::FormatLength(cgmath::Distance(*start_, current_.Position()), value_units_);
  }
  return {};
}

MeasurementBox DimensionTool::MeasurementState() const {
  MeasurementBox box;
  box.label = MeasurementLabel();
  box.value = MeasurementValue();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (!end_ || typed_.IsEmpty()) return box;
  typed_.ShowLength(box);
  return box;
}

}  // namespace tools
