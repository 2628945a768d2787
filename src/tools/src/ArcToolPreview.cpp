// What the arc tool shows each frame: the preview in the overlay, the status record and the measurement box.
#include <array>
#include <cmath>
#include <string>

#include "detail/DrawingSupport.h"
#include "tools/ArcTool.h"

namespace tools {
namespace {

// Turns the state of the arc gesture into overlay lines, a status record and a measurement box.
// The stage is read from start_ and end_: neither set, only the start, or both. Typed text takes
// the place of pointer measurements, and the bulge found by ArcTool::EvaluateBulge decides whether
// a typed length is shown as valid.
constexpr drawing::OverlayColor kFilletColor{0.65f, 0.15f, 0.65f, 1};
constexpr drawing::OverlayColor kTangentColor{0, 0.65f, 0.85f, 1};

// Status uses the stage number as an index here, so the order must stay start 0, end 1, bulge 2.
constexpr std::array<std::string_view, 3> kArcSteps{"Start", "End", "Bulge"};
constexpr std::array kStartHints{KeyHint{{"+"}, "More segments"}, KeyHint{{"-"}, "Fewer segments"}};
constexpr std::array kEndHints{KeyHint{{"+"}, "More segments"}, KeyHint{{"-"}, "Fewer segments"},
                               KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kBulgeHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"+"}, "More segments"},
                                 KeyHint{{"-"}, "Fewer segments"}, KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kCountExamples{InputExample{"12s", "Segments"}};
constexpr std::array kBulgeExamples{InputExample{"50cm", "Bulge"}, InputExample{"12s", "Segments"}};

}  // namespace

void ArcTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  // These are the same points CommitArc adds, so the preview matches the committed curve.
  if (const auto points = PreviewPoints()) {
    // While text is typed, the arc is drawn in the neutral color even if a tangent was found.
    const bool tangent = tangent_active_ && typed_.IsEmpty();
    view.SetOverlayColor(!tangent ? detail::kNeutralColor : tangent_both_edges_ ? kFilletColor : kTangentColor);
    view.SetOverlayLineWidth(detail::kNeutralLineWidth);
    view.SetOverlayLineStyle(0);
    view.DrawOverlayLineStrip(*points);
  } else if (start_ && !end_ && pointer_.IsValid()) {
    if (corner_point_active_) {
      view.SetOverlayColor(kFilletColor);
    } else {
      const auto [color, width] = detail::RubberBandStyle(pointer_, view.GetInferenceLock(), false);
      view.SetOverlayColor(color);
      view.SetOverlayLineWidth(width);
      view.SetOverlayLineStyle(0);
    }
    const std::array chord{start_->Position(), corner_point_active_ ? corner_point_ : pointer_.Position()};
    view.DrawOverlayLineStrip(chord);
  }
  // The pointer's own mark is hidden when typed text or a snap point has replaced its position.
  if (typed_.IsEmpty() && !tangent_active_ && !corner_point_active_ && pointer_.IsInferred()) pointer_.Draw(view);
}

ToolStatus ArcTool::Status() const {
  ToolStatus status;
  status.steps = kArcSteps;
  if (!start_) {
    status.message = fillet_radius_ ? "Click the start of the arc, or double-click a corner to round it the same."
                                    : "Click the start of the arc.";
    status.key_hints = kStartHints;
    status.examples = kCountExamples;
  } else if (!end_) {
    status.message = "Click the end of the arc.";
    status.key_hints = kEndHints;
    status.current_step = 1;
    status.examples = kCountExamples;
  } else {
    status.message = "Click to set the bulge.";
    status.key_hints = kBulgeHints;
    status.current_step = 2;
    status.examples = kBulgeExamples;
  }
  // Typed text that yields no bulge suppresses this message.
  if (!status_text_.empty() && (typed_.IsEmpty() || typed_bulge_point_)) {
    status.message = status_text_;
    status.error = true;
  }
  // Checked last so that a range error replaces both the prompt and status_text_.
  if (!range_error_.empty()) {
    status.message = range_error_;
    status.error = true;
  }
  return status;
}

std::string_view ArcTool::MeasurementLabel() const {
  // Before the start is placed a count is the one value offered, so the label stays "Segments"
  // whatever is typed.
  if (!start_ || TypesSegmentCount()) return "Segments";
  return end_ ? "Bulge" : "Chord";
}

std::string ArcTool::MeasurementValue() const {
  if (!typed_.IsEmpty()) return typed_.Text();
  if (!start_) return std::to_string(segment_count_);
  if (!pointer_.IsValid()) return {};
  const cgmath::Point3<double> start = start_->Position();
  if (!end_)
    return typed_.FormatLength(cgmath::Distance(start, corner_point_active_ ? corner_point_ : pointer_.Position()));
  const cgmath::Point3<double> bulge = tangent_active_ ? tangent_point_ : pointer_.Position();
  // With two segments, element 1 is the vertex between the two ends of the arc, and its distance
  // from the chord is the bulge.
  const auto arc = ArcPolyline(start, end_position_, arc_plane_.normal, bulge, 2);
  if (!arc) return {};
  // The direction is perpendicular to the chord, so measuring from the start gives the full
  // height: a vertex at (2,-1,0), start (0,0,0) and direction (0,1,0) give 1. The absolute value
  // hides the side.
  return typed_.FormatLength(std::abs(cgmath::Dot((*arc)[1] - start, bulge_direction_)));
}

MeasurementBox ArcTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  // Values taken from the pointer or the current count need no validation; only typed text gets a
  // verdict and a message.
  if (box.value.empty() || typed_.IsEmpty()) return box;
  if (TypesSegmentCount()) {
    // Uses the same limits as ApplyTypedSegmentCount, so the box calls valid what Enter will
    // accept.
    if (const auto count = typed_.ParseSegmentCount(kFewestSegments, kMostSegments)) {
      box.state = MeasurementBox::State::kTypedValid;
      box.message = "→ " + std::to_string(*count) + " segments";
    } else {
      box.state = MeasurementBox::State::kTypedInvalid;
      box.message = "Segments must be " + std::to_string(kFewestSegments) + " to " + std::to_string(kMostSegments);
    }
  } else if (end_) {
    typed_.ValidateLength(box, typed_bulge_point_.has_value(), "Bulge out of range");
  } else {
    // Without an end, a plain number cannot be a bulge yet, so the message points to the suffix
    // that makes it a count.
    box.state = MeasurementBox::State::kTypedValid;
    box.message = "Add s to set segments";
  }
  return box;
}

}  // namespace tools
