// The text behind the measurement box: which characters may be typed, and how the text reads as a length, a pair
// of lengths, a point or a segment count. Parsers answer nothing instead of failing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "tools/ToolStatus.h"

namespace tools {

// Printable ASCII, 32 to 126.
bool IsTypeableCharacter(uint32_t c);
// A sign, a digit or a decimal point: what a length may start with.
bool IsLengthStartCharacter(uint32_t c);

// Coordinates typed as "[x, y, z]" (absolute) or "<dx, dy, dz>" (relative), in metres; a component left empty is
// absent.
struct TypedPoint {
  bool relative = false;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> z;
  friend bool operator==(const TypedPoint&, const TypedPoint&) = default;
};

class TypedValue {
 public:
  // The owning tool copies the model's unit settings in when a gesture starts.
  units::UnitSettings units;

  const std::string& Text() const { return text_; }
  bool IsEmpty() const { return text_.empty(); }
  void Clear() { text_.clear(); }

  // A value starts with a sign, a digit or a decimal point; after that any printable character is taken.
  bool AcceptsCharacter(uint32_t c) const;
  // A point starts with '<' or '['.
  bool AcceptsPointCharacter(uint32_t c) const;
  bool IsPointInput() const;
  // Characters that cannot be typed are ignored.
  void Append(uint32_t c);
  void Backspace();

  std::string FormatLength(double meters) const;
  std::optional<double> ParseLength() const;
  // Zero and negative lengths give nothing.
  std::optional<double> ParsePositiveLength() const;
  // Two positive lengths separated by exactly one ',' or ';'.
  std::optional<std::pair<double, double>> ParseLengthPair() const;
  std::optional<TypedPoint> ParseLengthList() const;
  bool HasSegmentSuffix() const;
  // Digits with an optional leading '-' and a final 's' or 'S', within the caller's bounds.
  std::optional<int32_t> ParseSegmentCount(int32_t minimum, int32_t maximum) const;
  // Typed and invalid with "Not a positive length" unless the text is a positive length; then typed and valid,
  // showing the length, when the tool can apply it, else invalid with the caller's message.
  void ValidateLength(MeasurementBox& box, bool can_apply, std::string_view message) const;
  // Typed and valid showing the length as the tool will use it (its magnitude, or times `sign`), or typed and
  // invalid with "Not a length".
  void ShowLength(MeasurementBox& box, std::optional<double> sign = std::nullopt) const;

 private:
  std::string text_;
};

// Removes floating-point noise from typed coordinates: each coordinate within 1e-12 of a whole nanometre becomes
// that nanometre.
cgmath::Point3<double> SnapToNanometre(const cgmath::Point3<double>& point);

}  // namespace tools
