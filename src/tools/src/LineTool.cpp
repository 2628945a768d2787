// The line tool: chaining edges by clicks, typed lengths or points, with its preview and measurement box.
#include "tools/LineTool.h"

#include <array>
#include <cmath>
#include <utility>

#include "detail/DrawingSupport.h"
#include "model/ValueChecks.h"
#include "tools/LockKeys.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

// Turns clicks and typed text into a chain of edges. The first click holds a start point and
// captures the document stamp; after that the pointer supplies the end, until typed text takes
// over and keeps it until emptied or committed. A click and Enter share one commit, which adds an
// edge and makes its end the next start, or ends the chain when it returns to the first point.
// Editing steps check KeepsContext before they use the held start.
constexpr double kSamePoint = 1e-9;
// Wider than kSamePoint, so a typed end that misses an existing vertex by a rounding error still
// lands exactly on it.
constexpr double kVertexSnapRadius = 1e-6;
constexpr std::string_view kDirectionMessage = "Move the pointer to indicate a direction before typing a length.";
constexpr std::string_view kPointFormatMessage =
    "Enter a point as [x, y, z] on the drawing axes or <dx, dy, dz> from the start point.";
constexpr std::string_view kRangeMessage = "The length is outside the supported geometry range.";
constexpr std::string_view kAwayMessage = "Enter a point away from the start point.";

constexpr std::array kLineIdleHints{KeyHint{{"SHIFT"}, "Lock inference"}, KeyHint{{"ARROWS"}, "Lock axis"}};
constexpr std::array kLineDrawingHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"ESC"}, "Cancel"},
                                       KeyHint{{"SHIFT"}, "Lock inference"}, KeyHint{{"ARROWS"}, "Lock axis"}};
constexpr std::array<std::string_view, 2> kLineSteps{"Start point", "End point"};
constexpr std::array kLineExamples{InputExample{"2m", "Length"}, InputExample{"[1,2,0]", "Point on axes"},
                                   InputExample{"<1,0,0>", "Offset from start"}};

}  // namespace

LineTool::LineTool() = default;

void LineTool::Reset(ToolContext& context) {
  start_.reset();
  chain_origin_.reset();
  stamp_.Clear();
  typed_.Clear();
  typed_end_.reset();
  error_.clear();
  pointer_.Clear();
  clicks_.Reset();
  shift_lock_ = false;
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
}

// Picks the end under the pointer, or leaves the last pick alone while text is typed, so that
// moving the mouse cannot disturb a typed value.
std::expected<void, ToolError> LineTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  // Stored before the early return: Backspace and lock keys carry no position and pick again from
  // this one.
  last_pointer_position_ = position;
  if (!KeepsContext(context) || !typed_.Text().empty()) return {};
  error_.clear();
  const model::InstancePath& path = detail::ActivePath(context);
  // With a start held, the pick is made relative to it.
  auto picked =
      start_ ? pointer_.PickFrom(context.view, path, position, *start_) : pointer_.Pick(context.view, path, position);
  if (!picked) {
    context.view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  context.view.SetTooltip(std::string(pointer_.Label()));
  return {};
}

// Typed text hides the pointer's snap even when it does not evaluate to a point; then there is no
// report at all.
std::optional<InferenceReport> LineTool::CurrentInferenceReport() const {
  if (!typed_.Text().empty()) {
    if (!typed_end_) return std::nullopt;
    return detail::TypedReport(*typed_end_);
  }
  return detail::PointReport(pointer_);
}

ToolResult LineTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const auto release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  // A press that was dragged places no point; only a click within the slop does.
  if (release->moved_beyond_slop) return ConsumedWithReport();
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  if (!pointer_.IsValid()) return ConsumedWithReport();
  if (start_) return CommitSegment(context);
  // The start needs its own copy, because pointer_ is picked again on later moves.
  start_ = detail::HeldCopy(pointer_);
  chain_origin_ = pointer_.Position();
  stamp_.Capture(*context.document);
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  return ConsumedWithReport();
}

// Adds the edge from the held start to the typed or picked end, then prepares the next segment.
// The returns before the commit leave the start and the typed text in place, so the user can
// correct the input and try again.
ToolResult LineTool::CommitSegment(ToolContext& context) {
  if (!KeepsContext(context) || !start_) return Unconsumed();
  cgmath::Point3<double> end;
  const bool typed = !typed_.Text().empty();
  if (typed) {
    // Evaluated again rather than reusing the last result, so that the vertex lookup sees the
    // model as it is now.
    EvaluateTypedText(context);
    if (!typed_end_) return ConsumedWithReport();
    end = *typed_end_;
  } else {
    if (!pointer_.IsValid()) return ConsumedWithReport();
    end = pointer_.Position();
  }
  // A zero-length edge is refused here, before an operation is opened. It also means that the
  // first segment can never count as closing the chain below.
  if (cgmath::Distance(end, start_->Position()) <= kSamePoint) return ConsumedWithReport();

  model::Model& model = detail::ModelOf(context);
  auto operation = model.BeginOperation("Draw line");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const std::array segment{start_->Position(), end};
  if (auto added = detail::AddWorldEdges(*operation, detail::ActivePath(context), segment, false); !added) {
    return std::unexpected(ToolErrorFromModelError(added.error()));
  }
  // Has to be read before typed_ and typed_end_ are cleared, since they decide whether the typed
  // point or the pointer is reported.
  const std::optional<InferenceReport> report = CurrentInferenceReport();
  viewport::InputPoint next = typed ? viewport::InputPoint::InputPointAt(end) : detail::HeldCopy(pointer_);
  std::optional<model::ModelChangeSet> changes;
  // An operation that changed nothing is aborted instead of committed, yet the chain still moves
  // on to the new end.
  if (operation->HasChanges()) {
    auto committed = operation->Commit();
    if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
    changes = std::move(*committed);
  } else {
    operation->Abort();
  }

  typed_.Clear();
  typed_end_.reset();
  error_.clear();
  shift_lock_ = false;
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
  // Taken after the commit, so the stamp describes the document with the new edge in it.
  stamp_.Refresh(*context.document);
  pointer_ = next;
  // Clicking (0,0,0), (1,0,0), (1,1,0) and (0,0,0) again gives distance 0 to the origin on the
  // third segment, so the chain ends and the next click starts a new one.
  if (chain_origin_ && cgmath::Distance(end, *chain_origin_) <= kSamePoint) {
    start_.reset();
    chain_origin_.reset();
    stamp_.Clear();
  } else {
    start_ = std::move(next);
  }
  return ToolEffect(true, std::move(changes), report);
}

ToolResult LineTool::OnCharacter(ToolContext& context, uint32_t character) {
  if (!KeepsContext(context)) return Unconsumed();
  if (!start_) return Unconsumed();
  if (!typed_.AcceptsCharacter(character) && !typed_.AcceptsPointCharacter(character)) return Unconsumed();
  // A length needs a direction, which comes from the pointer at the first character. A leading '<'
  // or '[' starts a point, which carries its own position and needs none.
  if (typed_.Text().empty() && character != '<' && character != '[') {
    if (!pointer_.IsValid() || cgmath::Distance(pointer_.Position(), start_->Position()) <= kSamePoint) {
      error_ = kDirectionMessage;
      return Consumed();
    }
    // Fixed for the whole entry; later characters only change the length along it.
    typed_direction_ = cgmath::Normalized(pointer_.Position() - start_->Position());
  }
  typed_.Append(character);
  EvaluateTypedText(context);
  return ConsumedWithReport();
}

// Recomputes the typed end from the whole text after an edit. An empty typed_end_ is what marks
// the text as unusable, and CommitSegment and the measurement box both rely on that, so the
// failing paths return before the assignment at the end.
void LineTool::EvaluateTypedText(ToolContext& context) {
  typed_end_.reset();
  error_.clear();
  context.view.SetTooltip({});
  if (typed_.Text().empty() || !start_) return;
  const bool point_input = typed_.IsPointInput();
  cgmath::Point3<double> end;
  if (point_input) {
    const std::optional<TypedPoint> typed_point = typed_.ParseLengthList();
    if (!typed_point) {
      error_ = kPointFormatMessage;
      return;
    }
    const cgmath::Affine3<double> transform = detail::ActivePath(context).GetTransformation();
    // Coordinates are applied on the axes of the active path, then taken back to world space. With
    // a local start of (1,2,0), <1,0,0> gives (2,2,0) and [1,0,0] gives (1,0,0); a coordinate left
    // out keeps the start's value.
    cgmath::Point3<double> local = transform.Inverse().TransformPoint(start_->Position());
    const auto place = [&](double& coordinate, const std::optional<double>& given) {
      if (given) coordinate = typed_point->relative ? coordinate + *given : *given;
    };
    place(local.x, typed_point->x);
    place(local.y, typed_point->y);
    place(local.z, typed_point->z);
    end = SnapToNanometre(transform.TransformPoint(local));
  } else {
    const std::optional<double> length = typed_.ParsePositiveLength();
    // No message is set here; MeasurementState lets ValidateLength judge the text.
    if (!length) return;
    end = SnapToNanometre(start_->Position() + *length * typed_direction_);
  }
  if (!model::IsInCoordinateRange(end)) {
    error_ = kRangeMessage;
    return;
  }
  if (const auto vertex = context.view.NearestEdgeEndpoint(end, kVertexSnapRadius, detail::ActivePath(context))) {
    end = *vertex;
  }
  // Checked after the vertex snap, which can pull the end back onto the start: a length of 5e-7
  // from an existing vertex lies within the snap radius of that same vertex.
  if (cgmath::Distance(end, start_->Position()) <= kSamePoint) {
    error_ = point_input ? kAwayMessage : kRangeMessage;
    return;
  }
  typed_end_ = end;
}

ToolResult LineTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context)) return Unconsumed();
  if (key == Key::kBackspace && start_) {
    typed_.Backspace();
    EvaluateTypedText(context);
    // Once the last character is gone the pointer rules again, and its pick may be stale from the
    // time of typing.
    if (typed_.Text().empty()) {
      if (auto updated = UpdatePointer(context, last_pointer_position_); !updated) {
        return std::unexpected(updated.error());
      }
    }
    return ConsumedWithReport();
  }
  if (key == Key::kEnter && start_) {
    // A held Enter is swallowed, so that one key press commits at most one segment.
    if (repeat) return Consumed();
    return CommitSegment(context);
  }
  // Locks steer the pointer, which has no say while text is typed, so lock keys are passed on.
  if (!typed_.Text().empty() || repeat) return Unconsumed();
  switch (HandleLockKeyDown(shift_lock_, context.view, key, pointer_)) {
    case LockKeyOutcome::kHandled:
      return Consumed();
    case LockKeyOutcome::kLockChanged:
      // The same screen position can lead to another point under the new lock, so it is picked
      // again without waiting for a move.
      if (auto updated = UpdatePointer(context, last_pointer_position_); !updated) {
        return std::unexpected(updated.error());
      }
      return ConsumedWithReport();
    case LockKeyOutcome::kNotLockKey:
      break;
  }
  return Unconsumed();
}

ToolResult LineTool::OnKeyUp(ToolContext& context, Key key, Modifiers) {
  if (key == Key::kBackspace && start_) return Consumed();
  if (HandleLockKeyUp(shift_lock_, context.view, key)) return Consumed();
  return Unconsumed();
}

bool LineTool::IsTyping() const {
  return !typed_.Text().empty() && start_.has_value();
}

void LineTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  std::optional<cgmath::Point3<double>> end;
  // While typing, only a valid typed end is previewed; falling back to the pointer would show an
  // edge that Enter would not create.
  if (!typed_.Text().empty()) {
    end = typed_end_;
  } else if (pointer_.IsValid()) {
    end = pointer_.Position();
  }
  viewport::ToolView& view = context.view;
  if (start_ && end) {
    const auto [color, width] = detail::RubberBandStyle(pointer_, view.GetInferenceLock(), true);
    view.SetOverlayColor(color);
    view.SetOverlayLineWidth(width);
    view.SetOverlayLineStyle(0);
    const std::array band{start_->Position(), *end};
    view.DrawOverlayLineStrip(band);
  }
  if (start_) start_->Draw(view);
  if (typed_.Text().empty() && pointer_.IsInferred()) pointer_.Draw(view);
}

ToolStatus LineTool::Status() const {
  ToolStatus status;
  status.steps = kLineSteps;
  if (start_) {
    status.message = "Click the end point.";
    status.key_hints = kLineDrawingHints;
    status.current_step = 1;
    status.examples = kLineExamples;
  } else {
    status.message = "Click the start point.";
    status.key_hints = kLineIdleHints;
  }
  // Covers errors raised before any character was accepted, such as a missing direction. Once
  // there is text, the measurement box tells whether it is valid.
  if (!error_.empty() && typed_.Text().empty()) {
    status.message = error_;
    status.error = true;
  }
  return status;
}

std::string_view LineTool::MeasurementLabel() const {
  return "Length";
}

std::string LineTool::MeasurementValue() const {
  if (!start_) return {};
  if (!typed_.Text().empty()) return typed_.Text();
  if (!pointer_.IsValid()) return {};
  return typed_.FormatLength(cgmath::Distance(start_->Position(), pointer_.Position()));
}

MeasurementBox LineTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  // Past this point the value is the typed text, so what follows only has to judge it.
  if (box.value.empty() || typed_.Text().empty()) return box;
  if (typed_.IsPointInput()) {
    if (typed_end_) {
      box.state = MeasurementBox::State::kTypedValid;
      box.message = "→ " + typed_.Text();
    } else {
      box.state = MeasurementBox::State::kTypedInvalid;
      box.message = error_.empty() ? "Point as [x, y, z] or <dx, dy, dz>" : error_;
    }
    return box;
  }
  typed_.ValidateLength(box, typed_end_.has_value(), "Length out of range");
  return box;
}

}  // namespace tools
