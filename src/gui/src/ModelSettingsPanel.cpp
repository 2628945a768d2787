// The Model Settings panel: the model's units, the units new models start with, and scene transitions.
#include "detail/ModelSettingsPanel.h"

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "application/presentation/PresentationState.h"
#include "gui/ChoiceControls.h"
#include "gui/FormLayout.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Draws the unit and scene settings from the presentation state and turns edits into actions,
// never changing that state itself. Each table edits a copy and, if a control reports a change,
// appends one action with the whole copy. The list positions here are the stored values, so
// reordering the unit names would change what a saved number means. Between the tables, a line
// compares the model's units with those for new models and offers to carry them over.
constexpr std::array<std::string_view, 6> kUnitNames{"Inches", "Feet", "Millimeters", "Centimeters", "Meters", "Yards"};
constexpr std::array<std::string_view, 7> kPrecisionLabels{"0",      "0.0",     "0.00",    "0.000",
                                                           "0.0000", "0.00000", "0.000000"};
constexpr std::array<std::string_view, 2> kMotions{"Orbit", "Straight"};

// An index past the end gives a question mark instead of reading outside the array, so a stored
// value unknown to the list can still be shown.
template <size_t N>
std::string_view Named(const std::array<std::string_view, N>& names, uint32_t index) {
  return index < names.size() ? names[index] : std::string_view("?");
}

void UnitsTable(const application::PresentationState& presentation, std::vector<application::Action>& actions) {
  if (!BeginPropertyTable("Units", kPropertyLabelWidth)) return;
  units::UnitSettings edited = presentation.units;
  int unit = static_cast<int>(edited.lengthUnit);
  // The list position equals the number of decimals: position 3 is the label with three zeros
  // after the point.
  int precision = static_cast<int>(edited.decimals);
  bool changed = false;
  if (SearchableCombo("Length", unit, kUnitNames)) {
    edited.lengthUnit = static_cast<uint32_t>(unit);
    changed = true;
  }
  if (SearchableCombo("Precision", precision, kPrecisionLabels)) {
    edited.decimals = static_cast<uint32_t>(precision);
    changed = true;
  }
  // The compound assignment evaluates its right side even when a change is already noted; a
  // short-circuiting "or" would skip drawing the field in that frame.
  changed |= CheckboxField("Show unit suffix", edited.showSuffix);
  EndPropertyTable();
  if (changed) actions.emplace_back(application::SetUnitSettingsAction{.units = edited});
}

void NewModelUnits(const application::PresentationState& presentation, std::vector<application::Action>& actions) {
  const units::UnitSettings& next = presentation.new_model_units;
  // Equal settings leave nothing to carry over, so the button is left out.
  if (next == presentation.units) {
    ToneText("New models start with these settings.", Tone::kMuted);
    return;
  }
  std::string unit(Named(kUnitNames, next.lengthUnit));
  // Lowercased to sit inside the sentence: unit 2 with 2 decimals reads "New models start in
  // millimeters with 0.00 precision." The cast to unsigned char is needed because tolower is
  // undefined for negative values.
  if (!unit.empty()) unit[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(unit[0])));
  ToneText(fmt::format("New models start in {} with {} precision.", unit, Named(kPrecisionLabels, next.decimals)),
           Tone::kMuted);
  if (StyledButton("Use for New Models", ButtonStyle::kNormal)) {
    actions.emplace_back(application::SetNewModelUnitsAction{.units = presentation.units});
  }
  SetItemTooltip("New models, and Quarvel when it starts, use these units, precision and suffix.");
}

void ScenesTable(const application::PresentationState& presentation, std::vector<application::Action>& actions) {
  if (!BeginPropertyTable("Scenes", kPropertyLabelWidth)) return;
  model::SceneTransition edited = presentation.scene_transition;
  // A mode other than 1 shows as the first choice, but the stored number stays in the copy until a
  // motion is picked, so editing only a time sends it back unchanged.
  int motion = edited.mode == 1 ? 1 : 0;
  bool changed = false;
  if (RadioChoice("Motion", motion, kMotions)) {
    edited.mode = static_cast<uint32_t>(motion);
    changed = true;
  }
  SetItemTooltip("Orbit swings around the model; Straight moves in a line and can pass through it.");
  const NumberFieldOptions seconds{.minimum = 0.0, .maximum = 60.0, .decimals = 1};
  changed |= NumberField("Glide time", edited.glide_time, seconds);
  SetItemTooltip("Seconds the camera takes to reach a scene; 0 jumps there.");
  changed |= NumberField("Pause time", edited.second_duration, seconds);
  SetItemTooltip("Seconds Play rests at each scene.");
  EndPropertyTable();
  if (changed) actions.emplace_back(application::SetSceneTransitionAction{.transition = edited});
}

}  // namespace

// The entry's action holds a pointer to this panel, so the entry must not be used after the panel
// is gone.
MenuEntry ImModelSettings::GetMenuEntry() {
  return MakeCheckedMenuEntry(kModelSettingsTitle, open, true, [this] { open = !open; });
}

void ImModelSettings::DrawContent(const application::PresentationState& presentation,
                                  std::vector<application::Action>& actions) {
  SectionSeparator("Units");
  BeginDisabledIf(!presentation.editable);
  UnitsTable(presentation, actions);
  EndDisabledIf();
  // Drawn outside the disabled sections, so the units for new models can be set even while the
  // model is not editable.
  NewModelUnits(presentation, actions);
  ToneText("Bare lengths use the selected unit. Add a suffix to override it, for example 18mm.", Tone::kMuted);
  ToneText("Changing these settings cancels unfinished drawing and temporary measurements.", Tone::kMuted);
  SectionSeparator("Scenes");
  BeginDisabledIf(!presentation.editable);
  ScenesTable(presentation, actions);
  EndDisabledIf();
  ToneText("Times are in seconds.", Tone::kMuted);
}

}  // namespace gui::detail
