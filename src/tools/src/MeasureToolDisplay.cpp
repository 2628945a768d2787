// What the measure tool shows: the tape from the start to the pointer, the status line and the measured or typed
// value.
#include <array>
#include <cmath>
#include <string_view>

#include "detail/DrawingSupport.h"
#include "foundation/units/LengthFormat.h"
#include "tools/LockKeys.h"
#include "tools/MeasureTool.h"
#include "viewport/InferenceType.h"

namespace tools {
namespace {

using viewport::InferenceType;

// Presents the measure tool's state as an overlay tape, a status line and a value box. They follow
// the phases of idle, measuring, pending guide, held and adjusting, all read from the same flags,
// so they have to agree on which flag takes precedence. Typed text comes before any value derived
// from the pointer.
constexpr drawing::OverlayColor kTapeColor{0.85f, 0.55f, 0.05f, 1.0f};

constexpr std::array<std::string_view, 2> kMeasureSteps{"Start point", "End point"};
constexpr std::array<std::string_view, 3> kGuideSteps{"Edge or point", "Offset", "Adjust"};
constexpr std::array<KeyHint, 1> kIdleMeasureHints{{{{"CTRL"}, "Toggle guides"}}};
constexpr std::array<KeyHint, 2> kMeasuringHints{{{{"CTRL"}, "Toggle guides"}, {{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 3> kGuidePendingHints{
    {{{"ENTER"}, "Create guide"}, {{"CTRL"}, "Toggle guides"}, {{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 2> kHeldHints{{{{"CTRL"}, "Toggle guides"}, {{"ESC"}, "Clear"}}};
constexpr std::array<KeyHint, 2> kAdjustingHints{{{{"ENTER"}, "Move guide"}, {{"CTRL"}, "Toggle guides"}}};
constexpr std::array<InputExample, 1> kOffsetExamples{{{"50cm", "Offset"}}};

// The tape's colour and width: the axis or perpendicular the pointer snapped to, else the view's lock.
std::pair<drawing::OverlayColor, float> TapeStyle(const viewport::InputPoint& pointer, int32_t lock) {
  // Searched in order, so the first matching type sets the colour when the pointer carries
  // several. A snap also outranks the lock, which is consulted only after this list.
  const std::pair<InferenceType, drawing::OverlayColor> snapped[] = {
      {InferenceType::OnRedAxis, detail::kRedAxisColor},
      {InferenceType::OnGreenAxis, detail::kGreenAxisColor},
      {InferenceType::OnBlueAxis, detail::kBlueAxisColor},
      {InferenceType::PerpendicularToEdge, detail::kPerpendicularColor}};
  for (const auto& [kind, color] : snapped) {
    if (pointer.HasInferenceType(static_cast<int32_t>(kind))) return {color, 3};
  }
  if (const std::optional<drawing::OverlayColor> axis = detail::AxisLockColor(lock)) return {*axis, 3};
  // Tested separately from the axis locks; a lock that matches neither falls through to the plain,
  // thinner tape.
  if (lock == kLockPerpendicular) return {detail::kPerpendicularColor, 3};
  return {kTapeColor, 1.5f};
}

}  // namespace

void MeasureTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  // A held measurement keeps both its points, so its tape stays on screen until the next reset.
  if (start_ && current_.IsValid()) {
    const auto [color, width] = TapeStyle(current_, view.GetInferenceLock());
    view.SetOverlayColor(color);
    view.SetOverlayLineWidth(width);
    view.SetOverlayLineStyle(1);
    view.DrawOverlayLines(std::array{start_->Position(), current_.Position()});
    start_->Draw(view);
  }
  // Outside the block above, so the snap marker also shows before a start is set.
  if (current_.IsInferred()) current_.Draw(view);
}

// The order of the branches matters. A held measurement still has its start, so finished_ must be
// tested before start_, and a pending guide before the plain measurement. Steps count from zero,
// so 1 marks "End point" or "Offset".
ToolStatus MeasureTool::Status() const {
  ToolStatus status;
  status.toggles[0] = {"Guides", guides_on_};
  if (finished_) {
    status.message = "Click to start another measurement.";
    status.steps = kMeasureSteps;
    // One past the last of the two steps, as both are done.
    status.current_step = 2;
    status.key_hints = kHeldHints;
  } else if (adjusting_) {
    status.message = "Type an offset to move the guide, or click to start again.";
    status.steps = kGuideSteps;
    // Here 2 is the third guide step, "Adjust".
    status.current_step = 2;
    status.key_hints = kAdjustingHints;
    status.examples = kOffsetExamples;
  } else if (start_ && MakesGuide()) {
    status.message = start_on_point_ ? "Click to place a guide point, or type an offset."
                                     : "Click to place a parallel guide, or type an offset.";
    status.steps = kGuideSteps;
    status.current_step = 1;
    status.key_hints = kGuidePendingHints;
    status.examples = kOffsetExamples;
  } else if (start_) {
    status.message = "Click to hold the distance.";
    status.steps = kMeasureSteps;
    status.current_step = 1;
    status.key_hints = kMeasuringHints;
  } else {
    status.message =
        guides_on_ ? "Click an edge or point to start a guide, or elsewhere to measure." : "Click to start measuring.";
    status.steps = kMeasureSteps;
    status.key_hints = kIdleMeasureHints;
  }
  return status;
}

// Uses the same condition under which OnCharacter accepts an offset, so the label and the typed
// value belong together.
std::string_view MeasureTool::MeasurementLabel() const {
  return adjusting_ || (start_ && !finished_ && MakesGuide()) ? "Guide offset" : "Distance";
}

std::string MeasureTool::MeasurementValue() const {
  if (!typed_.IsEmpty()) return typed_.Text();
  // Comes before the start_ test because CreateGuide has reset the start; the value then comes
  // from last_guide_. The sign only tells the side, so it is dropped.
  if (adjusting_) return units::FormatLength(std::abs(last_guide_.offset), value_units_);
  if (!start_) return {};
  if (!finished_ && MakesGuide()) {
    const std::optional<GuidePlacement> pending = PendingGuide();
    // For a parallel guide this is the distance across the edge, not the distance between the
    // points: a pointer 3 along and 2 across shows 2.
    return pending ? units::FormatLength(pending->offset, value_units_) : std::string();
  }
  // Reached with guides off, with a start that makes no guide, or once the measurement is held;
  // these show the straight distance.
  if (!current_.IsValid()) return {};
  return units::FormatLength(cgmath::Distance(start_->Position(), current_.Position()), value_units_);
}

MeasurementBox MeasureTool::MeasurementState() const {
  MeasurementBox box;
  box.label = MeasurementLabel();
  box.value = MeasurementValue();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  // A measured value needs no validation; only typed text is parsed below.
  if (box.value.empty() || typed_.IsEmpty()) return box;
  if (const std::optional<double> typed = typed_.ParseLength()) {
    box.state = MeasurementBox::State::kTypedValid;
    // Echoes the parsed length in the tool's units, without its sign, so the user sees how the
    // text was understood.
    box.message = "→ " + typed_.FormatLength(std::abs(*typed));
  } else {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = "Not a length";
  }
  return box;
}

}  // namespace tools
