// The Scenes panel: add, update, delete, play, show, reorder and rename the model's scenes.
#include "detail/ScenesPanel.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "application/presentation/PresentationState.h"
#include "gui/ChoiceControls.h"
#include "gui/FormLayout.h"
#include "gui/InterfaceIcons.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Lists the model's scenes and turns clicks, drops and edits into actions, leaving the
// presentation unchanged. The selection is the state kept between frames: Follow matches it with
// the current names, and DrawContent then reads it for the toolbar, the list and the name row
// below. It is kept as an index with a name, so it can find its scene again after the list
// changes.
constexpr char kScenePayload[] = "QUARVEL_SCENE";
// The bar at the left of the scene the camera shows, in design pixels.
constexpr float kCurrentBarWidth = 3.0f;

void Toolbar(const application::PresentationState& presentation, std::optional<uint64_t> selected,
             std::vector<application::Action>& actions) {
  if (StyledButton("Add Scene", ButtonStyle::kPrimary)) actions.emplace_back(application::AddSceneAction{});
  SetItemTooltip("Save the current view and visible layers as a new scene.");
  ImGui::SameLine();
  BeginDisabledIf(!selected);
  // The test of selected also guards the dereference, so it does not rely on the button being
  // disabled.
  if (StyledButton("Update", ButtonStyle::kNormal) && selected) {
    actions.emplace_back(application::UpdateSceneAction{.scene = *selected});
  }
  SetItemTooltip("Save the current view, and the visible layers when it saves layers, to the selected scene.");
  ImGui::SameLine();
  if (StyledButton("Delete", ButtonStyle::kNormal) && selected) {
    actions.emplace_back(application::DeleteSceneAction{.scene = *selected});
  }
  SetItemTooltip("Remove the selected scene.");
  EndDisabledIf();
  ImGui::SameLine();
  // One scene is not enough to play. While playing, the button is Stop and the number of scenes no
  // longer matters.
  BeginDisabledIf(!presentation.scenes_playing && presentation.scene_names.size() < 2);
  if (presentation.scenes_playing) {
    if (StyledButton("Stop", ButtonStyle::kNormal)) actions.emplace_back(application::StopScenesAction{});
    SetItemTooltip("Stop playing the scenes.");
  } else {
    if (StyledButton("Play", ButtonStyle::kNormal)) actions.emplace_back(application::PlayScenesAction{});
    SetItemTooltip("Glide through the scenes in order, again and again. Navigating stops it.");
  }
  EndDisabledIf();
}

}  // namespace

// Returns true if a different model with at least one scene has appeared, which the caller takes
// as a reason to open the panel. The steps run in order: forget the old model, follow the camera's
// scene, then repair the index.
bool SceneSelection::Follow(uint64_t model_serial, std::span<const std::string> names,
                            std::optional<uint64_t> current) {
  bool opens = false;
  if (model_serial != shown_model_serial_) {
    shown_model_serial_ = model_serial;
    selected_.reset();
    last_current_.reset();
    opens = !names.empty();
  }
  // Reacts to a change alone. The user can therefore select another scene while the camera's stays
  // the same, without being pulled back in the next frame.
  if (current != last_current_) {
    last_current_ = current;
    if (current && *current < names.size()) Select(*current, names[*current]);
  }
  // If the index no longer holds the remembered name, the scene is searched by name. With B
  // selected at 1, moving it to the front gives index 0; deleting it clears the selection. Among
  // equal names the first one wins.
  if (selected_ && !(*selected_ < names.size() && names[*selected_] == name_)) {
    const auto found = std::ranges::find(names, name_);
    selected_.reset();
    if (found != names.end()) selected_ = static_cast<uint64_t>(found - names.begin());
  }
  return opens;
}

void SceneSelection::Select(uint64_t index, std::string name) {
  selected_ = index;
  name_ = std::move(name);
}

MenuEntry ImScenes::GetMenuEntry(bool& open) {
  return MakeCheckedMenuEntry(kScenesTitle, open, true, [&open] { open = !open; });
}

// Only ever opens the panel; a false result leaves the flag as the user set it.
void ImScenes::Follow(const application::PresentationState& presentation, bool& open) {
  if (selection_.Follow(presentation.model_serial, presentation.scene_names, presentation.current_scene)) open = true;
}

void ImScenes::DrawContent(const application::PresentationState& presentation,
                           std::vector<application::Action>& actions) {
  const bool locked = !presentation.editable || presentation.loading;
  const std::vector<std::string>& names = presentation.scene_names;
  // Read once, before the list is drawn. A click in the list therefore reaches the toolbar and the
  // name row in the next frame.
  const std::optional<uint64_t> selected = selection_.Selected();
  BeginDisabledIf(locked);
  Toolbar(presentation, selected, actions);
  EndDisabledIf();
  ImGui::Spacing();
  ImGui::Separator();

  const ImGuiStyle& style = ImGui::GetStyle();
  // Room for two rows below the list, or none without a selection. The negative height given to
  // the child window leaves that much free at the bottom, and 0 lets it fill the panel.
  const float detail_height = selected ? 2.0f * ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y : 0.0f;
  ImGui::BeginChild("Scene list", {0.0f, -detail_height}, false);
  if (names.empty()) {
    ImGui::PushTextWrapPos(0.0f);
    DrawIconSectionHeader(InterfaceIcon::kModel, "Save views as scenes",
                          "Scenes keep camera views and visible layers to return to. Set up a view and add one.");
    ImGui::PopTextWrapPos();
  }
  BeginDisabledIf(locked);
  const float font = ImGui::GetFontSize();
  const float bar = theme::Scaled(kCurrentBarWidth);
  for (uint64_t index = 0; index < names.size(); ++index) {
    ImGui::PushID(static_cast<int>(index));
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    // The label is hidden and the same for each row, so the pushed index tells the rows apart. The
    // name is painted afterwards to leave space for the bar.
    if (ImGui::Selectable("##scene", selected == index, ImGuiSelectableFlags_None, {0.0f, font})) {
      selection_.Select(index, names[index]);
      actions.emplace_back(application::ShowSceneAction{.scene = index, .glide_seconds = std::nullopt});
    }
    if (ImGui::BeginDragDropSource()) {
      // ImGui copies the bytes, so passing the address of the loop variable is fine.
      ImGui::SetDragDropPayload(kScenePayload, &index, sizeof(index));
      ImGui::TextUnformatted(names[index].c_str());
      ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
      if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kScenePayload)) {
        uint64_t from = 0;
        // The payload is raw bytes, so it is copied out instead of being read through a cast
        // pointer. Its type must match the one stored by the drag source.
        std::memcpy(&from, payload->Data, sizeof(from));
        // Dropping row 0 on row 2 asks to move scene 0 to 2. A drop on its own row does nothing.
        if (from != index) actions.emplace_back(application::MoveSceneAction{.scene = from, .to = index});
      }
      ImGui::EndDragDropTarget();
    }
    const bool current = presentation.current_scene == index;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    if (current) {
      draw.AddRectFilled(top_left, {top_left.x + bar, ImGui::GetItemRectMax().y},
                         theme::GetColorU32(theme::Role::kTextStrong));
    }
    // The text is indented by the bar's width in every row, so names stay aligned whether or not
    // the bar is drawn.
    draw.AddText({top_left.x + bar + style.ItemInnerSpacing.x, top_left.y}, ImGui::GetColorU32(ImGuiCol_Text),
                 names[index].c_str());
    SetItemTooltip(current ? "The camera shows this scene. Drag to reorder." : "Show this scene. Drag to reorder.");
    ImGui::PopID();
  }
  EndDisabledIf();
  ImGui::EndChild();

  // The index is checked against the names again before it is used to read one.
  if (!selected || *selected >= names.size()) return;
  ImGui::PushID(static_cast<int>(*selected));
  // Together with the scene's index this ties a half-typed name to one scene of one model.
  ImGui::PushID(fmt::format("{}", presentation.model_serial).c_str());
  BeginDisabledIf(locked);
  if (BeginPropertyTable("Scene name", kPropertyLabelWidth)) {
    std::string name = names[*selected];
    // An empty name is ignored and the scene keeps the one it has.
    if (TextField("Name", name, {.hint = "", .enterOnly = true}) && !name.empty()) {
      // The selection takes the new name at once. Otherwise Follow would look for the old name
      // after the rename and lose the scene.
      selection_.Rename(name);
      actions.emplace_back(application::RenameSceneAction{.scene = *selected, .name = std::move(name)});
    }
    SetItemTooltip("Press Enter to rename. Escape cancels.");
    // The flags are a separate list, so its length is checked on its own; without an entry the
    // checkbox is left out.
    if (*selected < presentation.scene_saves_layers.size()) {
      bool saves = presentation.scene_saves_layers[*selected];
      if (CheckboxField("Save layers", saves)) {
        actions.emplace_back(application::SetSceneSavesLayersAction{.scene = *selected, .saves_layers = saves});
      }
      SetItemTooltip(saves ? "Showing this scene shows and hides layers as Update last saved them."
                           : "Save which layers are visible now, and show them with this scene.");
    }
    EndPropertyTable();
  }
  EndDisabledIf();
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace gui::detail
