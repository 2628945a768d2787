// The material editor: name, colour, texture, size, opacity, finish and maps, each change an action.
#include "materials/MaterialEditor.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

#include "application/presentation/PresentationState.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// Draws the editor of the paint material and appends each change to the caller's list as an
// action; the material itself is only read. Update takes a finished image load and hands it to
// FinishLoad, while Draw lays out name and colour, the picker if open, the properties and the
// status. Value changes pass through NoteContinuous, which tells whether they belong to the drag
// already under way. Fields start each frame from the material given to Draw, so a change shows
// once the presentation carries it.
application::Action ColorEdit(const application::MaterialValues& material, float red, float green, float blue,
                              float alpha, bool continuous) {
  return application::EditMaterialColorAction{
      .material = material.id, .color = {red, green, blue, alpha}, .continuous = continuous};
}

}  // namespace

ImMaterialEditor::ImMaterialEditor(ImagePreviews& previews) : previews_(&previews) {}

// Map previews are given back through previews_, which must therefore outlive the editor.
ImMaterialEditor::~ImMaterialEditor() {
  for (auto& [key, entry] : map_previews_) {
    if (entry.preview) previews_->Release(*entry.preview);
  }
}

bool ImMaterialEditor::TakeShowPbrRequest() {
  // Reading clears the request, so one press is reported once.
  return std::exchange(show_pbr_request_, false);
}

void ImMaterialEditor::Update(const application::PresentationState& presentation,
                              std::vector<application::Action>& actions) {
  // The choice is forgotten on a switch, so returning to the first material does not reopen its
  // picker.
  if (picker_material_ && presentation.paint_material != picker_material_) {
    picker_material_.reset();
  }
  if (!pending_load_ || !pending_load_->task) return;
  std::optional<std::expected<LoadedImage, std::string>> result = pending_load_->task->TakeResult();
  if (!result) return;
  // Moved out and cleared before FinishLoad runs, so IsLoading() is already false there. The reset
  // is needed because a moved-from optional still holds a value.
  PendingLoad load = std::move(*pending_load_);
  pending_load_.reset();
  load.task.reset();
  FinishLoad(presentation, std::move(load), std::move(*result), actions);
}

// To be called each frame the control is drawn, changed or not. The unchanged call with the button
// up ends the drag; without it the next press on the same control could join the previous undo
// step.
bool ImMaterialEditor::NoteContinuous(bool changed, uint32_t control, bool held) {
  if (changed) return continuous_.Change(control, held);
  continuous_.NoChange(control, held);
  return false;
}

void ImMaterialEditor::Draw(const application::PresentationState& presentation,
                            const application::MaterialValues& material, bool pbr_shading, FileDialogs& dialogs,
                            std::vector<application::Action>& actions) {
  pbr_shading_ = pbr_shading;
  // Marks are cleared before any slot is drawn, and unused previews are dropped last, when this
  // draw's use is known.
  for (auto& [key, entry] : map_previews_) entry.used = false;
  // A text field can give up its activity on Escape before the picker test below. Counting
  // activity from the end of the last draw too keeps that press from also closing the picker.
  const bool was_active = active_at_last_end_ || ImGui::IsAnyItemActive();
  active_at_last_end_ = false;
  // Ids scoped by material and model keep an edit in progress from carrying over to the next
  // material, even when another model reuses the same id.
  ImGui::PushID(std::to_string(material.id.entity.GetValue()).c_str());
  ImGui::PushID(std::to_string(presentation.model_serial).c_str());
  const bool disabled = !presentation.editable;
  if (disabled) ImGui::BeginDisabled(true);

  const ImGuiStyle& style = ImGui::GetStyle();
  // Measured once and shared, so the columns of both tables line up at whatever font size is in
  // use.
  const Columns columns{.label = ImGui::CalcTextSize("Roughness").x + style.ItemSpacing.x,
                        .image = ImGui::GetFrameHeight() + style.ItemSpacing.x + ImGui::CalcTextSize("\xC3\x97").x +
                                 2 * style.FramePadding.x};
  DrawNameAndColor(material, columns, presentation, dialogs, actions);
  // Tested after the colour button was drawn, so a click on it shows or hides the picker in the
  // same frame.
  if (picker_material_ == material.id) {
    DrawColorPicker(material, actions);
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (!was_active && !ImGui::IsAnyItemActive() &&
        ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows | ImGuiFocusedFlags_RootWindow) && escape) {
      picker_material_.reset();
      // The view must not take the same press as a cancel of its tool.
      ImGui::CaptureKeyboardFromApp(true);
    }
  }
  DrawProperties(presentation, material, columns, dialogs, actions);
  DrawStatus();

  if (disabled) ImGui::EndDisabled();
  active_at_last_end_ = ImGui::IsAnyItemActive();
  ImGui::PopID();
  ImGui::PopID();
  DropUnusedMapPreviews();
}

void ImMaterialEditor::DrawNameAndColor(const application::MaterialValues& material, const Columns& columns,
                                        const application::PresentationState& presentation, FileDialogs& dialogs,
                                        std::vector<application::Action>& actions) {
  // ImGui allows EndTable only after a BeginTable that returned true.
  if (!ImGui::BeginTable("Name and color", 3, ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::TableSetupColumn("Label", ImGuiTableColumnFlags_WidthFixed, columns.label);
  ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("Image", ImGuiTableColumnFlags_WidthFixed, columns.image);

  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  detail::LabelCell("Name");
  ImGui::TableNextColumn();
  const std::string& current = material.name;
  std::string edited = current;
  ImGui::SetNextItemWidth(-FLT_MIN);
  // The size passed counts the terminating null, hence capacity plus one. When the text outgrows
  // it, the callback resizes the string and hands ImGui the buffer's new address, which the resize
  // may have moved.
  ImGui::InputTextWithHint(
      "##Name", "Unnamed material", edited.data(), edited.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
      [](ImGuiInputTextCallbackData* data) {
        if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
          auto* text = static_cast<std::string*>(data->UserData);
          text->resize(static_cast<size_t>(data->BufTextLen));
          data->Buf = text->data();
        }
        return 0;
      },
      &edited);
  // The field starts from the stored name each frame, so a click elsewhere ends the edit with the field showing the
  // old name: the draft keeps what was typed. Enter and Escape end it inside the call, with the text in the copy.
  if (ImGui::IsItemActive()) name_draft_ = edited;
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    // An item edited in this very call has written its text to the copy; otherwise the draft from
    // the last active frame holds it.
    const std::string& typed = ImGui::IsItemEdited() ? edited : name_draft_;
    // An emptied field or an unchanged name sends no action.
    if (!typed.empty() && typed != current) {
      actions.emplace_back(application::RenameMaterialAction{.material = material.id, .name = typed});
    }
  }
  SetItemTooltip("Type a new name. Escape keeps the old one.");
  ImGui::TableNextColumn();
  detail::LabelCell("Image");

  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  const bool textured = material.texture != nullptr;
  detail::LabelCell(textured ? "Tint" : "Color");
  ImGui::TableNextColumn();
  const model::Color color = material.color;
  // Taken before the click is handled, so this frame's outline and tooltip match the state the
  // user clicked on.
  const bool picker_open = picker_material_.has_value();
  if (ImGui::ColorButton("Color", {color.red, color.green, color.blue, 1.0f},
                         ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop,
                         {ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight()})) {
    if (picker_open) {
      picker_material_.reset();
    } else {
      picker_material_ = material.id;
    }
  }
  if (picker_open) {
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        theme::GetColorU32(theme::Role::kAccent), 3.0f, 0, 2.0f);
  }
  SetItemTooltip(std::string(textured ? "Tints the image; white shows it unchanged. " : "") +
                 (picker_open ? "Click to hide the color picker." : "Click to change it."));
  ImGui::TableNextColumn();
  DrawSlot(presentation, material, std::nullopt, dialogs, actions);
  ImGui::EndTable();
}

void ImMaterialEditor::DrawColorPicker(const application::MaterialValues& material,
                                       std::vector<application::Action>& actions) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // The label column's width plus its cell padding on both sides, which puts the picker under the
  // value column.
  const float indent = ImGui::CalcTextSize("Roughness").x + style.ItemSpacing.x + 2 * style.CellPadding.x;
  ImGui::Indent(indent);
  ImGui::PushID("Color picker");
  if (ImGui::SmallButton("Done")) picker_material_.reset();
  SetItemTooltip("Hide the color picker. Clicking the color or pressing Escape does the same.");
  const model::Color color = material.color;
  // Offered only while the tint differs from white. The reset passes the current alpha along, so
  // opacity stays, and is never marked as part of a drag.
  if (material.texture != nullptr && !(color.red == 1.0f && color.green == 1.0f && color.blue == 1.0f)) {
    ImGui::SameLine();
    if (ImGui::SmallButton("Reset tint")) actions.push_back(ColorEdit(material, 1, 1, 1, color.alpha, false));
    SetItemTooltip("Make the tint white, which shows the image unchanged.");
  }
  float rgb[3] = {color.red, color.green, color.blue};
  ImGui::SetNextItemWidth(std::min(11.0f * ImGui::GetFontSize(), ImGui::GetContentRegionAvail().x));
  const bool changed = ImGui::ColorPicker3(
      "##Picker", rgb,
      ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_DisplayHex);
  const uint32_t control = ImGui::GetID("Picker drag");
  // The picker combines several widgets, so the mouse button tells whether a drag goes on. A value
  // typed with the button up counts as an edit of its own.
  const bool continues = NoteContinuous(changed, control, ImGui::IsMouseDown(ImGuiMouseButton_Left));
  if (changed) actions.push_back(ColorEdit(material, rgb[0], rgb[1], rgb[2], color.alpha, continues));
  ImGui::PopID();
  ImGui::Unindent(indent);
}

void ImMaterialEditor::DrawStatus() {
  // A running load hides the last status, and IsLoading() being true also guarantees that
  // pending_load_ holds a value.
  if (IsLoading()) {
    ToneText("Reading " + pending_load_->file_name + "...", Tone::kMuted);
  } else if (!status_.empty()) {
    ToneText(status_, status_is_error_ ? Tone::kError : Tone::kMuted);
  }
}

namespace detail {

void LabelCell(const char* text) {
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
  // Takes the label literally, so a percent sign in it is not read as a format.
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

}  // namespace detail

}  // namespace gui
