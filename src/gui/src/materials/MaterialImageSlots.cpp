// The editor's five image slots (the texture and four maps): the preview square with its menu and remove button,
// choosing a file, the background load and its outcome, and the previews of the map images.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "detail/FileNameText.h"
#include "gui/FileDialogs.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"
#include "materials/MaterialEditor.h"

namespace gui {
namespace {

// Draws the image slots and turns clicks on them into queued actions. An empty slot value stands
// for the texture, a filled one for the index of a map kind. Choosing an image runs in stages:
// ChooseImage opens the dialog and records pending_load_, HandleFileDialogResult starts the
// background task, and FinishLoad turns its result into an action or an error status. The slots
// share that one pending load, so a second choice has to wait for the first. Map previews are
// decoded in the background and cached by image address.
bool HasImage(const application::MaterialValues& material, detail::ImageSlot slot) {
  return slot ? material.HasMap(static_cast<model::MaterialMapKind>(*slot)) : material.texture != nullptr;
}

// The row of the material in the open model's list; none once it is gone.
const application::MaterialPresentation* RowOf(const application::PresentationState& presentation,
                                               const application::MaterialId& material) {
  if (presentation.materials == nullptr) return nullptr;
  const auto found = std::ranges::find(*presentation.materials, material, &application::MaterialPresentation::id);
  // The pointer refers into the presentation's own list, so it must not be kept longer than that
  // list.
  return found == presentation.materials->end() ? nullptr : &*found;
}

// Alpha is forced to 1 so that a nearly transparent material, say alpha 0.1, still shows its
// texture clearly.
uint32_t OpaqueTint(const model::Color& color) {
  return ImGui::ColorConvertFloat4ToU32({color.red, color.green, color.blue, 1.0f});
}

}  // namespace

void ImMaterialEditor::DrawSlot(const application::PresentationState& presentation,
                                const application::MaterialValues& material, detail::ImageSlot slot,
                                FileDialogs& dialogs, std::vector<application::Action>& actions) {
  // The slots reuse the labels "Image" and "Image actions"; the slot name on the ID stack keeps
  // them apart.
  ImGui::PushID(std::string(detail::SlotName(slot)).c_str());
  const bool has_image = HasImage(material, slot);
  const float side = ImGui::GetFrameHeight();
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  // The button only reserves the square and takes the click. The picture goes through the draw
  // list, which adds no item, so the hover test further down still refers to this button.
  const bool clicked = ImGui::InvisibleButton("Image", {side, side});
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const ImVec2 far_corner{corner.x + side, corner.y + side};
  if (has_image) {
    if (slot) {
      DrawImagePreview(draw_list, GetMapPreview(material.maps[*slot]), corner, side, IM_COL32_WHITE);
    } else {
      DrawImagePreview(draw_list,
                       previews_->GetPreview(material.id.entity.GetValue(), application::ImageOf(material.texture)),
                       corner, side, OpaqueTint(material.color));
    }
  } else {
    draw_list.AddRect(corner, far_corner, theme::GetColorU32(theme::Role::kBorderQuiet), 3.0f);
    const ImVec2 plus = ImGui::CalcTextSize("+");
    draw_list.AddText({corner.x + 0.5f * (side - plus.x), corner.y + 0.5f * (side - plus.y)},
                      theme::GetColorU32(theme::Role::kTextMuted), "+");
  }
  if (ImGui::IsItemHovered()) draw_list.AddRect(corner, far_corner, theme::GetColorU32(theme::Role::kTextStrong), 3.0f);
  SetItemTooltip(detail::SlotTooltip(slot, has_image));
  // The load counts as pending from the moment the dialog opens, so removal is blocked during the
  // choice as well as during the decode. Otherwise the finished load would put an image back after
  // the user removed one.
  const bool loading_here = pending_load_ && pending_load_->slot == slot && pending_load_->material == material.id;
  if (clicked) ChooseImage(presentation, material, slot, dialogs);
  if (has_image) {
    bool remove = false;
    // The context menu belongs to the last item, so it has to come before the remove button is
    // submitted.
    if (ImGui::BeginPopupContextItem("Image actions")) {
      if (ImGui::MenuItem("Replace...")) ChooseImage(presentation, material, slot, dialogs);
      if (ImGui::MenuItem("Remove", nullptr, false, !loading_here)) remove = true;
      ImGui::EndPopup();
    }
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::BeginDisabled(loading_here);
    if (ImGui::SmallButton("\xC3\x97")) remove = true;
    ImGui::EndDisabled();
    SetItemTooltip("Remove the " + std::string(detail::SlotName(slot)) + " image");
    // The menu entry and the small button share one flag, so both lead to the same edit. A texture
    // edit also takes a color, and is handed the current one.
    if (remove && slot) {
      actions.emplace_back(
          application::EditMaterialMapAction{.material = material.id, .kind = *slot, .image = std::nullopt});
    } else if (remove) {
      actions.emplace_back(application::EditMaterialTextureAction{
          .material = material.id, .texture = std::nullopt, .color = material.color, .maps = {}});
    }
  }
  ImGui::PopID();
}

void ImMaterialEditor::ChooseImage(const application::PresentationState& presentation,
                                   const application::MaterialValues& material, detail::ImageSlot slot,
                                   FileDialogs& dialogs) {
  // While a load is pending for one slot, clicks on the others do nothing either.
  if (pending_load_) return;
  if (!dialogs.Open({.kind = FileDialogKind::kChooseTexture})) return;
  awaiting_dialog_ = true;
  // Recorded only once the dialog has opened. The serial lets FinishLoad notice that another model
  // was opened meanwhile; the file name and task follow when a path arrives.
  pending_load_ = PendingLoad{
      .material = material.id, .slot = slot, .model_serial = presentation.model_serial, .file_name = {}, .task = {}};
}

void ImMaterialEditor::HandleFileDialogResult(const FileDialogResult& result) {
  if (result.kind != FileDialogKind::kChooseTexture) return;
  // The flag is cleared as it is read, so a repeated result cannot restart a load that is already
  // running.
  const bool awaiting = std::exchange(awaiting_dialog_, false);
  if (!awaiting || !pending_load_) return;
  // No path means no file was chosen; dropping the pending load lets the slots accept clicks
  // again.
  if (!result.path) {
    pending_load_.reset();
    return;
  }
  pending_load_->file_name = detail::FileNameText(*result.path);
  pending_load_->task.reset();
  // The path is copied into the task, which can outlast the dialog result. Only the texture slot
  // asks for the accompanying set of maps.
  pending_load_->task = LoadTask::Start([path = *result.path, with_set = !pending_load_->slot.has_value()] {
    return detail::LoadMaterialImage(path, with_set);
  });
  if (!pending_load_->task) {
    pending_load_.reset();
    status_ = parallel::kBackgroundTaskFailed;
    status_is_error_ = true;
  }
}

void ImMaterialEditor::FinishLoad(const application::PresentationState& presentation, PendingLoad load,
                                  std::expected<LoadedImage, std::string> result,
                                  std::vector<application::Action>& actions) {
  status_is_error_ = !result.has_value();
  if (!result) {
    status_ = std::move(result.error());
    return;
  }
  const application::MaterialPresentation* material = RowOf(presentation, load.material);
  // A matching id alone is not enough: the model must also be the one in which the choice was
  // made.
  if (load.model_serial != presentation.model_serial || material == nullptr) {
    status_ = "The material changed before " + load.file_name + " was loaded.";
    status_is_error_ = true;
    return;
  }
  status_.clear();
  if (load.slot) {
    actions.emplace_back(application::EditMaterialMapAction{
        .material = load.material, .kind = *load.slot, .image = std::move(result->bytes)});
    if (!pbr_shading_) {
      status_ = "Added the " + std::string(detail::SlotName(load.slot)) + " image. Switch to PBR shading to see it.";
    }
    return;
  }
  const std::shared_ptr<const model::ImageTexture>& current = material->texture;
  // An existing texture keeps its width and a first one starts at 1. The height follows the
  // pixels: width 2 with an image of 1024 by 512 gives height 1.
  const double width = current != nullptr ? current->width : 1.0;
  const double height = width * static_cast<double>(result->pixel_height) / static_cast<double>(result->pixel_width);
  model::Color color = material->color;
  // A first texture resets the color to white, so the old color doesn't tint the image, but the
  // opacity stays.
  if (current == nullptr) color = {1.0f, 1.0f, 1.0f, color.alpha};
  application::MaterialMapImages maps;
  std::vector<std::string_view> added;
  for (uint32_t kind = 0; kind < maps.size(); ++kind) {
    // Maps the material already has win over those found with the file. With a roughness map
    // present and a set of roughness and normal, only normal is added and named in the status.
    if (!result->maps[kind] || material->maps[kind] != nullptr) continue;
    maps[kind] = std::move(result->maps[kind]);
    added.push_back(detail::SlotName(kind));
  }
  actions.emplace_back(application::EditMaterialTextureAction{
      .material = load.material,
      .texture = application::MaterialTexture{.image = std::move(result->bytes), .width = width, .height = height},
      .color = color,
      .maps = std::move(maps)});
  status_ = detail::TextureSetMessage(added);
}

// Returns null until the preview is ready, so callers ask again on later frames. Asking also marks
// the entry as used, which protects it from DropUnusedMapPreviews.
const ImagePreview* ImMaterialEditor::GetMapPreview(const application::MaterialImage& map) {
  if (map == nullptr) return nullptr;
  MapPreview& entry = map_previews_[map.get()];
  entry.used = true;
  // An entry without a map is new, so decoding starts once per entry. If the start or the decode
  // fails, the preview stays empty and is not retried while the entry lives.
  if (entry.map == nullptr) {
    entry.map = map;
    entry.task = parallel::BackgroundTask<std::expected<DecodedPreview, image::DecodeError>>::Start(
        [map] { return DecodePreview(*map); });
  }
  if (entry.task) {
    if (auto result = entry.task->TakeResult()) {
      entry.task.reset();
      if (result->has_value()) entry.preview = previews_->Upload(**result);
    }
  }
  return entry.preview ? &*entry.preview : nullptr;
}

void ImMaterialEditor::DropUnusedMapPreviews() {
  for (auto entry = map_previews_.begin(); entry != map_previews_.end();) {
    if (entry->second.used) {
      ++entry;
      continue;
    }
    // The entry holds the handle of the uploaded preview, so it is released before the entry is
    // erased.
    if (entry->second.preview) previews_->Release(*entry->second.preview);
    entry = map_previews_.erase(entry);
  }
}

}  // namespace gui
