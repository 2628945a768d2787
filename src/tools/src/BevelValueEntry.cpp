// The keyboard side of the bevel tool: reading the typed radius, distance, angle, second distance or segment
// count, what the measurement box shows, and the keys.
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "foundation/units/LengthParser.h"
#include "tools/BevelTool.h"

namespace tools {
namespace {

constexpr std::string_view kNotALength = "Not a positive length";

std::optional<double> ReadLength(std::string_view text, const units::UnitSettings& settings) {
  const auto length = units::ParsePositiveLength(text, static_cast<units::LengthUnit>(settings.lengthUnit));
  if (!length) return std::nullopt;
  return *length;
}

// A whole text that is a plain number: sign, digits, decimal point, exponent, or inf, infinity and nan.
std::optional<double> ReadNumber(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

double Degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

}  // namespace

std::expected<model::BevelOptions, std::string> BevelTool::ParseTyped() const {
  if (IsSegmentText()) {
    return std::unexpected(fmt::format("Press Enter to set the fillet segments (1 to {}).", model::kMaxBevelSegments));
  }
  const std::string_view text = typed_.Text();
  std::string_view distance_part = text;
  std::optional<std::string_view> second_part;
  if (options_.profile == model::BevelProfile::kBevel) {
    if (const size_t comma = text.find(','); comma != std::string_view::npos) {
      distance_part = text.substr(0, comma);
      second_part = text.substr(comma + 1);
    }
  }
  const std::optional<double> distance = ReadLength(distance_part, typed_.units);
  if (!distance) return std::unexpected(std::string(kNotALength));
  model::BevelOptions options = options_;
  options.distance = *distance;
  if (!second_part) return options;

  std::string_view second = TrimSpaces(*second_part);
  if (second.size() >= 3 && second.ends_with("deg")) second.remove_suffix(3);
  if (const std::optional<double> degrees = ReadNumber(second)) {
    if (!(*degrees > 0 && *degrees < 180)) return std::unexpected(std::string("Angle must be 0 to 180"));
    options.angle = *degrees * std::numbers::pi / 180;
    options.second_distance.reset();
    return options;
  }
  const std::optional<double> other = ReadLength(second, typed_.units);
  if (!other) return std::unexpected(std::string("Not an angle or distance"));
  options.second_distance = *other;
  return options;
}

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

std::string BevelTool::MeasurementValue() const {
  if (phase_ == Phase::kChooseEdges) return {};
  if (!typed_.IsEmpty()) return typed_.Text();
  if (!value_set_) return {};
  std::string value = typed_.FormatLength(options_.distance);
  if (options_.profile == model::BevelProfile::kBevel) {
    value += ", " + (options_.second_distance ? typed_.FormatLength(*options_.second_distance)
                                              : fmt::format("{:g}", Degrees(options_.angle)));
  }
  return value;
}

MeasurementBox BevelTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (!box.value.empty() && typed_.IsEmpty() && !limit_message_.empty()) box.message = "Limited by the edge in red";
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
  if (options_.profile == model::BevelProfile::kBevel && typed_.Text().find(',') != std::string::npos) {
    box.message += parsed->second_distance ? " × " + typed_.FormatLength(*parsed->second_distance)
                                           : fmt::format(" at {:g}°", Degrees(parsed->angle));
  }
  return box;
}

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
  if (key == Key::kAlt && options_.profile == model::BevelProfile::kBevel && !repeat && phase_ == Phase::kSetValue) {
    other_face_ = !other_face_;
    ChooseReferenceFaces(context, clicks_.PressPosition());
    Replan(context);
    return Consumed();
  }
  if ((key == Key::kPlus || key == Key::kMinus) && fillet && phase_ == Phase::kSetValue && typed_.IsEmpty()) {
    options_.segments = std::clamp(options_.segments + (key == Key::kPlus ? 1 : -1), 1, model::kMaxBevelSegments);
    Replan(context);
    return Consumed();
  }
  if (key == Key::kBackspace) {
    typed_.Backspace();
    Replan(context);
    return Consumed();
  }
  if (key != Key::kEnter || repeat) return Unconsumed();
  if (IsSegmentText()) {
    if (const auto count = typed_.ParseSegmentCount(1, model::kMaxBevelSegments)) {
      options_.segments = *count;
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
  if (phase_ == Phase::kSetValue || !typed_.IsEmpty()) return Commit(context, phase_ == Phase::kApplied);
  return Unconsumed();
}

}  // namespace tools
