// The keyboard side of the bevel tool: reading the typed radius, distance, angle, second distance or segment
// count, what the measurement box shows, and the keys.
#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "tools/BevelTool.h"
#include "tools/BevelValueText.h"

namespace tools {
namespace {

// Handles what is typed during a bevel: accepted characters gather in typed_, and each change
// replans so that the preview follows the text. Enter makes the text final, either storing a
// segment count in options_ or committing the typed lengths and angle. After a bevel has been
// applied, the same text and Enter amend it. The measurement box is worked out on request from the
// text, the options and the phase; angles are kept in radians and shown in degrees.
double Degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

}  // namespace

// The text is read on top of the current options, so whatever it does not mention, such as the
// segment count, keeps its value.
std::expected<model::BevelOptions, std::string> BevelTool::ParseTyped() const {
  if (IsSegmentText()) {
    return std::unexpected(fmt::format("Press Enter to set the fillet segments (1 to {}).", model::kMaxBevelSegments));
  }
  return ParseBevelValue(typed_.Text(), options_, static_cast<units::LengthUnit>(typed_.units.lengthUnit));
}

// The suffix counts only for a fillet. With the other profiles the same text goes to the length
// parser.
bool BevelTool::IsSegmentText() const {
  return options_.profile == model::BevelProfile::kFillet && typed_.HasSegmentSuffix();
}

// A segment count is no value ParseTyped reads: Enter's refusal of a bad count stays the status line's message.
bool BevelTool::TypedIsRefused() const {
  return !typed_.IsEmpty() && !IsSegmentText() && !ParseTyped();
}

std::string_view BevelTool::MeasurementLabel() const {
  switch (options_.profile) {
    case model::BevelProfile::kFillet:
      return typed_.HasSegmentSuffix() ? "Segments" : "Radius";
    case model::BevelProfile::kChamfer:
      return "Distance";
    case model::BevelProfile::kBevel:
      break;
  }
  return "Distance, angle";
}

// Typed text is shown exactly as entered; otherwise the current value is formatted, once there is
// one.
std::string BevelTool::MeasurementValue() const {
  if (phase_ == Phase::kChooseEdges) return {};
  if (!typed_.IsEmpty()) return typed_.Text();
  if (!value_set_) return {};
  std::string value = typed_.FormatLength(options_.distance);
  if (options_.profile == model::BevelProfile::kBevel) {
    // A second distance takes the angle's place when it is set. An angle of pi/4 shows as 45,
    // because the g format drops trailing zeros.
    value += ", " + (options_.second_distance ? typed_.FormatLength(*options_.second_distance)
                                              : fmt::format("{:g}", Degrees(options_.angle)));
  }
  return value;
}

MeasurementBox BevelTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (!box.value.empty() && typed_.IsEmpty() && !limit_message_.empty()) box.message = "Limited by the edge in red";
  // What follows judges typed text only; a value from the pointer needs no verdict.
  if (box.state != MeasurementBox::State::kValue || typed_.IsEmpty()) return box;
  if (IsSegmentText()) {
    if (const auto count = typed_.ParseSegmentCount(1, model::kMaxBevelSegments)) {
      box.state = MeasurementBox::State::kTypedValid;
      box.message = fmt::format("→ {} segments", *count);
    } else {
      box.state = MeasurementBox::State::kTypedInvalid;
      box.message = fmt::format("Segments must be 1 to {}", model::kMaxBevelSegments);
    }
    return box;
  }
  // A text ending in a comma is half of a pair, so it gets a prompt before the parser can refuse
  // the empty second part.
  if (options_.profile == model::BevelProfile::kBevel && typed_.Text().ends_with(',')) {
    box.state = MeasurementBox::State::kTypedValid;
    box.message = "Add an angle or second distance";
    return box;
  }
  const auto parsed = ParseTyped();
  if (!parsed) {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = parsed.error();
    return box;
  }
  box.state = MeasurementBox::State::kTypedValid;
  box.message = "→ " + typed_.FormatLength(parsed->distance);
  // The second part is echoed only if a comma was typed. Without one, the angle in parsed is
  // merely carried over from the current options.
  if (options_.profile == model::BevelProfile::kBevel && typed_.Text().find(',') != std::string::npos) {
    box.message += parsed->second_distance ? " × " + typed_.FormatLength(*parsed->second_distance)
                                           : fmt::format(" at {:g}°", Degrees(parsed->angle));
  }
  return box;
}

// Before edges are chosen, characters are left unconsumed. After a bevel is applied they are
// accepted and begin an amendment.
ToolResult BevelTool::OnCharacter(ToolContext& context, uint32_t character) {
  if (!KeepsContext(context)) return Unconsumed();
  if (phase_ == Phase::kChooseEdges || !typed_.AcceptsCharacter(character)) return Unconsumed();
  typed_.Append(character);
  Replan(context);
  return Consumed();
}

ToolResult BevelTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context) || phase_ == Phase::kChooseEdges) return Unconsumed();
  const bool fillet = options_.profile == model::BevelProfile::kFillet;
  // Ignoring repeats keeps a held Alt from flipping back and forth. The faces are chosen again
  // from the press position, so the flip acts on the same view of the edge as the original choice.
  if (key == Key::kAlt && options_.profile == model::BevelProfile::kBevel && !repeat && phase_ == Phase::kSetValue) {
    other_face_ = !other_face_;
    ChooseReferenceFaces(context, clicks_.PressPosition());
    Replan(context);
    return Consumed();
  }
  if ((key == Key::kPlus || key == Key::kMinus) && fillet && phase_ == Phase::kSetValue && typed_.IsEmpty()) {
    // The count stops at both ends: minus at 1 segment leaves 1. With text present these keys are
    // not taken as steps.
    options_.segments = std::clamp(options_.segments + (key == Key::kPlus ? 1 : -1), 1, model::kMaxBevelSegments);
    Replan(context);
    return Consumed();
  }
  if (key == Key::kBackspace) {
    typed_.Backspace();
    Replan(context);
    return Consumed();
  }
  // A held Enter must not commit again.
  if (key != Key::kEnter || repeat) return Unconsumed();
  if (IsSegmentText()) {
    if (const auto count = typed_.ParseSegmentCount(1, model::kMaxBevelSegments)) {
      options_.segments = *count;
      // The text has to go before the replan or commit below, since Replan stops at a segment text
      // without making a plan.
      typed_.Clear();
      error_message_.clear();
    } else {
      error_message_ = fmt::format("Enter 1 to {0} segments, e.g. 8s.", model::kMaxBevelSegments);
      return Consumed();
    }
    if (phase_ == Phase::kApplied) return Commit(context, true);
    Replan(context);
    return Consumed();
  }
  // Once applied, Enter without text has nothing to amend and is passed on.
  if (phase_ == Phase::kSetValue || !typed_.IsEmpty()) return Commit(context, phase_ == Phase::kApplied);
  return Unconsumed();
}

}  // namespace tools
