// What the offset tool shows: the source under the pointer or being offset, the offset result with the line from
// the press, the status bar and the measurement box.
#include <array>
#include <cmath>
#include <string_view>

#include "detail/DrawingSupport.h"
#include "tools/OffsetTool.h"

namespace tools {
namespace {

// Turns the offset tool's current state into overlay lines, a status bar and a measurement box.
// Draw shows the source and its offset while a distance is being chosen, and otherwise the
// candidate under the pointer. The status and the measurement box share typed_: a typed text that
// is no nonzero length is reported by the box, while other messages go to the status bar. Apart
// from the view's drawing settings, nothing here changes the tool.
constexpr std::array<std::string_view, 3> kOffsetSteps{"Face", "Distance", "Adjust"};
constexpr std::array kOffsetDistanceHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"ALT"}, "Toggle overlaps"},
                                          KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kOffsetAdjustHints{KeyHint{{"ENTER"}, "Apply value"}};
constexpr std::array kOffsetExamples{InputExample{"50cm", "Distance"}, InputExample{"-50cm", "Other side"}};
constexpr drawing::OverlayColor kSourceColor{0.15f, 0.4f, 0.9f, 1};
constexpr drawing::OverlayColor kResultColor{0.2f, 0.7f, 0.3f, 1};
constexpr float kContourWidth = 2;
constexpr int32_t kDistanceLineDashes = 1;

// Each contour as one strip, a closed one back to its first point.
void DrawContourStrips(viewport::ToolView& view, std::span<const model::BoundaryContour> contours) {
  for (const model::BoundaryContour& contour : contours) {
    // The contour is const, so the closing point goes onto a copy.
    std::vector<cgmath::Point3<double>> strip = contour.points;
    if (contour.closed && !strip.empty()) strip.push_back(strip.front());
    view.DrawOverlayLineStrip(strip);
  }
}

}  // namespace

void OffsetTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  view.SetOverlayLineWidth(kContourWidth);
  view.SetOverlayLineStyle(0);
  view.SetOverlayColor(kSourceColor);
  if (state_ == State::kDistance && source_) {
    DrawContourStrips(view, source_->contours);
    view.SetOverlayColor(kResultColor);
    DrawContourStrips(view, preview_);
    view.SetOverlayLineStyle(kDistanceLineDashes);
    // Typing updates distance_ as well, so this line follows typed values too. A negative distance
    // draws it to the opposite side of the press.
    const std::array line{anchor_, anchor_ + distance_ * direction_};
    view.DrawOverlayLineStrip(line);
    view.SetOverlayLineStyle(0);
  } else if (candidate_) {
    DrawContourStrips(view, candidate_->contours);
  }
}

ToolStatus OffsetTool::Status() const {
  ToolStatus status;
  status.steps = kOffsetSteps;
  // The state's numeric value is the index into kOffsetSteps, so the enumerators and the step
  // names must keep the same order.
  status.current_step = static_cast<uint64_t>(state_);
  status.toggles[0] = {"Overlaps", keep_overlaps_};
  switch (state_) {
    case State::kFace:
      status.message = "Click a face, or preselect connected coplanar edges.";
      break;
    case State::kDistance:
      status.message = "Click or release to offset.";
      status.key_hints = kOffsetDistanceHints;
      status.examples = kOffsetExamples;
      break;
    case State::kAdjust:
      status.message = "Type a distance, or double-click another face to repeat.";
      status.key_hints = kOffsetAdjustHints;
      status.examples = kOffsetExamples;
      break;
  }
  // Text that is no nonzero length keeps the prompt; the measurement box says what is wrong with it.
  if (!message_.empty() && (typed_.IsEmpty() || TypedIsNonzeroLength())) {
    status.message = message_;
    status.error = true;
  }
  return status;
}

std::string OffsetTool::MeasurementValue() const {
  if (state_ == State::kFace) return {};
  if (!typed_.IsEmpty()) return typed_.Text();
  // The sign only tells the side, so -0.5 is shown as the length 0.5.
  return typed_.FormatLength(std::abs(distance_));
}

MeasurementBox OffsetTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  // What follows judges typed text only; a distance taken from the pointer stays a plain value
  // without a message.
  if (box.value.empty() || typed_.IsEmpty()) return box;
  if (TypedIsNonzeroLength()) {
    // TypedIsNonzeroLength has already found that the text parses, so the result can be
    // dereferenced.
    const double typed = *typed_.ParseLength();
    box.state = MeasurementBox::State::kTypedValid;
    // The sign is put into words: -50cm shows its length without the minus, followed by ", other
    // side".
    box.message = "→ " + typed_.FormatLength(std::abs(typed)) + (typed < 0 ? ", other side" : "");
  } else {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = "Not a nonzero length";
  }
  return box;
}

}  // namespace tools
