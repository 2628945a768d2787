// How the typed fields read their text: decimals, whole numbers, lengths in the model's units and angles. A text
// that does not stand for an allowed value gives the message the field shows beside it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/units/UnitSettings.h"

namespace gui {

// Number and angle fields. The angle field's bounds are radians; the decimals apply to the degrees it shows.
// Decimals below 0 count as 0.
struct NumberFieldOptions {
  std::optional<double> minimum;
  std::optional<double> maximum;
  int32_t decimals = 0;
};

struct IntegerFieldOptions {
  std::optional<int32_t> minimum;
  std::optional<int32_t> maximum;
};

// Bounds in metres. A live field writes every valid changed value while it is being edited.
struct LengthFieldOptions {
  std::optional<double> minimum;
  std::optional<double> maximum;
  bool live = false;
};

// The value a text stands for, or the message explaining why it stands for none.
using FieldValidation = std::expected<double, std::string>;

// Blanks and tabs around the text and one leading '+' are dropped; the rest must be a whole finite decimal number
// in fixed or exponent notation with an optional '-'.
std::optional<double> ParseDecimal(std::string_view text);

FieldValidation ValidateNumber(std::string_view text, const NumberFieldOptions& options);
// The value held as a double.
FieldValidation ValidateInteger(std::string_view text, const IntegerFieldOptions& options);
// Metres; a bare number is in the settings' unit.
FieldValidation ValidateLength(std::string_view text, const units::UnitSettings& units,
                               const LengthFieldOptions& options);
// Radians; the text is degrees, with an optional "°" or "deg" after it, or a slope written rise:run.
FieldValidation ValidateAngle(std::string_view text, const NumberFieldOptions& options);

// What a length field's edit leaves: the edited text's length when the text was changed (nothing when it is not a
// valid length), else the value the field held when the edit began.
std::optional<double> ResolveEditedLength(std::string_view edited, std::string_view at_activation,
                                          double value_at_activation, const units::UnitSettings& units,
                                          const LengthFieldOptions& options);

// The texts a field shows while it is not being edited.
std::string FormatNumberText(double value, int32_t decimals);
std::string FormatAngleText(double radians, int32_t decimals);

}  // namespace gui
