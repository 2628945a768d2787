// The move tool: picking targets and moving or copying them by two clicks, a drag or a typed length.
#include "tools/MoveTool.h"

#include <cmath>
#include <memory>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/RangeRefusal.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "model/ValueChecks.h"
#include "tools/LockKeys.h"
#include "tools/Selection.h"
#include "viewport/PickHelper.h"

namespace tools {
namespace {

// Drives a move gesture through three states: kReferencePoint until a press picks the targets,
// kDestination while they follow the pointer or a typed length, and kCopies after a committed
// copy. While the embedded rotate_ is engaged, input goes to it instead. Pointer tracking fills
// current_, the pick copies that into reference_, and the displacement is the step from the one to
// the other, or a typed length along the direction between them. Apply commits it. reference_
// holds a value only after a pick in model space, so code that dereferences it must first rule out
// kReferencePoint and the screen text mode.
constexpr float kMovePickAperture = 6;
constexpr std::string_view kNothingToMove = "Click a vertex, edge, face, group, or component to move.";
constexpr std::string_view kNoDirection = "Move the pointer to indicate a direction before typing a length.";
constexpr std::string_view kVertexCannotCopy =
    "Select an edge, face, group, or component to copy; a single vertex can only be moved.";

}  // namespace

// Ends the gesture but leaves rotate_ alone, which is why Deactivate resets that separately.
// last_pointer_ survives, so grips and picks can still be computed at the last known position.
// Anything needed from the finished gesture, such as its report, must be read before this call.
void MoveTool::Reset(viewport::ToolView& view) {
  grips_.reset();
  copy_mode_ = false;
  screen_text_mode_ = false;
  state_ = State::kReferencePoint;
  last_displacement_ = {};
  copy_array_ = {};
  single_vertex_.reset();
  reference_.reset();
  preview_.Clear();
  typed_.Clear();
  message_.clear();
  typed_destination_.reset();
  current_.Clear();
  clicks_.Reset();
  press_started_move_ = false;
  clear_selection_after_ = false;
  shift_lock_ = false;
  view.ResetInferenceLock();
  view.SetTooltip({});
}

void MoveTool::Deactivate(ToolContext& context) {
  rotate_.Reset(context.view, false);
  Reset(context.view);
}

void MoveTool::Cancel(ToolContext& context, CancelReason) {
  Deactivate(context);
}

// Forgets the held button, so that a release arriving after the interruption is not paired with
// the earlier press. The state, targets and typed text stay for Resume.
void MoveTool::Suspend(ToolContext& context) {
  rotate_.Suspend(context);
  clicks_.Reset();
  press_started_move_ = false;
}

// The gesture goes on only if the captured targets still match the context; otherwise it starts
// over at the reference point.
void MoveTool::Resume(ToolContext& context) {
  rotate_.Resume(context);
  if (!preview_.IsCurrent(context)) Reset(context.view);
}

bool MoveTool::IsCopyMode() const {
  return rotate_.IsEngaged() ? rotate_.IsCopyMode() : copy_mode_;
}

bool MoveTool::IsTyping() const {
  if (rotate_.IsEngaged()) return rotate_.IsTyping();
  return state_ != State::kReferencePoint && !typed_.IsEmpty();
}

// The order of the tests matters. In kCopies the pointer is no longer tracked, so the point comes
// from the reference plus the last displacement. Typed text without a usable destination reports
// nothing instead of falling back to the pointer's point.
std::optional<InferenceReport> MoveTool::Report() const {
  if (state_ == State::kCopies) return detail::TypedReport(reference_->Position() + last_displacement_);
  if (screen_text_mode_) return std::nullopt;
  if (!typed_.IsEmpty()) {
    if (!typed_destination_) return std::nullopt;
    return detail::TypedReport(*typed_destination_);
  }
  return detail::PointReport(current_);
}

ToolResult MoveTool::ConsumedWithReport() const {
  return detail::ConsumedWith(Report());
}

ToolVoidResult MoveTool::TrackPointer(ToolContext& context, cgmath::Point2<float> position) {
  last_pointer_ = position;
  if (!preview_.IsCurrent(context)) {
    Reset(context.view);
    return {};
  }
  // In these cases the pointer does not choose the destination, so nothing is picked. The position
  // was stored above all the same, because the screen text move measures from it and OnKeyDown
  // picks there again once typed text is deleted.
  if (!typed_.IsEmpty() || state_ == State::kCopies || screen_text_mode_ || !context.document) return {};
  message_.clear();
  const model::InstancePath& path = detail::ActivePath(context);
  auto picked = reference_ ? current_.PickFrom(context.view, path, position, *reference_)
                           : current_.Pick(context.view, path, position);
  if (!picked) {
    context.view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  context.view.SetTooltip(std::string(current_.Label()));
  return {};
}

ToolResult MoveTool::OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (rotate_.IsEngaged()) return rotate_.OnPointerMove(context, modifiers, position);
  // The second click of a click-and-click move is held: the destination stays where its press put it.
  if (clicks_.IsPressed() && !press_started_move_ && state_ == State::kDestination) return ConsumedWithReport();
  if (auto tracked = TrackPointer(context, position); !tracked) return std::unexpected(tracked.error());
  if (state_ == State::kReferencePoint) UpdateGrips(context, position);
  return ConsumedWithReport();
}

ToolResult MoveTool::OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  // A finished rotation is cleared by the next press, which then carries on below as an ordinary
  // move press. A rotation still under way takes the press itself.
  if (rotate_.IsFinished()) {
    rotate_.Reset(context.view, false);
  } else if (rotate_.IsEngaged()) {
    return rotate_.OnLeftButtonDown(context, modifiers, position);
  }
  // A press after a copy gives up amending it. Reset returns to kReferencePoint, so the same press
  // goes on to pick new targets below.
  if (state_ == State::kCopies) Reset(context.view);
  if (state_ == State::kReferencePoint) {
    if (preview_.IsCurrent(context)) {
      // The grips are found again at the press position, since those from the last move or redraw
      // may belong to another place. A hot index of -1 means that no grip is within reach.
      UpdateGrips(context, position);
      if (grips_ && grips_->hot >= 0) return PressGrip(context, position);
    } else {
      Reset(context.view);
    }
  }
  if (auto tracked = TrackPointer(context, position); !tracked) return std::unexpected(tracked.error());
  clicks_.Press(position, MonotonicNanoseconds());
  if (state_ != State::kReferencePoint) return ConsumedWithReport();
  ToolResult picked = PickTargets(context, position);
  // True only for the press that picked the targets. OnLeftButtonUp uses it to tell the end of a
  // drag from the second click.
  press_started_move_ = state_ == State::kDestination;
  return picked;
}

// Uses an existing selection as it stands and picks under the pointer only when there is none.
// Success shows as state_ becoming kDestination, which the caller checks; the returned result
// alone does not tell.
ToolResult MoveTool::PickTargets(ToolContext& context, cgmath::Point2<float> position) {
  if (!context.document) return ConsumedWithReport();
  Selection& selection = context.document->selection;
  const model::InstancePath& path = detail::ActivePath(context);
  const bool was_empty = selection.GetElements().empty();
  if (was_empty) {
    const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(path);
    const auto picked = picker->Pick(position, kMovePickAperture);
    if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));
    const std::optional<model::InstancePath> hit = *picked > 0 ? picker->ResultPathAt(0) : std::nullopt;
    const std::optional<model::DrawingElement> element = *picked > 0 ? picker->ResultAt(0) : std::nullopt;
    const bool screen_text = element && element->GetType() == model::EntityType::kText && element->IsValid() &&
                             model::Text(element->GetState(), element->GetId()).IsScreenText() &&
                             path.GetEntities().Contains(*element);
    if (!screen_text && !current_.IsValid()) return ConsumedWithReport();
    const std::optional<model::Vertex> vertex = current_.EndpointElement();
    if (screen_text) {
      if (auto selected = selection.SelectOnly(*element); !selected) {
        return std::unexpected(ToolErrorFromModelError(selected.error()));
      }
    } else if (hit && hit->GetSteps().size() > path.GetSteps().size()) {
      // The hit lies inside a container, so the container directly below the active context is
      // selected, not the nested element. With one step in the active path and three in the hit
      // path, step index 1 is taken.
      if (auto selected = selection.SelectOnly(hit->GetSteps()[path.GetSteps().size()]); !selected) {
        return std::unexpected(ToolErrorFromModelError(selected.error()));
      }
    } else if (!copy_mode_ && vertex && current_.LiesInPath(path) && path.GetEntities().Contains(*vertex)) {
      // A lone vertex is remembered here and not put in the selection. It must belong to the
      // active context itself; in copy mode this branch is skipped and the picked element is
      // selected instead.
      single_vertex_ = *vertex;
    } else if (element) {
      if (auto selected = selection.SelectOnly(*element); !selected) {
        return std::unexpected(ToolErrorFromModelError(selected.error()));
      }
    }
  }
  if (selection.GetElements().empty() && !single_vertex_) {
    message_ = kNothingToMove;
    return Consumed();
  }
  // Holds only if all targets are screen texts: two texts among three elements give 2 against 3,
  // and the move runs in model space.
  screen_text_mode_ =
      !single_vertex_ && CollectScreenTexts(selection.GetElements()).size() == selection.GetElements().size();
  if (!screen_text_mode_ && !current_.IsValid()) return ConsumedWithReport();
  preview_.Capture(context, single_vertex_);
  state_ = State::kDestination;
  // Notes that the tool made the selection itself, so that a committed move clears it again. A
  // selection that was there before the press is kept.
  clear_selection_after_ = was_empty && !single_vertex_;
  if (screen_text_mode_) {
    // Screen texts move by pixels from this point. reference_ stays empty in this mode, so
    // drawing, keys and Apply must branch off before using it.
    press_position_ = position;
    copy_mode_ = false;
    current_.Clear();
    context.view.ResetInferenceLock();
    context.view.SetTooltip({});
    return Consumed();
  }
  reference_.emplace();
  reference_->CopyFrom(current_);
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  return ConsumedWithReport();
}

ToolResult MoveTool::OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (rotate_.IsEngaged()) return rotate_.OnLeftButtonUp(context, modifiers, position);
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  if (state_ != State::kDestination) return ConsumedWithReport();
  if (press_started_move_) {
    press_started_move_ = false;
    // A click in place leaves the targets following the pointer until the second click.
    if (!release->moved_beyond_slop) return ConsumedWithReport();
    // A drag ends where the button is released, so the destination is picked once more there. The
    // second click of a click-and-click move skips this and keeps the point of its press.
    if (auto tracked = TrackPointer(context, position); !tracked) return std::unexpected(tracked.error());
  }
  return Apply(context);
}

ToolResult MoveTool::OnCharacter(ToolContext& context, uint32_t code_point) {
  if (rotate_.IsEngaged()) return rotate_.OnCharacter(context, code_point);
  // A count operator is let through only as the first character after a copy; whatever follows it
  // must pass AcceptsCharacter like other input.
  const bool array_operator = state_ == State::kCopies && typed_.IsEmpty() && IsCountOperator(code_point);
  if (!preview_.IsCurrent(context)) {
    Reset(context.view);
    return Unconsumed();
  }
  if (state_ == State::kReferencePoint || screen_text_mode_) return Unconsumed();
  if (!array_operator && !typed_.AcceptsCharacter(code_point)) return Unconsumed();
  // The first character freezes the direction, so later pointer moves cannot turn the typed
  // length. Two coinciding points give no direction to normalise, hence the refusal. In kCopies
  // the direction was already set by ApplyCopy.
  if (typed_.IsEmpty() && state_ == State::kDestination) {
    if (!current_.IsValid() || cgmath::Distance(current_.Position(), reference_->Position()) <= kSamePoint) {
      message_ = kNoDirection;
      return Consumed();
    }
    typing_direction_ = cgmath::Normalized(current_.Position() - reference_->Position());
  }
  typed_.Append(code_point);
  ParseTypedValue(context);
  return ConsumedWithReport();
}

ToolResult MoveTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) {
  if (rotate_.IsEngaged()) return rotate_.OnKeyDown(context, key, repeat, modifiers);
  if (!preview_.IsCurrent(context)) {
    Reset(context.view);
    return Unconsumed();
  }
  const bool gesture = state_ != State::kReferencePoint;
  if (key == Key::kBackspace && screen_text_mode_) {
    message_.clear();
    return Consumed();
  }
  if (key == Key::kBackspace && gesture) {
    typed_.Backspace();
    ParseTypedValue(context);
    // With the last character gone the pointer decides again, so the destination is picked at once
    // without waiting for a move.
    if (typed_.IsEmpty()) {
      if (auto tracked = TrackPointer(context, last_pointer_); !tracked) return std::unexpected(tracked.error());
    }
    return ConsumedWithReport();
  }
  // A held Enter is swallowed on repeats, so one key press applies at most once.
  if (key == Key::kEnter && gesture) return repeat ? Consumed() : Apply(context);
  if (state_ == State::kCopies || repeat || !typed_.IsEmpty() || screen_text_mode_) return Unconsumed();
  if (key == Key::kCtrl) {
    if (single_vertex_) {
      message_ = kVertexCannotCopy;
    } else {
      copy_mode_ = !copy_mode_;
      message_.clear();
    }
    return Consumed();
  }
  switch (HandleLockKeyDown(shift_lock_, context.view, key, current_)) {
    case LockKeyOutcome::kHandled:
      return Consumed();
    // A changed lock can give another point for the same pointer position, so the pick is
    // repeated.
    case LockKeyOutcome::kLockChanged:
      if (auto tracked = TrackPointer(context, last_pointer_); !tracked) return std::unexpected(tracked.error());
      return ConsumedWithReport();
    case LockKeyOutcome::kNotLockKey:
      break;
  }
  return Unconsumed();
}

ToolResult MoveTool::OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) {
  if (rotate_.IsEngaged()) return rotate_.OnKeyUp(context, key, modifiers);
  if (key == Key::kBackspace && state_ != State::kReferencePoint) return Consumed();
  return HandleLockKeyUp(shift_lock_, context.view, key) ? Consumed() : Unconsumed();
}

// Clears the old result first, so typed_destination_ is set only when the present text is usable.
// Callers take an empty value as a refusal, with the reason in message_.
void MoveTool::ParseTypedValue(ToolContext& context) {
  typed_destination_.reset();
  message_.clear();
  context.view.SetTooltip({});
  if (typed_.IsEmpty() || state_ == State::kReferencePoint) return;
  if (state_ == State::kCopies && IsArrayInput(typed_.Text())) {
    if (auto parsed = ParseArrayInput(copy_array_, typed_.Text()); !parsed) {
      message_ = std::move(parsed.error());
    } else {
      // An accepted array leaves the spacing alone; the last destination is stored to mark the
      // text as valid.
      typed_destination_ = reference_->Position() + last_displacement_;
    }
    return;
  }
  const std::optional<double> length = typed_.ParsePositiveLength();
  if (!length) {
    message_ = "Enter a positive length, optionally followed by mm, cm, m, in, ft, or yd.";
    return;
  }
  // With the reference at (0, 0, 0) and the pointer at (3, 4, 0) when typing began, the direction
  // is (0.6, 0.8, 0), and a length of 10 leads to (6, 8, 0).
  const cgmath::Point3<double> destination = reference_->Position() + *length * typing_direction_;
  constexpr std::string_view kLengthOutside = "The length is outside the supported geometry range.";
  if (!model::IsInCoordinateRange(destination)) {
    message_ = detail::RangeRefusal(kLengthOutside, "the destination");
    return;
  }
  if (cgmath::Distance(destination, reference_->Position()) <= kSamePoint) {
    message_ = kLengthOutside;
    return;
  }
  typed_destination_ = destination;
}

}  // namespace tools
