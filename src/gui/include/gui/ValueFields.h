// Labelled fields in which the user types or drags a value. The typed fields (number, whole number, length,
// angle) show the caller's value formatted until they are edited; the edit works on a text of its own, marks an
// invalid text with a red border and its message as tooltip, and writes the value once, when editing ends. Each
// returns true in the frame it wrote the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/units/UnitSettings.h"
#include "gui/FieldValidation.h"

namespace gui {

struct TextFieldOptions {
  std::string hint;
  // Report only the frame in which Enter is pressed.
  bool enterOnly = false;
};

struct SliderOptions {
  int32_t decimals = 0;  // below 0 counts as 0
  std::string suffix;
};

bool NumberField(std::string_view label, double& value, const NumberFieldOptions& options);
bool IntegerField(std::string_view label, int32_t& value, const IntegerFieldOptions& options);
bool LengthField(std::string_view label, double& meters, const units::UnitSettings& units,
                 const LengthFieldOptions& options);
bool AngleField(std::string_view label, double& radians, const NumberFieldOptions& options);

// True in each frame the text changed, or with enterOnly in the frame Enter is pressed.
bool TextField(std::string_view label, std::string& text, const TextFieldOptions& options);
// Wraps at words over the full width; at least one line high. With `ctrl_enter_breaks_lines`, Ctrl+Enter breaks
// the line and Enter ends the edit, for a box in a dialog that Enter confirms.
bool TextBox(std::string_view label, std::string& text, int visible_lines, bool ctrl_enter_breaks_lines = false);
// Clamped to the range whether dragged or typed after Ctrl+click; true in each frame the value changed.
bool SliderField(std::string_view label, double& value, double minimum, double maximum, const SliderOptions& options);
bool IntegerSlider(std::string_view label, int32_t& value, int32_t minimum, int32_t maximum);

// The printf format a slider shows its value with: every '%' of the suffix doubled.
std::string SliderFormat(int32_t decimals, std::string_view suffix);

}  // namespace gui
