// Labelled fields that type or drag a value, validating the typed text and writing once editing ends.
#include "gui/ValueFields.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <optional>
#include <utility>

#include "foundation/units/LengthFormat.h"
#include "gui/FormLayout.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// One typed field's edit in progress; id 0 means none.
struct FieldEditState {
  ImGuiID id = 0;
  std::string activationText;
  std::string editedText;
  double activationValue = 0;
};

// Only one widget is active at a time, so one edit runs. A field that lost the focus straight to another typed
// field keeps its edit in the pending slot until it sees its own deactivation, whichever is drawn first.
FieldEditState& CurrentEdit() {
  static FieldEditState state;
  return state;
}

FieldEditState& PendingEdit() {
  static FieldEditState state;
  return state;
}

// A value that is not a number differs from everything.
bool Differs(double resolved, double value) {
  return !(resolved == value);
}

using Validator = std::function<FieldValidation(std::string_view)>;

// What an edit leaves: the edited text's value when the text changed (nothing when invalid), else the value at
// activation, so the limited decimals of the display never change a value.
std::optional<double> Resolve(const FieldEditState& edit, const Validator& validate) {
  if (edit.editedText == edit.activationText) return edit.activationValue;
  const FieldValidation validated = validate(edit.editedText);
  if (!validated) return std::nullopt;
  return *validated;
}

bool TypedField(std::string_view label, double& value, const std::string& display, const Validator& validate,
                bool live) {
  BeginLabeledControl(label, true);
  const ImGuiID id = ImGui::GetID("##control");
  const bool editing = CurrentEdit().id == id;
  std::string shown_copy = editing ? std::string() : display;
  std::string& shown = editing ? CurrentEdit().editedText : shown_copy;

  const FieldValidation validation = validate(shown);
  const bool marked = editing && !validation;
  if (marked) {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Border, theme::GetColorVec4(theme::Role::kError));
  }
  ImGui::InputText("##control", &shown, ImGuiInputTextFlags_AutoSelectAll);
  if (marked) {
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    SetItemTooltip(validation.error());
  }

  if (ImGui::IsItemActivated()) {
    std::string text = shown;
    if (CurrentEdit().id != 0 && CurrentEdit().id != id) PendingEdit() = std::move(CurrentEdit());
    CurrentEdit() = {.id = id, .activationText = text, .editedText = text, .activationValue = value};
  }

  bool written = false;
  const auto write = [&](double resolved) {
    if (!Differs(resolved, value)) return;
    value = resolved;
    written = true;
  };
  if (ImGui::IsItemDeactivated()) {
    for (FieldEditState* slot : {&CurrentEdit(), &PendingEdit()}) {
      if (slot->id != id) continue;
      if (const std::optional<double> resolved = Resolve(*slot, validate)) {
        write(*resolved);
      } else if (live) {
        write(slot->activationValue);
      }
      *slot = FieldEditState{};
      break;
    }
  } else if (live && CurrentEdit().id == id) {
    if (const std::optional<double> resolved = Resolve(CurrentEdit(), validate)) write(*resolved);
  }
  ImGui::PopID();
  return written;
}

}  // namespace

bool NumberField(std::string_view label, double& value, const NumberFieldOptions& options) {
  return TypedField(
      label, value, FormatNumberText(value, options.decimals),
      [&](std::string_view text) { return ValidateNumber(text, options); }, false);
}

bool IntegerField(std::string_view label, int32_t& value, const IntegerFieldOptions& options) {
  double widened = value;
  const bool written = TypedField(
      label, widened, fmt::format("{}", value), [&](std::string_view text) { return ValidateInteger(text, options); },
      false);
  if (written) value = static_cast<int32_t>(widened);
  return written;
}

bool LengthField(std::string_view label, double& meters, const units::UnitSettings& units,
                 const LengthFieldOptions& options) {
  return TypedField(
      label, meters, units::FormatLength(meters, units),
      [&](std::string_view text) { return ValidateLength(text, units, options); }, options.live);
}

bool AngleField(std::string_view label, double& radians, const NumberFieldOptions& options) {
  return TypedField(
      label, radians, FormatAngleText(radians, options.decimals),
      [&](std::string_view text) { return ValidateAngle(text, options); }, false);
}

bool TextField(std::string_view label, std::string& text, const TextFieldOptions& options) {
  BeginLabeledControl(label, true);
  const ImGuiInputTextFlags flags = options.enterOnly ? ImGuiInputTextFlags_EnterReturnsTrue : 0;
  const bool changed = ImGui::InputTextWithHint("##control", options.hint.c_str(), &text, flags);
  ImGui::PopID();
  return changed;
}

bool TextBox(std::string_view label, std::string& text, int visible_lines, bool ctrl_enter_breaks_lines) {
  BeginLabeledControl(label, false);
  const float height =
      static_cast<float>(std::max(visible_lines, 1)) * ImGui::GetFontSize() + 2 * ImGui::GetStyle().FramePadding.y;
  // Dear ImGui 1.86's multi-line input has no word wrapping of its own; long lines scroll sideways.
  const bool changed = ImGui::InputTextMultiline("##control", &text, {-FLT_MIN, height},
                                                 ctrl_enter_breaks_lines ? ImGuiInputTextFlags_CtrlEnterForNewLine : 0);
  ImGui::PopID();
  return changed;
}

std::string SliderFormat(int32_t decimals, std::string_view suffix) {
  std::string escaped;
  for (const char c : suffix) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return fmt::format("%.{}f{}", std::max(decimals, 0), escaped);
}

bool SliderField(std::string_view label, double& value, double minimum, double maximum, const SliderOptions& options) {
  BeginLabeledControl(label, true);
  const std::string format = SliderFormat(options.decimals, options.suffix);
  const bool changed = ImGui::SliderScalar("##control", ImGuiDataType_Double, &value, &minimum, &maximum,
                                           format.c_str(), ImGuiSliderFlags_AlwaysClamp);
  ImGui::PopID();
  return changed;
}

bool IntegerSlider(std::string_view label, int32_t& value, int32_t minimum, int32_t maximum) {
  BeginLabeledControl(label, true);
  const bool changed = ImGui::SliderInt("##control", &value, minimum, maximum, "%d", ImGuiSliderFlags_AlwaysClamp);
  ImGui::PopID();
  return changed;
}

}  // namespace gui
