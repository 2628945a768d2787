// The editor's "Properties" section: the size of one repeat, opacity, roughness, metallic and normal with the slot
// of each map, the finish presets and the hint to switch to PBR shading.
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "application/presentation/PresentationState.h"
#include "foundation/image/ImageDecode.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"
#include "materials/MaterialEditor.h"

namespace gui {
namespace {

// Draws the property rows and finish presets, and queues edits built from the material's current
// values instead of changing the material. DrawProperties lays out the table and leaves the repeat
// size to DrawRepeatSize, roughness and metallic to DrawFinishValue, and the map images to
// DrawSlot. The measured pixel size and the proportions choice persist between frames and are
// renewed when the texture object changes. Size edits go through RepeatEdit, which carries the
// image and color along and needs a material that has a texture.
application::Action RepeatEdit(const application::MaterialValues& material, double width, double height) {
  return application::EditMaterialTextureAction{
      .material = material.id,
      .texture = application::MaterialTexture{.image = material.texture->image, .width = width, .height = height},
      .color = material.color,
      .maps = {}};
}

// A lower limit above zero keeps an entered size from becoming zero or negative.
constexpr double kSmallestRepeat = 0.0001;

}  // namespace

void ImMaterialEditor::DrawProperties(const application::PresentationState& presentation,
                                      const application::MaterialValues& material, const Columns& columns,
                                      FileDialogs& dialogs, std::vector<application::Action>& actions) {
  if (ImGui::BeginTable("Properties", 3, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("Label", ImGuiTableColumnFlags_WidthFixed, columns.label);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Image", ImGuiTableColumnFlags_WidthFixed, columns.image);
    // DrawRepeatSize dereferences the texture, so this check is its precondition.
    if (material.texture != nullptr) DrawRepeatSize(presentation, material, actions);

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    detail::LabelCell("Opacity");
    ImGui::TableNextColumn();
    const model::Color color = material.color;
    double opacity = detail::OpacityPercent(color.alpha);
    const bool changed = SliderField("##Opacity", opacity, 0.0, 100.0, {.decimals = 0, .suffix = "%"});
    // Reads the slider as ImGui's last item, so it must follow the slider directly, before the
    // tooltip or any other widget. It runs on frames without a change too.
    const bool continues = NoteContinuous(changed, ImGui::GetItemID(), ImGui::IsItemActive());
    if (changed) {
      // The slider works in percent and the color in fractions, so 35 becomes 0.35. The clamp
      // covers typed values outside the range. Red, green and blue are passed on unchanged.
      const auto alpha = static_cast<float>(std::clamp(opacity, 0.0, 100.0) / 100.0);
      actions.emplace_back(application::EditMaterialColorAction{
          .material = material.id, .color = {color.red, color.green, color.blue, alpha}, .continuous = continues});
    }
    SetItemTooltip("100% is solid; lower lets light through, as for glass and water. Ctrl+click to type a value.");
    ImGui::TableNextColumn();
    DrawSlot(presentation, material, static_cast<uint32_t>(model::MaterialMapKind::kOpacity), dialogs, actions);

    for (const auto kind : {model::MaterialMapKind::kRoughness, model::MaterialMapKind::kMetallic}) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      detail::LabelCell(kind == model::MaterialMapKind::kRoughness ? "Roughness" : "Metallic");
      ImGui::TableNextColumn();
      DrawFinishValue(material, kind, actions);
      ImGui::TableNextColumn();
      DrawSlot(presentation, material, static_cast<uint32_t>(kind), dialogs, actions);
    }

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    detail::LabelCell("Normal");
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    // Normal has no single value to edit, so the cell only tells whether an image supplies it.
    ToneText(material.HasMap(model::MaterialMapKind::kNormal) ? "From image" : "Flat", Tone::kMuted);
    ImGui::TableNextColumn();
    DrawSlot(presentation, material, static_cast<uint32_t>(model::MaterialMapKind::kNormal), dialogs, actions);
    ImGui::EndTable();
  }
  DrawFinishPresets(material, actions);
  if (!pbr_shading_) {
    ToneText("Roughness, metallic and normal show in PBR shading.", Tone::kMuted);
    // Beside the hint where it fits, else under it: a narrow column must not push the button out of sight.
    const ImGuiStyle& style = ImGui::GetStyle();
    // A small button drops only the vertical frame padding, so its width is the text plus the
    // horizontal padding on both sides.
    const float button_width = ImGui::CalcTextSize("Show PBR").x + 2 * style.FramePadding.x;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    // With the hint ending at 180, spacing 8 and a button of 70, the content must reach at least
    // 258 for both to share the line.
    if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + button_width <= right) ImGui::SameLine();
    // Only raises a request; pbr_shading_ is not changed here, so the hint stays until that flag
    // does.
    if (ImGui::SmallButton("Show PBR")) show_pbr_request_ = true;
    SetItemTooltip("Switch the view to physically based shading (View > Shading > PBR).");
  }
}

void ImMaterialEditor::DrawRepeatSize(const application::PresentationState& presentation,
                                      const application::MaterialValues& material,
                                      std::vector<application::Action>& actions) {
  const std::shared_ptr<const model::ImageTexture>& texture = material.texture;
  // The comparison is by object, so the image header is read once per texture and not on every
  // frame. A new texture object also has its proportions choice decided afresh.
  if (texture != measured_texture_) {
    measured_texture_ = texture;
    measured_pixels_.reset();
    keep_proportions_decided_ = false;
    // An unreadable image or a zero side leaves the measurement empty, which keeps the divisions
    // by width and by aspect below from dividing by zero.
    if (const std::optional<image::ImageSize> size = image::ReadImageSize(texture->image);
        size && size->width > 0 && size->height > 0) {
      measured_pixels_ = std::array<int32_t, 2>{size->width, size->height};
    }
  }
  double width = texture->width;
  double height = texture->height;
  // Height over width: 1024 by 512 pixels gives 0.5. The fallback of 1 never reaches an edit,
  // because linked sizes and the checkbox both need a measurement.
  const double aspect = measured_pixels_
                            ? static_cast<double>((*measured_pixels_)[1]) / static_cast<double>((*measured_pixels_)[0])
                            : 1.0;
  // Decided once per texture; deciding on every frame would override what the user sets with the
  // checkbox.
  if (!keep_proportions_decided_) {
    keep_proportions_ = detail::RepeatKeepsProportions(width, height, measured_pixels_);
    keep_proportions_decided_ = true;
  }
  const bool linked = keep_proportions_ && measured_pixels_.has_value();
  const LengthFieldOptions limits{.minimum = kSmallestRepeat, .maximum = std::nullopt, .live = false};

  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  detail::LabelCell("Width");
  ImGui::TableNextColumn();
  if (LengthField("##Width", width, presentation.units, limits)) {
    // Linked with aspect 0.5, a width of 2 sets the height to 1. Unlinked, the height stays as it
    // is.
    actions.push_back(RepeatEdit(material, width, linked ? aspect * width : texture->height));
  }
  SetItemTooltip("How wide one repeat of the image is on the surface.");
  ImGui::TableNextColumn();

  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  detail::LabelCell("Height");
  ImGui::TableNextColumn();
  if (LengthField("##Height", height, presentation.units, limits)) {
    // The inverse of the width edit: with aspect 0.5, a height of 3 sets the width to 6.
    actions.push_back(RepeatEdit(material, linked ? height / aspect : texture->width, height));
  }
  SetItemTooltip("How tall one repeat of the image is on the surface.");
  ImGui::TableNextColumn();

  // Without a pixel size there are no proportions to keep, so the checkbox row is left out.
  if (!measured_pixels_) return;
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TableNextColumn();
  // Only ticking the box queues an edit. It keeps the width and corrects the height: 2 by 3 with
  // aspect 0.5 becomes 2 by 1. Clearing the box leaves the size alone.
  if (ImGui::Checkbox("Keep proportions", &keep_proportions_) && keep_proportions_) {
    actions.push_back(RepeatEdit(material, texture->width, aspect * texture->width));
  }
  SetItemTooltip("Change width and height together, so the image isn't stretched.");
  ImGui::TableNextColumn();
}

// Handles roughness, and treats every other kind as metallic. A map takes the place of the slider,
// since the image then supplies the value.
void ImMaterialEditor::DrawFinishValue(const application::MaterialValues& material, model::MaterialMapKind kind,
                                       std::vector<application::Action>& actions) {
  const bool roughness = kind == model::MaterialMapKind::kRoughness;
  if (material.HasMap(kind)) {
    ImGui::AlignTextToFramePadding();
    ToneText("From image", Tone::kMuted);
    SetItemTooltip(fmt::format("The {} image sets this. Remove the image to use one value.",
                               detail::SlotName(static_cast<uint32_t>(kind))));
    return;
  }
  const model::MaterialFinish finish = material.finish;
  double value = roughness ? finish.roughness : finish.metallic;
  const bool changed = SliderField(roughness ? "##Roughness" : "##Metallic", value, 0.0, 1.0, {.decimals = 2});
  const bool continues = NoteContinuous(changed, ImGui::GetItemID(), ImGui::IsItemActive());
  if (changed) {
    value = std::clamp(value, 0.0, 1.0);
    // The action carries both finish values, so the one that wasn't dragged is filled in from the
    // current finish.
    actions.emplace_back(application::EditMaterialFinishAction{.material = material.id,
                                                               .metallic = roughness ? finish.metallic : value,
                                                               .roughness = roughness ? value : finish.roughness,
                                                               .continuous = continues});
  }
  SetItemTooltip(roughness ? "0 is a mirror polish; 1 is fully matte. Ctrl+click to type a value."
                           : "0 for paint, wood, stone and plastic; 1 for bare metal. Ctrl+click to type a value.");
}

void ImMaterialEditor::DrawFinishPresets(const application::MaterialValues& material,
                                         std::vector<application::Action>& actions) {
  // Presets set both values at once, so they are hidden as soon as an image supplies either of
  // them.
  if (material.HasMap(model::MaterialMapKind::kMetallic) || material.HasMap(model::MaterialMapKind::kRoughness)) return;
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
  ImGui::TextUnformatted("Finish");
  ImGui::PopStyleColor();
  const model::MaterialFinish finish = material.finish;
  const std::optional<size_t> current = detail::MatchingPreset(finish.metallic, finish.roughness);
  for (size_t index = 0; index < detail::kFinishPresets.size(); ++index) {
    const detail::FinishPreset& preset = detail::kFinishPresets[index];
    ImGui::SameLine(0.0f, 4.0f);
    // When no preset matches, current is empty and equals no index, so no button looks pressed.
    const bool pressed = current == index;
    if (pressed) {
      ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kSelected));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, theme::GetColorVec4(theme::Role::kSelectedActive));
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kControlPressed));
    }
    if (ImGui::SmallButton(preset.label)) {
      // A click is a complete edit in itself, unlike a slider drag, so it is never marked
      // continuous.
      actions.emplace_back(application::EditMaterialFinishAction{
          .material = material.id, .metallic = preset.metallic, .roughness = preset.roughness, .continuous = false});
    }
    // The state was read before the button, so these three pops match the three pushes even on the
    // frame of a click.
    if (pressed) ImGui::PopStyleColor(3);
    SetItemTooltip(fmt::format("Roughness {:.2f}, metallic {:.2f}", preset.roughness, preset.metallic));
  }
}

}  // namespace gui
