// What the move tool shows: the rubber band and the targets under the pending move, the array a typed count would
// make, the status line and the measurement box.
#include <array>
#include <string_view>

#include "detail/DrawingSupport.h"
#include "detail/RangeRefusal.h"
#include "tools/MoveTool.h"

namespace tools {
namespace {

// Shows the pending gesture without committing anything. Draw picks one picture by state: rotate
// grips before the pick, the rubber band and moved targets during it, and the typed array after a
// copy. Status and the measurement methods read the same typed text, destination and message, so
// status line, box and preview follow one parse result. While the rotate tool is engaged, these
// public queries are passed on to it.
constexpr drawing::OverlayColor kPreviewColor{1.0f, 0.55f, 0.0f, 1.0f};
constexpr float kPreviewLineWidth = 1.5f;
constexpr int32_t kStippled = 1;

constexpr std::array<std::string_view, 2> kMoveSteps{"Reference point", "Destination"};
// Status sets current_step as an index into these lists. Index 2 exists only here, which is enough
// because kCopies is reached only in copy mode and Ctrl is ignored there.
constexpr std::array<std::string_view, 3> kCopySteps{"Reference point", "Destination", "Copies"};
constexpr std::array<KeyHint, 1> kIdleHints{{{{"CTRL"}, "Toggle copy"}}};
constexpr std::array<KeyHint, 5> kMovingHints{{{{"ENTER"}, "Apply value"},
                                               {{"CTRL"}, "Toggle copy"},
                                               {{"SHIFT"}, "Lock inference"},
                                               {{"ARROWS"}, "Lock axis"},
                                               {{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 1> kScreenTextHints{{{{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 2> kCopiesHints{{{{"ENTER"}, "Apply value"}, {{"ESC"}, "Finish"}}};
constexpr std::array<InputExample, 1> kMovingExamples{{{"2m", "Distance"}}};
constexpr std::array<InputExample, 4> kCopiesExamples{
    {{"x7", "Repeat"}, {"/7", "Divide"}, {"80%", "Scale"}, {"2m", "Spacing"}}};

void UsePreviewStyle(viewport::ToolView& view) {
  view.SetOverlayColor(kPreviewColor);
  view.SetOverlayLineWidth(kPreviewLineWidth);
  view.SetOverlayLineStyle(kStippled);
}

}  // namespace

void MoveTool::Draw(ToolContext& context) {
  if (rotate_.IsEngaged()) {
    rotate_.Draw(context);
    return;
  }
  viewport::ToolView& view = context.view;
  // Drawing can be the first to notice that the targets are out of date, so it too ends the
  // gesture instead of showing them.
  if (!preview_.IsCurrent(context)) {
    Reset(view);
    return;
  }
  if (state_ == State::kReferencePoint) {
    // Found again on each redraw, since the view may have changed while the pointer stood still.
    UpdateGrips(context, last_pointer_);
    DrawGrips(view);
  }
  if (state_ == State::kCopies) {
    DrawArrayPreview(view);
    return;
  }
  if (screen_text_mode_) {
    DrawScreenTextPreview(view, {last_pointer_.x - press_position_.x, last_pointer_.y - press_position_.y});
    return;
  }
  std::optional<cgmath::Point3<double>> destination;
  // Typed text takes precedence even when it is unusable: the destination is then empty and no
  // band appears, rather than one that follows the pointer.
  if (!typed_.IsEmpty()) {
    destination = typed_destination_;
  } else if (current_.IsValid()) {
    destination = current_.Position();
  }
  if (state_ == State::kDestination && destination) {
    const auto [color, width] = detail::RubberBandStyle(current_, view.GetInferenceLock(), true);
    view.SetOverlayColor(color);
    view.SetOverlayLineWidth(kPreviewLineWidth);
    view.SetOverlayLineStyle(0);
    const std::array band{reference_->Position(), *destination};
    view.DrawOverlayLines(band);
    // The band is drawn solid in its own colour, so the preview style has to be set again before
    // the targets are drawn.
    UsePreviewStyle(view);
    const auto move = cgmath::Affine3<double>::Translation(*destination - reference_->Position());
    preview_.Draw(view, move, copy_mode_);
    // Copying leaves the originals in place, so screen texts are shown moving only for a plain
    // move.
    if (!copy_mode_) {
      if (const auto delta = ScreenTextDelta(view, destination)) DrawScreenTextPreview(view, *delta);
    }
  }
  if (state_ == State::kDestination) reference_->Draw(view);
  if (typed_.IsEmpty() && current_.IsInferred()) current_.Draw(view);
}

// Draws the array that Enter would make from the typed text, and nothing while the text is empty
// or refused.
void MoveTool::DrawArrayPreview(viewport::ToolView& view) const {
  if (typed_.IsEmpty() || !message_.empty() || !typed_destination_) return;
  CopyArray array = copy_array_;
  // A plain length keeps the count and changes the spacing: after an array of 3 copies, typing a
  // new distance shows 3 copies at that distance.
  cgmath::Vector3<double> displacement = *typed_destination_ - reference_->Position();
  if (IsArrayInput(typed_.Text())) {
    array = ParseArrayInput(copy_array_, typed_.Text()).value_or(copy_array_);
    // Array input reuses the stored displacement, as Apply does, since adding it to the reference
    // and subtracting again could bring in rounding.
    displacement = last_displacement_;
  }
  UsePreviewStyle(view);
  for (uint64_t k = 1; k <= array.count; ++k) preview_.Draw(view, CopyTransform(array, k, displacement), true);
}

ToolStatus MoveTool::Status() const {
  if (rotate_.IsEngaged()) return rotate_.Status();
  ToolStatus status;
  status.steps = copy_mode_ ? std::span<const std::string_view>(kCopySteps) : kMoveSteps;
  status.toggles[0] = {"Copy", copy_mode_};
  switch (state_) {
    case State::kReferencePoint:
      status.message = "Click a reference point to move; drag a red grip to rotate.";
      status.key_hints = kIdleHints;
      break;
    case State::kDestination:
      // Screen texts take no typed length, copy toggle or locks, so only the cancel hint is
      // offered.
      if (screen_text_mode_) {
        status.message = "Click where to place the text.";
        status.key_hints = kScreenTextHints;
        status.current_step = 1;
        break;
      }
      status.message = "Click the destination.";
      status.key_hints = kMovingHints;
      status.current_step = 1;
      status.examples = kMovingExamples;
      break;
    case State::kCopies:
      status.message = "Type a count to add copies.";
      status.key_hints = kCopiesHints;
      status.current_step = 2;
      status.examples = kCopiesExamples;
      break;
  }
  // A typed value's other faults are the measurement box's to show; a result beyond the range is said here too.
  if (!message_.empty() && (typed_.IsEmpty() || typed_destination_ || detail::IsRangeRefusal(message_))) {
    // With nothing typed, any message appears here. A malformed length leaves no destination and
    // stays in the measurement box, while a range refusal appears in both places.
    status.message = message_;
    status.error = true;
  }
  return status;
}

std::string_view MoveTool::MeasurementLabel() const {
  if (rotate_.IsEngaged()) return rotate_.MeasurementLabel();
  return copy_mode_ ? "Copy distance" : "Distance";
}

std::string MoveTool::MeasurementValue() const {
  if (rotate_.IsEngaged()) return rotate_.MeasurementValue();
  switch (state_) {
    case State::kReferencePoint:
      return {};
    case State::kCopies:
      // Before anything is typed, the box shows the distance of the copy just made, ready to be
      // replaced.
      return typed_.IsEmpty() ? typed_.FormatLength(cgmath::Length(last_displacement_)) : typed_.Text();
    case State::kDestination:
      if (screen_text_mode_) return {};
      if (!typed_.IsEmpty()) return typed_.Text();
      if (!current_.IsValid()) return {};
      return typed_.FormatLength(cgmath::Distance(reference_->Position(), current_.Position()));
  }
  return {};
}

MeasurementBox MoveTool::MeasurementState() const {
  if (rotate_.IsEngaged()) return rotate_.MeasurementState();
  MeasurementBox box;
  box.label = MeasurementLabel();
  box.value = MeasurementValue();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  // A measured value needs no validation; only typed text goes on to the checks below.
  if (box.value.empty() || typed_.IsEmpty()) return box;
  if (state_ == State::kCopies && IsArrayInput(typed_.Text())) {
    box.label = "Copies";
    // Described against the committed array, the same base that ParseTypedValue and ApplyCopy use.
    auto described = DescribeArrayInput(copy_array_, typed_.Text());
    box.state = described ? MeasurementBox::State::kTypedValid : MeasurementBox::State::kTypedInvalid;
    box.message = described ? std::move(*described) : std::move(described.error());
    return box;
  }
  // Text can parse as a length and still lead to no destination, for instance beyond the
  // coordinate range, so that outcome is passed in separately.
  typed_.ValidateLength(box, typed_destination_.has_value(), "Length out of range");
  // After a copy a count would also have been accepted, so the message for unreadable text names
  // both.
  if (state_ == State::kCopies && !typed_.ParsePositiveLength()) box.message = "Not a length or count";
  return box;
}

}  // namespace tools
