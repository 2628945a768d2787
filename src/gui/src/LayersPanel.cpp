// The Layers panel: the model's layers with eyes and swatches, added, deleted, renamed and recoloured here.
#include "detail/LayersPanel.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "gui/ChoiceControls.h"
#include "gui/FormLayout.h"
#include "gui/IconAtlas.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Elements on no layer show in this grey.
const ImVec4 kDefaultLayerGrey{0.55f, 0.55f, 0.55f, 1.0f};
// The accent bar at the left of the selected layer, in design pixels.
constexpr float kSelectedBarWidth = 2.0f;

// Takes its layout space with an invisible button and paints the icon over it, so the row keeps
// its size whichever icon shows. The padding is added on both sides: with a 16 pixel font and 4
// pixels of padding the button is 24 wide and 16 high. A press counts only when enabled. The
// button's id is the same in each call, so callers push an id of their own first.
bool LayerEyeButton(bool visible, bool enabled, const char* tooltip) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float font = ImGui::GetFontSize();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool pressed = ImGui::InvisibleButton("visibility", {2.0f * style.FramePadding.x + font, font});
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  DrawIcon(*ImGui::GetWindowDrawList(), visible ? "eye" : "eye-hidden", {at.x + style.FramePadding.x, at.y}, font,
           ImGui::GetColorU32(enabled && hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled));
  SetItemTooltip(tooltip);
  return pressed && enabled;
}

// Shows a colour without editing it: the click result is dropped, and alpha is forced to 1 so a
// translucent colour still reads as a solid square.
void Swatch(const ImVec4& color) {
  const float font = ImGui::GetFontSize();
  constexpr ImGuiColorEditFlags kFlags =
      ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop;
  ImGui::ColorButton("##color", {color.x, color.y, color.z, 1.0f}, kFlags, {font, font});
}

std::array<float, 4> Rgba(const model::Color& color) {
  return {color.red, color.green, color.blue, color.alpha};
}

}  // namespace

// A null list gives an empty span. Otherwise the span only views the vector, so the caller has to
// keep the shared pointer alive while using it.
std::span<const application::LayerPresentation> LayerRows(
    const std::shared_ptr<const std::vector<application::LayerPresentation>>& layers) {
  if (!layers) return {};
  return *layers;
}

// The entry's action holds a reference to open, so the flag must outlive the entry.
MenuEntry ImLayers::GetMenuEntry(bool& open) {
  return MakeCheckedMenuEntry(kLayersTitle, open, true, [&open] { open = !open; });
}

// Keeps the selection valid as the model changes. A new serial means another model: the old
// selection is dropped, and the panel opens if that model has layers, but is never closed for one
// without. With the same serial, the selection goes only when its layer is no longer among the
// rows, such as after a delete.
void ImLayers::Follow(uint64_t model_serial, std::span<const application::LayerPresentation> layers, bool& open) {
  if (model_serial != shown_model_serial_) {
    shown_model_serial_ = model_serial;
    selected_.reset();
    if (!layers.empty()) open = true;
  } else if (selected_ && std::ranges::none_of(layers, [this](const application::LayerPresentation& row) {
               return row.layer == *selected_;
             })) {
    selected_.reset();
  }
}

// Draws the buttons, the scrolling list and, below it, the fields of the selected layer. Edits are
// appended to the actions and the rows stay untouched, so a change shows once a later call passes
// new rows.
void ImLayers::DrawContent(std::span<const application::LayerPresentation> layers, const ShownModel& model,
                           std::vector<application::Action>& actions) {
  // Gates the edits only. Rows can still be selected while the model loads or is read-only.
  const bool active = model.editable && !model.loading;
  BeginDisabledIf(!active);
  if (StyledButton("Add Layer", ButtonStyle::kPrimary)) actions.emplace_back(application::AddLayerAction{});
  SetItemTooltip("Add a visible layer.");
  ImGui::SameLine();
  // Nested in the outer block, so Delete needs both an active model and a selection. The two ends
  // below close in reverse order.
  BeginDisabledIf(!selected_);
  if (StyledButton("Delete", ButtonStyle::kNormal) && selected_) {
    // The selection stays set here; Follow clears it once the layer has left the rows.
    actions.emplace_back(application::DeleteLayerAction{.layer = *selected_});
  }
  SetItemTooltip("Remove the selected layer. Everything on it moves to the default layer.");
  EndDisabledIf();
  EndDisabledIf();
  ImGui::Spacing();
  ImGui::Separator();

  const ImGuiStyle& style = ImGui::GetStyle();
  // Room kept under the list for the two property rows. With a frame height of 24 including
  // spacing and an item spacing of 4, that is 2 * 24 + 2 * 4 = 56. A negative child height leaves
  // that much free at the bottom, and zero takes all that remains.
  const float detail_height = selected_ ? 2.0f * ImGui::GetFrameHeightWithSpacing() + 2.0f * style.ItemSpacing.y : 0.0f;
  ImGui::BeginChild("Layer list", {0.0f, -detail_height}, false);
  ImGui::PushID("default");
  LayerEyeButton(true, false, "The default layer is always shown.");
  ImGui::SameLine();
  Swatch(kDefaultLayerGrey);
  ImGui::SameLine();
  ImGui::TextDisabled("Default");
  SetItemTooltip("Elements on no other layer. New geometry goes here.");
  ImGui::PopID();

  const float font = ImGui::GetFontSize();
  // Points into the caller's rows, so it is good for this call only. It stays null when no row
  // matches the selection.
  const application::LayerPresentation* selected_row = nullptr;
  for (const application::LayerPresentation& row : layers) {
    // The eye, swatch and selectable use the same ids in each row; the layer's id tells them
    // apart.
    ImGui::PushID(static_cast<int>(row.layer.GetId().GetValue()));
    BeginDisabledIf(!active);
    if (LayerEyeButton(row.visible, active, row.visible ? "Hide this layer" : "Show this layer")) {
      actions.emplace_back(application::SetLayerVisibleAction{.layer = row.layer, .visible = !row.visible});
    }
    EndDisabledIf();
    ImGui::SameLine();
    Swatch({row.color.red, row.color.green, row.color.blue, 1.0f});
    ImGui::SameLine();
    // Taken before the selectable moves the cursor, since the accent bar and the name are both
    // drawn over it from this point.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool selected = selected_ && *selected_ == row.layer;
    if (selected) selected_row = &row;
    // The selected flag was read before this click, so the bar and the details below follow the
    // new choice from the next frame.
    if (ImGui::Selectable("##layer", selected, ImGuiSelectableFlags_None, {0.0f, font})) Select(row.layer);
    if (selected) {
      ImGui::GetWindowDrawList()->AddRectFilled(at,
                                                {at.x + theme::Scaled(kSelectedBarWidth), ImGui::GetItemRectMax().y},
                                                theme::GetColorU32(theme::Role::kTextStrong));
    }
    // Drawn as plain text instead of as the selectable's label, so a "##" in a layer name is shown
    // and not taken for an id.
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(row.visible ? ImGuiCol_Text : ImGuiCol_TextDisabled),
                                        row.name.c_str());
    ImGui::PopID();
  }
  if (layers.empty()) {
    SectionSpacing();
    ToneText("Add layers to show and hide parts of the model together. Choose an element's layer in Properties.",
             Tone::kMuted);
  }
  ImGui::EndChild();
  if (selected_row != nullptr) {
    DrawDetails(*selected_row, active, model.serial, actions);
  } else {
    pending_color_.Check(false, ImGui::GetFrameCount());
  }
}

void ImLayers::DrawDetails(const application::LayerPresentation& row, bool active, uint64_t model_serial,
                           std::vector<application::Action>& actions) {
  const int32_t frame = ImGui::GetFrameCount();
  // A pending colour belongs to the layer it was picked for. Checking this before the colour is
  // shown below tells pending_color_ when another layer is selected or editing is off.
  pending_color_.Check(active && pending_layer_ == row.layer, frame);
  ImGui::PushID(static_cast<int>(row.layer.GetId().GetValue()));
  // With the layer id alone, a layer of another model with the same number would inherit the text
  // field's and picker's ImGui state.
  ImGui::PushID(fmt::format("{}", model_serial).c_str());
  BeginDisabledIf(!active);
  bool drawn = false;
  if (BeginPropertyTable("Layer", kPropertyLabelWidth)) {
    drawn = true;
    std::string name = row.name;
    // The name is copied from the row each frame, so an empty entry sends nothing and the old name
    // comes back.
    if (TextField("Name", name, {.hint = "", .enterOnly = true}) && !name.empty()) {
      actions.emplace_back(application::RenameLayerAction{.layer = row.layer, .name = std::move(name)});
    }
    SetItemTooltip("Press Enter to rename. Escape cancels.");
    std::array<float, 4> color = pending_color_.Shown(Rgba(row.color));
    const bool changed = ColorField("Color", color, false);
    // Remembered before Note, so the check at the top of the next frame still matches this layer
    // during a drag.
    if (changed) pending_layer_ = row.layer;
    // The picker's drag sends one colour when the button is let go; the layer's alpha stays as it was.
    if (const auto chosen = pending_color_.Note(changed, color, frame, ImGui::IsMouseDown(ImGuiMouseButton_Left))) {
      actions.emplace_back(application::SetLayerColorAction{
          .layer = row.layer,
          .color = {.red = (*chosen)[0], .green = (*chosen)[1], .blue = (*chosen)[2], .alpha = row.color.alpha}});
    }
    EndPropertyTable();
  }
  // Without the table, Note is not reached this frame, so the pending colour is told that its
  // field is gone.
  if (!drawn) pending_color_.Check(false, frame);
  EndDisabledIf();
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace gui::detail
