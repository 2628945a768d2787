// The Import Options dialog: units and axes for a mesh file, remembered per format for the run.
#include "detail/ImportOptionsDialog.h"

#include <imgui.h>

#include <array>
#include <numbers>

#include "gui/ModalDialog.h"
#include "gui/Widgets.h"

namespace gui::detail {
namespace {

// Asks how to read one mesh file before it is imported. Open stores the path and format and raises
// a flag; the next Draw turns the flag into a popup and edits the options in place. Import goes
// through Accept, which queues the import action and keeps the options under the format's id, so
// the next file of that format starts from them. Cancelling queues and remembers nothing.
constexpr char kImportTitle[] = "Import Options";
constexpr std::array<const char*, 5> kImportUnits = {"Millimeters", "Centimeters", "Meters", "Inches", "Feet"};

}  // namespace

void ImportOptionsDialog::Open(std::filesystem::path path, application::ImportFormat format) {
  path_ = std::move(path);
  format_ = std::move(format);
  // Options accepted earlier for this format id win over the format's own defaults.
  const auto remembered = remembered_.find(format_.id);
  options = remembered != remembered_.end() ? remembered->second : format_.import_options;
  open_requested_ = true;
}

void ImportOptionsDialog::Accept(std::vector<application::Action>& actions) {
  remembered_[format_.id] = options;
  actions.emplace_back(application::ImportFileAction{.path = path_, .options = options});
  open_ = false;
}

void ImportOptionsDialog::Draw(std::vector<application::Action>& actions) {
  // OpenPopup has to run inside a frame and in the same window as the dialog begun below, so Open
  // leaves it to this step.
  if (open_requested_) {
    open_ = true;
    open_requested_ = false;
    ImGui::OpenPopup(kImportTitle);
  }
  ModalDialog dialog(kImportTitle, {});
  if (!dialog.IsOpen()) {
    open_ = false;
    return;
  }
  const std::string file_name = path_.filename().string();
  ImGui::Text("Importing %s", file_name.c_str());
  ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled),
                     "%s files don't say which units or axes they use.", format_.label.c_str());
  ImGui::Spacing();
  if (format_.asks_units) {
    // An index outside the table previews as the first name, but options.units keeps its value
    // until a row is picked.
    const bool known = options.units >= 0 && options.units < static_cast<int32_t>(kImportUnits.size());
    ImGui::SetNextItemWidth(200);
    if (ImGui::BeginCombo("Units", kImportUnits[known ? static_cast<size_t>(options.units) : 0])) {
      for (size_t index = 0; index < kImportUnits.size(); ++index) {
        if (ImGui::Selectable(kImportUnits[index], static_cast<int32_t>(index) == options.units)) {
          options.units = static_cast<int32_t>(index);
        }
      }
      ImGui::EndCombo();
    }
  }
  if (format_.asks_up_axis) {
    // up_axis is 0 for Y up; clearing the box stores 1.
    bool y_up = options.up_axis == 0;
    if (ImGui::Checkbox("Y axis points up", &y_up)) options.up_axis = y_up ? 0 : 1;
    SetItemTooltip("Most animation and game tools write Y up; CAD tools and 3D printers use Z up.");
  }
  if (format_.asks_mesh_options) {
    ImGui::Checkbox("Merge coplanar faces", &options.merge_coplanar_faces);
    SetItemTooltip("Joins the triangles of flat surfaces into one face.");
    // The angle is kept in radians and shown in degrees, so 30 on the slider is stored as about
    // 0.5236. It is written back only when the slider reports a change, which spares an untouched
    // value the rounding to float.
    auto degrees = static_cast<float>(options.soften_angle * 180.0 / std::numbers::pi);
    ImGui::SetNextItemWidth(200);
    if (ImGui::SliderFloat("Soften edges under", &degrees, 0.0f, 90.0f, "%.0f\u00B0", ImGuiSliderFlags_AlwaysClamp)) {
      options.soften_angle = degrees * std::numbers::pi / 180.0;
    }
    SetItemTooltip(
        "Hides the edges between faces that meet at less than this angle, so curved surfaces look smooth.\n"
        "Applies where the file doesn't say how to shade its faces, as in every STL file. 0 keeps every edge.");
  }
  ImGui::Spacing();
  const DialogChoice choice = dialog.Buttons({.accept = "Import", .enterAccepts = true, .cancel = "Cancel"});
  if (choice.accept) Accept(actions);
  if (choice.cancel) open_ = false;
}

}  // namespace gui::detail
