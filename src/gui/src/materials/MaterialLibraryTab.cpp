// The Materials window's Library tab: thumbnails by category, downloading and using a material.
#include "materials/MaterialLibraryTab.h"

#include <imgui.h>

#include "application/materials/MaterialLibrary.h"
#include "application/materials/MaterialLibraryOrder.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// Shows the library as a wrapping grid of tiles and turns its updates and clicks into actions.
// Draw lets the library advance first, then walks the display order and hands each position to
// DrawTile. A tile is a flat color or a thumbnail, which GetPreview decodes in the background over
// several frames. Thumbnails are cached by key across frames, and a shared counter limits how many
// decode together.
constexpr float kTileSide = 56.0f;

}  // namespace

ImMaterialLibrary::ImMaterialLibrary(ImagePreviews& previews) : previews_(&previews) {}

// Uses previews_, so the preview store must outlive the tab.
ImMaterialLibrary::~ImMaterialLibrary() {
  for (auto& [key, thumbnail] : thumbnails_) {
    if (thumbnail.preview) previews_->Release(*thumbnail.preview);
  }
}

void ImMaterialLibrary::Draw(const application::PresentationState& presentation,
                             std::vector<application::Action>& actions) {
  if (library_ == nullptr) {
    ToneText("No material library is set up.", Tone::kMuted);
    return;
  }
  // Runs before the tiles are fetched, so the span below reflects whatever the update changed.
  if (std::optional<application::SessionAction> arrived = library_->Update(presentation)) {
    actions.push_back(application::ToAction(std::move(*arrived)));
  }
  const std::span<const application::MaterialLibraryTile> tiles = library_->GetTiles();
  const float tile = theme::Scaled(kTileSide);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float row_right = 0.0f;
  const std::string* previous_category = nullptr;
  for (const size_t position : library_->GetDisplayOrder()) {
    const application::MaterialLibraryTile& entry = tiles[position];
    // A heading appears at each change of category, so the display order has to keep a category's
    // tiles together or its heading would repeat. The right edge is measured after the heading,
    // where a new row starts.
    if (previous_category == nullptr || *previous_category != entry.category) {
      SectionSeparator(application::CategoryTitle(entry.category));
      row_right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    } else if (ImGui::GetItemRectMax().x + spacing + tile <= row_right) {
      ImGui::SameLine();
    }
    previous_category = &entry.category;
    DrawTile(presentation, position, actions);
  }
  if (!library_->GetError().empty()) ToneText(library_->GetError(), Tone::kError);
  switch (library_->GetState()) {
    case application::MaterialLibraryState::kLoading:
      ToneText("Loading materials...", Tone::kMuted);
      break;
    case application::MaterialLibraryState::kFailed:
      ToneText(tiles.empty() ? "Materials appear when Quarvel can reach its library."
                             : "Offline: showing the materials saved on this computer.",
               Tone::kMuted);
      break;
    case application::MaterialLibraryState::kReady:
      break;
  }
}

void ImMaterialLibrary::DrawTile(const application::PresentationState& presentation, size_t position,
                                 std::vector<application::Action>& actions) {
  const application::MaterialLibraryTile& entry = library_->GetTiles()[position];
  const float side = theme::Scaled(kTileSide);
  // The id keeps tiles with equal names apart.
  ImGui::PushID(entry.id.c_str());
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const ImVec2 far_corner{corner.x + side, corner.y + side};
  const bool clicked = ImGui::InvisibleButton(entry.name.c_str(), {side, side});
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const std::optional<application::MaterialLibrarySwatch> swatch = library_->GetSwatch(position, presentation);
  // Only a swatch that is known to have no image is drawn as a flat color; without a swatch the
  // thumbnail is used.
  if (!swatch || swatch->has_image) {
    DrawImagePreview(draw_list, GetPreview(position), corner, side, IM_COL32_WHITE);
  } else {
    draw_list.AddRectFilled(
        corner, far_corner,
        ImGui::ColorConvertFloat4ToU32({swatch->color.red, swatch->color.green, swatch->color.blue, 1.0f}));
  }
  const bool downloading = library_->IsDownloading(position);
  if (downloading) {
    draw_list.AddRectFilled(corner, far_corner, ImGui::GetColorU32(ImGuiCol_ModalWindowDimBg));
    const ImVec2 dots = ImGui::CalcTextSize("...");
    draw_list.AddText({corner.x + 0.5f * (side - dots.x), corner.y + 0.5f * (side - dots.y)},
                      ImGui::GetColorU32(ImGuiCol_Text), "...");
  }
  // The accent frame of a painted material takes precedence over the hover frame.
  if (swatch && swatch->painted) {
    draw_list.AddRect(corner, far_corner, theme::GetColorU32(theme::Role::kAccent), 0.0f, 0, 2.0f);
  } else if (hovered) {
    draw_list.AddRect(corner, far_corner, theme::GetColorU32(theme::Role::kTextStrong));
  }
  if (hovered) {
    ImGui::BeginTooltip();
    BoldText(entry.name);
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
    if (!entry.credit.empty()) ImGui::TextUnformatted(entry.credit.c_str());
    if (downloading) ImGui::TextUnformatted("Downloading...");
    ImGui::PopStyleColor();
    ImGui::EndTooltip();
  }
  if (clicked) {
    // Without an action from Choose nothing is queued here; Draw can still receive one later from
    // Update.
    if (std::optional<application::SessionAction> chosen = library_->Choose(position, presentation)) {
      actions.push_back(application::ToAction(std::move(*chosen)));
    }
  }
  ImGui::PopID();
}

// Each call moves the thumbnail on by at most one step, either collecting a finished decode or
// starting one, and returns null while there is nothing to show.
const ImagePreview* ImMaterialLibrary::GetPreview(size_t position) {
  if (library_ == nullptr || position >= library_->GetTiles().size()) return nullptr;
  Thumbnail& thumbnail = thumbnails_[library_->GetTiles()[position].thumbnail_key];
  if (thumbnail.task) {
    if (auto result = thumbnail.task->TakeResult()) {
      thumbnail.task.reset();
      // Lowered for failed decodes too, or four failures would use up the limit and block all
      // further thumbnails.
      --decodes_in_flight_;
      if (result->has_value()) {
        thumbnail.preview = previews_->Upload(**result);
      } else {
        thumbnail.failed = true;
      }
    }
  } else if (!thumbnail.preview && !thumbnail.failed && decodes_in_flight_ < kMaxDecodes) {
    // Empty bytes are not marked as a failure, so the next call asks again.
    const std::span<const uint8_t> bytes = library_->GetThumbnail(position);
    if (!bytes.empty()) {
      // The task gets its own copy of the bytes, because it can run on after the library's span is
      // no longer valid.
      thumbnail.task = parallel::BackgroundTask<std::expected<DecodedPreview, image::DecodeError>>::Start(
          [copy = std::vector<uint8_t>(bytes.begin(), bytes.end())] { return DecodePreview(copy); });
      if (thumbnail.task) {
        ++decodes_in_flight_;
      } else {
        // A failed start or decode is remembered, so it isn't attempted again on every frame.
        thumbnail.failed = true;
      }
    }
  }
  return thumbnail.preview ? &*thumbnail.preview : nullptr;
}

}  // namespace gui
