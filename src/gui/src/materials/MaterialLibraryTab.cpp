// The Materials window's Library tab: thumbnails by category, downloading and using a material.
#include "materials/MaterialLibraryTab.h"

#include <imgui.h>

#include "application/MaterialFileAction.h"
#include "application/MaterialLibraryOrder.h"
#include "application/ModelLists.h"
#include "application/PresentationState.h"
#include "gui/Theme.h"
#include "gui/Widgets.h"
#include "interchange/MaterialTransfer.h"

namespace gui {
namespace {

constexpr float kTileSide = 56.0f;

std::string ThumbnailKey(const materiallibrary::LibraryEntry& entry) {
  return entry.id + "/" + entry.sha256;
}

}  // namespace

void UseLibraryMaterial(const application::PresentationState& presentation, const materialfile::MaterialFile& file,
                        std::vector<application::Action>& actions) {
  if (presentation.materials != nullptr) {
    for (const application::MaterialPresentation& row : *presentation.materials) {
      if (row.material.IsValid() && materialfile::MaterialMatchesFile(row.material, file)) {
        actions.emplace_back(application::SelectPaintMaterialAction{.material = row.material});
        return;
      }
    }
  }
  actions.emplace_back(application::MakeCreateMaterialAction(file));
}

ImMaterialLibrary::ImMaterialLibrary(ImagePreviews& previews) : previews_(&previews) {}

ImMaterialLibrary::~ImMaterialLibrary() {
  for (auto& [key, thumbnail] : thumbnails_) {
    if (thumbnail.preview) previews_->Release(*thumbnail.preview);
  }
}

void ImMaterialLibrary::SetLibrary(std::unique_ptr<materiallibrary::Library> library) {
  library_ = std::move(library);
}

void ImMaterialLibrary::FollowPendingDownload(const application::PresentationState& presentation,
                                              std::vector<application::Action>& actions) {
  if (pending_download_ && presentation.model_serial != pending_model_serial_) pending_download_.reset();
  for (const materiallibrary::LibraryError& failure : library_->TakeErrors()) {
    if (pending_download_ && failure.id == *pending_download_) {
      pending_download_.reset();
      error_ = "Couldn't download the material: " + failure.message;
    }
  }
  if (!pending_download_) return;
  const std::span<const materiallibrary::LibraryEntry> entries = library_->GetEntries();
  const auto found = std::ranges::find(entries, *pending_download_, &materiallibrary::LibraryEntry::id);
  if (found == entries.end()) {
    pending_download_.reset();
    return;
  }
  if (const materialfile::MaterialFile* file = library_->GetMaterial(static_cast<size_t>(found - entries.begin()))) {
    pending_download_.reset();
    UseLibraryMaterial(presentation, *file, actions);
  }
}

void ImMaterialLibrary::Draw(const application::PresentationState& presentation,
                             std::vector<application::Action>& actions) {
  if (library_ == nullptr) {
    ToneText("No material library is set up.", Tone::kMuted);
    return;
  }
  library_->Update();
  FollowPendingDownload(presentation, actions);
  const std::span<const materiallibrary::LibraryEntry> entries = library_->GetEntries();
  const float tile = theme::Scaled(kTileSide);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float row_right = 0.0f;
  const std::string* previous_category = nullptr;
  for (const size_t position : application::LibraryDisplayOrder(entries)) {
    const materiallibrary::LibraryEntry& entry = entries[position];
    if (previous_category == nullptr || *previous_category != entry.category) {
      SectionSeparator(application::CategoryTitle(entry.category));
      row_right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    } else if (ImGui::GetItemRectMax().x + spacing + tile <= row_right) {
      ImGui::SameLine();
    }
    previous_category = &entry.category;
    DrawTile(presentation, position, actions);
  }
  if (!error_.empty()) ToneText(error_, Tone::kError);
  switch (library_->GetState()) {
    case materiallibrary::LibraryState::kLoading:
      ToneText("Loading materials...", Tone::kMuted);
      break;
    case materiallibrary::LibraryState::kFailed:
      ToneText(entries.empty() ? "Materials appear when Quarvel can reach its library."
                               : "Offline: showing the materials saved on this computer.",
               Tone::kMuted);
      break;
    case materiallibrary::LibraryState::kReady:
      break;
  }
}

void ImMaterialLibrary::DrawTile(const application::PresentationState& presentation, size_t position,
                                 std::vector<application::Action>& actions) {
  const materiallibrary::LibraryEntry& entry = library_->GetEntries()[position];
  const float side = theme::Scaled(kTileSide);
  ImGui::PushID(entry.id.c_str());
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const ImVec2 far_corner{corner.x + side, corner.y + side};
  const bool clicked = ImGui::InvisibleButton(entry.name.c_str(), {side, side});
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const materialfile::MaterialFile* file = library_->GetMaterial(position);
  if (file == nullptr || file->image) {
    DrawImagePreview(draw_list, GetPreview(position), corner, side, IM_COL32_WHITE);
  } else {
    draw_list.AddRectFilled(corner, far_corner,
                            ImGui::ColorConvertFloat4ToU32({file->color[0], file->color[1], file->color[2], 1.0f}));
  }
  const bool downloading = library_->IsDownloading(position);
  if (downloading) {
    draw_list.AddRectFilled(corner, far_corner, ImGui::GetColorU32(ImGuiCol_ModalWindowDimBg));
    const ImVec2 dots = ImGui::CalcTextSize("...");
    draw_list.AddText({corner.x + 0.5f * (side - dots.x), corner.y + 0.5f * (side - dots.y)},
                      ImGui::GetColorU32(ImGuiCol_Text), "...");
  }
  if (file != nullptr && presentation.paint_material && presentation.paint_material->IsValid() &&
      materialfile::MaterialMatchesFile(*presentation.paint_material, *file)) {
    draw_list.AddRect(corner, far_corner, theme::GetColorU32(theme::Role::kAccent), 0.0f, 0, 2.0f);
  } else if (hovered) {
    draw_list.AddRect(corner, far_corner, theme::GetColorU32(theme::Role::kTextStrong));
  }
  if (hovered) {
    ImGui::BeginTooltip();
    BoldText(entry.name);
    const std::string credit = materialfile::FormatCredit(entry.credit);
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
    if (!credit.empty()) ImGui::TextUnformatted(credit.c_str());
    if (downloading) ImGui::TextUnformatted("Downloading...");
    ImGui::PopStyleColor();
    ImGui::EndTooltip();
  }
  if (clicked) {
    error_.clear();
    if (file != nullptr) {
      pending_download_.reset();
      UseLibraryMaterial(presentation, *file, actions);
    } else {
      pending_download_ = entry.id;
      pending_model_serial_ = presentation.model_serial;
      library_->RequestDownload(position);
    }
  }
  ImGui::PopID();
}

const ImagePreview* ImMaterialLibrary::GetPreview(size_t position) {
  if (library_ == nullptr || position >= library_->GetEntries().size()) return nullptr;
  Thumbnail& thumbnail = thumbnails_[ThumbnailKey(library_->GetEntries()[position])];
  if (thumbnail.task) {
    if (auto result = thumbnail.task->TakeResult()) {
      thumbnail.task.reset();
      --decodes_in_flight_;
      if (result->has_value()) {
        thumbnail.preview = previews_->Upload(**result);
      } else {
        thumbnail.failed = true;
      }
    }
  } else if (!thumbnail.preview && !thumbnail.failed && decodes_in_flight_ < kMaxDecodes) {
    const std::span<const uint8_t> bytes = library_->GetThumbnail(position);
    if (!bytes.empty()) {
      thumbnail.task = BackgroundTask<std::expected<DecodedPreview, image::DecodeError>>::Start(
          [copy = std::vector<uint8_t>(bytes.begin(), bytes.end())] { return DecodePreview(copy); });
      if (thumbnail.task) {
        ++decodes_in_flight_;
      } else {
        thumbnail.failed = true;
      }
    }
  }
  return thumbnail.preview ? &*thumbnail.preview : nullptr;
}

}  // namespace gui
