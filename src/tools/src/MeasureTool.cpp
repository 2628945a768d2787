// The measure tool: measuring between points and placing guide points and guide lines at a pulled or typed offset.
#include "tools/MeasureTool.h"

#include <cmath>
#include <utility>

#include "detail/DrawingSupport.h"
#include "model/Entities.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "model/Vertex.h"
#include "tools/InferenceTests.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Measures between two points and, with guides switched on, turns the same gesture into a guide
// point or a guide line parallel to an edge. The press sets the start and decides which kind
// applies; a second click, a drag or Enter finishes. Finishing either freezes the measurement or
// adds a guide and enters an adjusting state, where a typed offset replaces that guide. The next
// press leaves both end states through a reset.
constexpr double kNoOffset = 1e-9;

// Gives no direction for vectors of length 1e-12 or less. The negated comparison also catches NaN,
// and the finite test catches a squared length that overflowed. (3,0,4) has 25 and becomes
// (0.6,0,0.8).
std::optional<Vector> Unit(const Vector& v) {
  const double squared = cgmath::LengthSquared(v);
  if (!(squared > 1e-24) || !std::isfinite(squared)) return std::nullopt;
  return v / std::sqrt(squared);
}

}  // namespace

// Prefers the snapped edge to a line direction, and gives nothing for an edge that is no longer
// valid instead of trying the line.
std::optional<Vector> GuideDirectionAt(const viewport::InputPoint& point) {
  if (const std::optional<model::Edge> edge = point.SnappedElement()) {
    if (!edge->IsValid()) return std::nullopt;
    const cgmath::Affine3<double> placement = point.ReferenceTransform();
    // Both ends are placed in world space before subtracting, so scaling in the instance is
    // reflected in the direction.
    return Unit(placement.TransformPoint(edge->GetEnd().GetPosition()) -
                placement.TransformPoint(edge->GetStart().GetPosition()));
  }
  const std::optional<Vector> line = point.LineDirection();
  return line ? Unit(*line) : std::nullopt;
}

// Leaves guides_on_, value_units_ and last_guide_ alone: the toggle outlasts a gesture, and
// CreateGuide resets just before adjusting begins, where the units are still needed.
void MeasureTool::Reset(viewport::ToolView& view) {
  start_.reset();
  stamp_.Clear();
  current_.Clear();
  clicks_.Reset();
  finished_ = start_on_point_ = press_set_start_ = adjusting_ = false;
  start_edge_.reset();
  edge_direction_.reset();
  typed_.Clear();
  view.ResetInferenceLock();
  view.SetTooltip({});
}

ToolResult MeasureTool::ConsumedWithInference() const {
  return detail::ConsumedWith(detail::PointReport(current_));
}

ToolVoidResult MeasureTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  // A finished measurement is frozen, so moves no longer pick.
  if (!KeepsContext(context) || finished_) return {};
  const model::InstancePath& path = detail::ActivePath(context);
  auto picked =
      start_ ? current_.PickFrom(context.view, path, position, *start_) : current_.Pick(context.view, path, position);
  if (!picked) {
    context.view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  UpdateTooltip(context.view);
  return {};
}

void MeasureTool::UpdateTooltip(viewport::ToolView& view) const {
  std::string_view suffix;
  if (start_ && !finished_ && guides_on_ && start_on_point_) {
    suffix = "Guide point";
  } else if (start_ && !finished_ && guides_on_ && edge_direction_) {
    suffix = "Guide line";
  } else if (!start_ && guides_on_ && current_.IsValid()) {
    // Before the press, the suffix foretells the guide a press here would start, using the same
    // tests in the same order as OnLeftButtonDown.
    if (HasPointInference(current_)) {
      suffix = "Guide point";
    } else if (GuideDirectionAt(current_)) {
      suffix = "Guide line";
    }
  }
  std::string text(current_.Label());
  if (!suffix.empty()) text += text.empty() ? std::string(suffix) : " · " + std::string(suffix);
  view.SetTooltip(std::move(text));
}

ToolResult MeasureTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  return ConsumedWithInference();
}

ToolResult MeasureTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  // Must precede the pick, which would otherwise be skipped for a finished measurement.
  if (finished_ || adjusting_) Reset(context.view);
  if (!context.document) return Consumed();
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  clicks_.Press(position, MonotonicNanoseconds());
  // Tells the matching release whether this press began the gesture or is the second click.
  press_set_start_ = false;
  if (!start_ && current_.IsValid()) {
    press_set_start_ = true;
    start_.emplace();
    start_->CopyFrom(current_);
    stamp_.Capture(*context.document);
    value_units_ = detail::ModelOf(context).GetUnitSettings();
    typed_.units = value_units_;
    start_on_point_ = HasPointInference(current_);
    // A point snap wins over an edge, so pressing an edge's endpoint starts a guide point and not
    // a parallel line.
    if (start_on_point_) {
      start_edge_.reset();
      edge_direction_.reset();
    } else {
      start_edge_ = current_.SnappedElement();
      edge_direction_ = GuideDirectionAt(current_);
    }
  }
  return ConsumedWithInference();
}

ToolResult MeasureTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  if (!start_ || !current_.IsValid() || !context.document || finished_) return ConsumedWithInference();
  const bool set_start = std::exchange(press_set_start_, false);
  // The first click's release: the start stays, and the second click or a double click finishes.
  if (set_start && !release->moved_beyond_slop) return ConsumedWithInference();
  // Needs a start edge and no typed offset; the result is a guide lying on the edge itself.
  const bool double_click =
      !release->moved_beyond_slop && release->double_click_release && start_edge_.has_value() && typed_.IsEmpty();
  return FinishClick(context, double_click);
}

// Picks a sideways direction when the pointer is still on the start line. An edge along (1,0,0)
// with normal (0,0,1) gives (0,-1,0). An edge parallel to the normal has a zero cross product, so
// the path's second axis is used instead. Requires start_ and edge_direction_ to be set.
std::optional<Vector> MeasureTool::FallbackOffsetDirection() const {
  const cgmath::Affine3<double> world = stamp_.Transformation();
  Vector normal = world.TransformVector({0, 0, 1});
  if (const auto plane = start_->FacePlane()) normal = plane->normal;
  Vector across = cgmath::Cross(*edge_direction_, normal);
  if (!(cgmath::LengthSquared(across) > 1e-24))
    across = cgmath::Cross(*edge_direction_, world.TransformVector({0, 1, 0}));
  return Unit(across);
}

// Derives the guide that finishing now would create. A point start keeps line_direction at zero
// and offsets straight to the pointer; an edge start counts only the distance across the edge.
std::optional<GuidePlacement> MeasureTool::PendingGuide() const {
  if (!start_ || !current_.IsValid() || !MakesGuide()) return std::nullopt;
  const Vector v = current_.Position() - start_->Position();
  GuidePlacement placement{start_->Position(), {}, {}, 0};
  if (start_on_point_) {
    const double d = cgmath::Length(v);
    const auto red = Unit(stamp_.Transformation().TransformVector({1, 0, 0}));
    // With the pointer still on the start there is no direction to normalise, so the path's red
    // axis gives a typed offset somewhere to go.
    placement.offset_direction = d > kNoOffset ? v / d : red.value_or(Vector{1, 0, 0});
    placement.offset = d;
    return placement;
  }
  const Vector& u = *edge_direction_;
  // Removes the part of v along the edge. For u = (1,0,0) and v = (3,2,0) the dot product is 3,
  // leaving w = (0,2,0) and an offset of 2.
  const Vector w = v - cgmath::Dot(v, u) * u;
  placement.line_direction = u;
  if (cgmath::Length(w) > kNoOffset) {
    placement.offset_direction = w / cgmath::Length(w);
    placement.offset = cgmath::Length(w);
    return placement;
  }
  const std::optional<Vector> fallback = FallbackOffsetDirection();
  if (!fallback) return std::nullopt;
  // The offset stays 0 here; only the direction is filled in, for a typed value to use.
  placement.offset_direction = *fallback;
  return placement;
}

ToolResult MeasureTool::HoldMeasurement(ToolContext& context) {
  viewport::InputPoint held;
  held.CopyFrom(current_);
  current_ = std::move(held);
  finished_ = true;
  typed_.Clear();
  UpdateTooltip(context.view);
  return ConsumedWithInference();
}

// Holds the measurement whenever no guide can come of the click: guides do not apply, no direction
// exists, the typed text is not a length, or the offset is practically zero. A double click skips
// that last test, as zero is what it asks for.
ToolResult MeasureTool::FinishClick(ToolContext& context, bool double_click) {
  if (!MakesGuide()) return HoldMeasurement(context);
  std::optional<GuidePlacement> placement = PendingGuide();
  if (!placement) return HoldMeasurement(context);
  if (double_click) {
    placement->offset = 0;
    return CreateGuide(context, *placement, false);
  }
  if (const std::optional<double> typed = typed_.ParseLength()) {
    placement->offset = *typed;
  } else if (!typed_.IsEmpty()) {
    return HoldMeasurement(context);
  }
  if (std::abs(placement->offset) <= kNoOffset) return HoldMeasurement(context);
  return CreateGuide(context, *placement, false);
}

// Adds the guide, or with amend restores the last edit first so that the new one takes its place.
ToolResult MeasureTool::CreateGuide(ToolContext& context, const GuidePlacement& placement, bool amend) {
  const model::InstancePath& path = detail::ActivePath(context);
  const cgmath::Affine3<double> inverse = path.GetTransformation().Inverse();
  auto operation = detail::ModelOf(context).BeginOperation("Add guide");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (amend) {
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  // The offset is applied in world space and only then converted, so typed lengths hold inside
  // scaled instances: at scale 2, a world offset of 1 becomes 0.5 locally.
  const Point position = inverse.TransformPoint(placement.origin + placement.offset * placement.offset_direction);
  const Vector direction = inverse.TransformVector(placement.line_direction);
  if (auto added = path.GetEntities().AddGuide(*operation, position, direction); !added) {
    return std::unexpected(ToolErrorFromModelError(added.error()));
  }
  auto committed = CommitToolOperation(*operation, amend, stamp_.Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  // Reset clears the stamp and adjusting_, so both are set after it. The fresh stamp supplies the
  // revision that a later amend refers to.
  Reset(context.view);
  stamp_.Capture(*context.document);
  last_guide_ = placement;
  adjusting_ = true;
  return ToolEffect(true, std::move(*committed));
}

ToolResult MeasureTool::OnCharacter(ToolContext& context, uint32_t code_point) {
  if (!KeepsContext(context)) return Unconsumed();
  // Text is taken only where an offset has a use: moving the last guide or placing a pending one,
  // not in a plain or held measurement.
  const bool takes_offset = adjusting_ || (start_ && !finished_ && MakesGuide());
  if (!takes_offset || !typed_.AcceptsCharacter(code_point)) return Unconsumed();
  typed_.Append(code_point);
  return ConsumedWithInference();
}

ToolResult MeasureTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context)) return Unconsumed();
  if (key == Key::kCtrl && !repeat && !clicks_.IsPressed()) {
    const bool made_guide = MakesGuide();
    guides_on_ = !guides_on_;
    // Typed text survives only when guides come back on for a start that can make one; otherwise
    // the offset would have lost its meaning.
    if (made_guide || !(start_on_point_ || edge_direction_)) typed_.Clear();
    UpdateTooltip(context.view);
    return ConsumedWithInference();
  }
  if (!adjusting_ && !start_) return Unconsumed();
  if (key == Key::kBackspace) {
    if (typed_.IsEmpty()) return Unconsumed();
    typed_.Backspace();
    return ConsumedWithInference();
  }
  if (key != Key::kEnter || repeat || typed_.IsEmpty()) return Unconsumed();
  const std::optional<double> typed = typed_.ParseLength();
  if (adjusting_) {
    if (!typed) return ConsumedWithInference();
    GuidePlacement moved = last_guide_;
    // Keeps the guide on its side: with a last offset of -0.5, typing 2 gives -2.
    moved.offset = last_guide_.offset < 0 ? -*typed : *typed;
    return CreateGuide(context, moved, true);
  }
  std::optional<GuidePlacement> placement = PendingGuide();
  if (!placement || !typed) return ConsumedWithInference();
  placement->offset = *typed;
  // Too small an offset keeps the gesture and its text, unlike a click, which holds the
  // measurement.
  if (std::abs(placement->offset) <= kNoOffset) return ConsumedWithInference();
  return CreateGuide(context, *placement, false);
}

}  // namespace tools
